#include "report/use_columns.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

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
    for (size_t at = text.find(name, from); at != std::string::npos && at + n <= to; at = text.find(name, at + 1)) {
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

// The uses [from, to) of one file: its lines split at '\n', a line's
// '\r' left out, as the server splits them.
static void UC_File(const std::vector<UseSite> &uses, size_t from, size_t to, std::vector<int> &cols)
{
    std::string text;
    std::vector<size_t> starts{0};
    if (UC_Read(uses[from].file, text))
        for (size_t i = 0; i < text.size(); i++)
            if (text[i] == '\n')
                starts.push_back(i + 1);
    starts.push_back(text.size() + 1);
    std::map<std::pair<int, const SymRec *>, int> before;
    for (size_t i = from; i < to; i++) {
        const UseSite &u = uses[i];
        cols[i] = USE_NOT_FOUND;
        size_t l = static_cast<size_t>(u.line > 0 ? u.line - 1 : 0);
        if (l + 1 >= starts.size())
            continue;
        size_t begin = starts[l], end = std::min(starts[l + 1], text.size() + 1) - 1;
        while (end > begin && (text[end - 1] == '\n' || text[end - 1] == '\r'))
            end--;
        long at = UC_Find(text, begin, end, u.used->name, before[{u.line, u.used}]++);
        if (at < 0)
            continue;
        bool ascii = std::all_of(text.begin() + static_cast<long>(begin), text.begin() + static_cast<long>(begin) + at,
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        cols[i] = ascii ? static_cast<int>(at) : USE_COUNT_ON_LINE;
    }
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
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k; (k = next++) < runs.size();)
            UC_File(uses, runs[k].first, runs[k].second, cols);
    };
    unsigned n = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; t++) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error &) {
            break;   // fewer threads do it all the same
        }
    }
    work();
    for (std::thread &t : threads)
        t.join();
    return cols;
}
