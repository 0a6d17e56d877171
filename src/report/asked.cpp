#include "report/asked.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/encoding.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/json.h"
#include "report/primitives.h"
#include "scan/token.h"

// The qualifier is what stands before the last colon: no C name holds one.
static const char *QualifierEnd(const char *text)
{
    const char *colon = strrchr(text, ':');
    return colon && colon != text && colon[1] ? colon : nullptr;
}

bool ASK_Qualified(const char *text) { return QualifierEnd(text) != nullptr; }

const char *ASK_NameOf(const char *text)
{
    const char *end = QualifierEnd(text);
    return end ? end + 1 : text;
}

namespace {
struct Definition {
    const char *file;
    int line;
};
}

// Where rec is defined: its own place and its repeats, in files of the input.
static std::vector<Definition> DefinitionsOf(const SymRec *rec)
{
    std::vector<Definition> defs;
    if (rec->file && rec->file != IN_BRACES_FILE && rec->line > 0)
        defs.push_back({rec->file, rec->line});
    for (const DupNode *d = rec->dups; d; d = d->next)
        if (d->file && d->file != IN_BRACES_FILE && d->line > 0)
            defs.push_back({d->file, d->line});
    return defs;
}

// A file fits the qualifier by its name as given, or by the name's last
// parts ("main.c" for "src/main.c").
static bool FitsWhole(const char *file, const std::string &q) { return q == file; }
static bool FitsTail(const char *file, const std::string &q)
{
    size_t n = strlen(file);
    return n > q.size() && file[n - q.size() - 1] == '/' && q.compare(0, q.size(), file + n - q.size()) == 0;
}

static void AddFileOnce(std::vector<const char *> &files, const char *file)
{
    for (const char *f : files)
        if (strcmp(f, file) == 0)
            return;
    files.push_back(file);
}

// The definition of the file named: whole names first, then the tails;
// the first line of it in that file.
static void ChooseDefinition(AskedName &asked)
{
    std::vector<Definition> defs = DefinitionsOf(asked.rec);
    for (bool (*fits)(const char *, const std::string &) : {FitsWhole, FitsTail}) {
        std::vector<const char *> files;
        for (const Definition &d : defs)
            if (fits(d.file, asked.file))
                AddFileOnce(files, d.file);
        if (files.size() > 1) {
            asked.found = AskedName::SEVERAL_FILES;
            asked.files = files;
            return;
        }
        if (files.size() == 1) {
            for (const Definition &d : defs)
                if (strcmp(d.file, files[0]) == 0 && (!asked.defFile || d.line < asked.defLine)) {
                    asked.defFile = d.file;
                    asked.defLine = d.line;
                }
            return;
        }
    }
    asked.found = AskedName::NOT_IN_FILE;
    for (const Definition &d : defs)
        AddFileOnce(asked.files, d.file);
}

// notFoundTo: where a name not registered is told as it is looked up
// (null: nowhere; see TREE_Find).
static AskedName ASK_Look(const char *text, FILE *notFoundTo)
{
    AskedName asked;
    const char *name = ASK_NameOf(text);
    if (name != text)
        asked.file.assign(text, static_cast<size_t>(name - 1 - text));
    asked.name.assign(name, strnlen(name, TOK_MAX));
    if (notFoundTo)
        OUT_Drain();   // the lookup's trace and the report may share a stream
    asked.rec = TREE_Find(asked.name, notFoundTo);
    if (!asked.rec)
        return asked;
    asked.found = AskedName::FOUND;
    if (!asked.file.empty())
        ChooseDefinition(asked);
    if (asked.found != AskedName::FOUND)
        asked.rec = nullptr;
    return asked;
}

AskedName ASK_Lookup(const char *text, FILE *notFoundTo) { return ASK_Look(text, notFoundTo); }
AskedName ASK_Find(const char *text) { return ASK_Look(text, nullptr); }

void ASK_TraceMissing(const AskedName &asked, FILE *notFoundTo)
{
    OUT_Drain();
    // Looked up again for its trace alone: the name is not there.
    if (asked.found == AskedName::MISSING)
        TREE_Find(asked.name, notFoundTo);
}

