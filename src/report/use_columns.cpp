#include "report/use_columns.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "base/jobs.h"
#include "names/tree.h"

static bool UC_IsNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The n-th whole-word name in [from, to), the last one when there are
// fewer; -1 when there is none.
static long UC_Find(const std::string &text, size_t from, size_t to, const char *name, int nth)
{
    size_t n = strlen(name);
    long found = -1;
    int seen = 0;
    // Looked for in the line alone: a name that is not there never costs
    // the rest of a long file.
    auto next = [&](size_t start) {
        const void *hit = start + n <= to ? memmem(text.data() + start, to - start, name, n) : nullptr;
        return hit ? static_cast<size_t>(static_cast<const char *>(hit) - text.data()) : std::string::npos;
    };
    for (size_t at = next(from); at != std::string::npos; at = next(at + 1)) {
        size_t end = at + n;
        if ((at > from && UC_IsNameByte(static_cast<unsigned char>(text[at - 1]))) ||
            (end < to && UC_IsNameByte(static_cast<unsigned char>(text[end]))))
            continue;
        found = static_cast<long>(at - from);
        if (seen++ == nth)
            break;
    }
    return found;
}

static bool UC_Read(const char *path, std::string &text)
{
    FILE *fp = fopen(path, "rb");
    if (!fp)
        return false;
    char buf[65536];
    text.clear();
    for (size_t n; (n = fread(buf, 1, sizeof buf, fp)) > 0;)
        text.append(buf, n);
    fclose(fp);
    return true;
}

// A file's text and where each of its lines starts; a line's '\n' and
// '\r' are left out, as the server splits them.  A file that cannot be
// read has no lines.
struct UC_Lines {
    std::string text;
    std::vector<size_t> starts{0};

    explicit UC_Lines(const char *path)
    {
        if (UC_Read(path, text))
            for (size_t i = 0; i < text.size(); i++)
                if (text[i] == '\n')
                    starts.push_back(i + 1);
        starts.push_back(text.size() + 1);
    }
    // The column of the nth whole word name on line (from 1).
    int Column(int line, const char *name, int nth) const
    {
        size_t l = static_cast<size_t>(line > 0 ? line - 1 : 0);
        if (l + 1 >= starts.size())
            return USE_NOT_FOUND;
        size_t begin = starts[l], end = std::min(starts[l + 1], text.size() + 1) - 1;
        while (end > begin && (text[end - 1] == '\n' || text[end - 1] == '\r'))
            end--;
        long at = UC_Find(text, begin, end, name, nth);
        if (at < 0)
            return USE_NOT_FOUND;
        bool ascii = std::all_of(text.begin() + static_cast<long>(begin), text.begin() + static_cast<long>(begin) + at,
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        return ascii ? static_cast<int>(at) : USE_COUNT_ON_LINE - nth;
    }
};

// The uses [from, to) of one file.
static void UC_File(const std::vector<UseSite> &uses, size_t from, size_t to, std::vector<int> &cols)
{
    UC_Lines lines(uses[from].file);
    std::map<std::pair<int, const SymRec *>, int> before;
    for (size_t i = from; i < to; i++) {
        const UseSite &u = uses[i];
        cols[i] = lines.Column(u.line, u.used->name, before[{u.line, u.used}]++);
    }
}

// work(k) for each k below n, on up to 16 threads.
template <class Work> static void UC_OnThreads(size_t n, Work work)
{
    std::atomic<size_t> next{0};
    auto loop = [&] {
        for (size_t k; (k = next++) < n;)
            work(k);
    };
    unsigned count = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < count; t++)
        if (!JOB_StartThread(threads, loop))
            break;   // fewer threads do it all the same
    loop();
    JOB_JoinAll(threads);
}

std::vector<int> UseColumns()
{
    const std::vector<UseSite> &uses = nameDb.uses;
    std::vector<int> cols(uses.size(), USE_NOT_FOUND);
    // The uses stand in file order: a run of one file is read once.
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < uses.size();) {
        size_t j = i + 1;
        while (j < uses.size() && uses[j].file == uses[i].file)
            j++;
        if (uses[i].file)
            runs.push_back({i, j});
        i = j;
    }
    UC_OnThreads(runs.size(), [&](size_t k) { UC_File(uses, runs[k].first, runs[k].second, cols); });
    return cols;
}

std::vector<int> DefinitionColumns(const std::vector<SymRec *> &recs, const std::vector<unsigned> &byFile)
{
    std::vector<int> cols(recs.size(), USE_NOT_FOUND);
    // Each file read once.
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < byFile.size();) {
        size_t j = i + 1;
        while (j < byFile.size() && recs[byFile[j]]->file == recs[byFile[i]]->file)
            j++;
        runs.push_back({i, j});
        i = j;
    }
    UC_OnThreads(runs.size(), [&](size_t k) {
        UC_Lines lines(recs[byFile[runs[k].first]]->file);
        for (size_t i = runs[k].first; i < runs[k].second; i++) {
            const SymRec *rec = recs[byFile[i]];
            cols[byFile[i]] = lines.Column(rec->line, rec->name, 0);
        }
    });
    return cols;
}