// Whether rec has a definition in file.
static bool DefinedIn(const SymRec *rec, const char *file)
{
    for (const Definition &d : DefinitionsOf(rec))
        if (strcmp(d.file, file) == 0)
            return true;
    return false;
}

bool ASK_UseOf(const AskedName &asked, const char *file)
{
    if (!asked.defFile)
        return true;
    return strcmp(file, asked.defFile) == 0 || !DefinedIn(asked.rec, file);
}

// The edits (a byte put in, left out or changed, or two neighbours
// swapped) that make a into b; most + 1 once it is more than most.
static int Distance(std::string_view a, std::string_view b, int most)
{
    if (static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most)
        return most + 1;
    std::vector<int> before(b.size() + 1), prev(b.size() + 1), row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++)
        prev[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); i++) {
        row[0] = static_cast<int>(i);
        int least = row[0];
        for (size_t j = 1; j <= b.size(); j++) {
            int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
            least = std::min(least, row[j]);
        }
        if (least > most)
            return most + 1;
        before.swap(prev);
        prev.swap(row);
    }
    return std::min(prev[b.size()], most + 1);
}

// The names a question may ask for: those the reports list.
static bool Suggestible(const SymRec *r)
{
    return r->kind == SymKind::FUNCTION || r->kind == SymKind::PROTOTYPE || r->kind == SymKind::VARIABLE ||
           r->kind == SymKind::MACRO;
}

// A name is suggested within a third of its length in edits, and one at
// least: further off, a name is no likely slip of the keys.
std::vector<const SymRec *> ASK_Nearest(const ReportInput &in, const std::string &name)
{
    int most = std::max(1, static_cast<int>(name.size()) / 3);
    std::vector<std::pair<int, const SymRec *>> near;   // in name order within a distance
    for (const SymRec *r : in.records) {
        if (!Suggestible(r))
            continue;
        int d = Distance(name, r->name, most);
        if (d <= most)
            near.push_back({d, r});
    }
    std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<const SymRec *> names;
    for (size_t i = 0; i < near.size() && i < 3; i++)
        names.push_back(near[i].second);
    return names;
}

// Names or files in the output encoding, one after another.
template <class Each> static std::string ListOut(const std::vector<Each> &items, const char *(*text)(Each))
{
    std::string list;
    for (Each item : items)
        list += (list.empty() ? "" : ", ") + std::string(ENC_Out(text(item)));
    return list;
}

void ASK_TellMissing(const ReportInput &in, const AskedName &asked, bool suggest)
{
    OUT_Drain();
    // Each text made whole before the next: ENC_Out keeps only a few.
    std::string name = ENC_Out(asked.name.c_str()), file = ENC_Out(asked.file.c_str());
    std::string files = ListOut<const char *>(asked.files, [](const char *f) { return f; });
    switch (asked.found) {
    case AskedName::NOT_IN_FILE:
        if (asked.files.empty())
            fprintf(in.msgFp, TXT_NO_DEFINITION, name.c_str());
        else
            fprintf(in.msgFp, TXT_NOT_DEFINED_IN, name.c_str(), file.c_str(), files.c_str());
        return;
    case AskedName::SEVERAL_FILES:
        fprintf(in.msgFp, TXT_SEVERAL_FILES, name.c_str(), file.c_str(), files.c_str());
        return;
    default:
        break;
    }
    fprintf(in.msgFp, TXT_ROOT_MISSING, name.c_str());
    std::vector<const SymRec *> near = suggest ? ASK_Nearest(in, asked.name) : std::vector<const SymRec *>();
    if (!near.empty())
        fprintf(in.msgFp, TXT_NAMES_NEAR,
                ListOut<const SymRec *>(near, [](const SymRec *r) { return r->name; }).c_str());
}

JsonMissing ASK_WhyMissing(const ReportInput &in, const AskedName &asked, bool suggest)
{
    JsonMissing why;
    if (asked.found == AskedName::FOUND)
        return why;
    why.why = asked.found == AskedName::MISSING ? "suggestions" : asked.found == AskedName::NOT_IN_FILE ? "definedIn" : "fits";
    for (const char *f : asked.files)
        why.names.push_back(f);
    if (asked.found == AskedName::MISSING && suggest)
        for (const SymRec *r : ASK_Nearest(in, asked.name))
            why.names.push_back(r->name);
    return why;
}
