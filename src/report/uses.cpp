#include "report/uses.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "base/encoding.h"
#include "base/instream.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/asked.h"
#include "report/json.h"
#include "report/primitives.h"

// Each input file by its name, as the use sites keep it, with its place.
static const std::unordered_map<const char *, std::pair<int, const FileNode *>> &FilePlaces()
{
    static unsigned serial;
    static std::unordered_map<const char *, std::pair<int, const FileNode *>> places;
    if (serial != reports.serial) {   // made again for each run
        serial = reports.serial;
        places.clear();
        int k = 0;
        for (const FileNode *f = reports.input->fileList; f; f = f->next)
            places.emplace(f->name, std::make_pair(k++, f));
    }
    return places;
}

std::vector<UseLine> USE_Lines(const AskedName &asked)
{
    const auto &places = FilePlaces();
    std::vector<const UseSite *> sites;
    for (const UseSite &u : nameDb.uses)
        if (u.used == asked.rec && places.count(u.file) && ASK_UseOf(asked, u.file))
            sites.push_back(&u);
    auto place = [&](const UseSite *u) { return places.at(u->file).first; };
    std::stable_sort(sites.begin(), sites.end(), [&](const UseSite *a, const UseSite *b) {
        return place(a) != place(b) ? place(a) < place(b) : a->line < b->line;
    });
    // Several uses of one line by one user are one line of the answer.
    std::vector<UseLine> lines;
    for (const UseSite *u : sites) {
        const FileNode *file = places.at(u->file).second;
        UseLine *last = lines.empty() ? nullptr : &lines.back();
        if (last && last->file == file && last->line == u->line && last->user == u->user)
            last->calls |= !u->ref;
        else
            lines.push_back({file, u->line, u->user, !u->ref});
    }
    return lines;
}

// The lines of a source, read when a use site first needs one, kept for
// the run.
static std::vector<std::string> ReadLines(const FileNode *file)
{
    std::string bytes;
    InStreamOwner in(IN_Open(file->name));
    IN_ReadAll(in.get(), bytes);
    std::vector<std::string> lines(1);   // line 0 is none
    size_t from = 0;
    while (from <= bytes.size()) {
        size_t end = bytes.find('\n', from);
        if (end == std::string::npos)
            end = bytes.size();
        size_t a = bytes.find_first_not_of(" \t\f\v\r", from);
        size_t b = bytes.find_last_not_of(" \t\f\v\r", end == 0 ? 0 : end - 1);
        lines.push_back(a < end && b != std::string::npos && b >= a ? bytes.substr(a, b - a + 1) : std::string());
        from = end + 1;
    }
    return lines;
}

const std::string &USE_Text(const FileNode *file, int line)
{
    static unsigned serial;
    static std::unordered_map<const FileNode *, std::vector<std::string>> texts;
    static const std::string none;
    if (serial != reports.serial) {
        serial = reports.serial;
        texts.clear();
    }
    auto it = texts.find(file);
    if (it == texts.end())
        it = texts.emplace(file, ReadLines(file)).first;
    return line > 0 && static_cast<size_t>(line) < it->second.size() ? it->second[static_cast<size_t>(line)] : none;
}

// A source's text in the output encoding: the file's own, converted where
// the two differ.
static std::string TextOut(const FileNode *file, const std::string &text)
{
    if (outUtf8) {
        std::string out;
        ENC_AppendUtf8(out, text.data(), text.size(), file->inUtf8);
        return out;
    }
    return file->inUtf8 ? ENC_Out(text.c_str()) : text;
}

static void WriteUseLine(const UseLine &u)
{
    bool named = reports.settings->realFlg && !u.calls;
    OUT_Format(TXT_USE_LINE, ENC_Out(u.file->name), u.line, ENC_Out(u.user->name), named ? TXT_CALLERS_NAMED : "");
    std::string text = TextOut(u.file, USE_Text(u.file, u.line));
    OUT_Put(text.data(), text.size());
    OUT_Char('\n');
}

// The answer for one name among the JSON answers.
static JsonUses &JsonAnswer(const std::string &text, const AskedName &asked)
{
    reports.json->uses.push_back({text, ASK_WhyMissing(asked, true), asked.rec, nullptr, 0, {}});
    JsonUses &j = reports.json->uses.back();
    if (asked.rec) {
        j.file = asked.defFile ? asked.defFile : asked.rec->file;
        j.line = asked.defFile ? asked.defLine : asked.rec->line;
    }
    return j;
}

static JsonUse JsonSite(const UseLine &u)
{
    const std::string &text = USE_Text(u.file, u.line);
    JsonUse j = {u.file, u.line, u.user, std::string(), u.calls};
    ENC_AppendUtf8(j.text, text.data(), text.size(), u.file->inUtf8);
    return j;
}

void WriteUseSites()
{
    for (const std::string &text : reports.input->usesNames) {
        AskedName asked = ASK_Lookup(text.c_str(), TREE_NotFoundTo(*reports.settings, reports.msgFp));
        JsonUses *json = reports.json ? &JsonAnswer(text, asked) : nullptr;
        if (asked.found != AskedName::FOUND) {
            ASK_TellMissing(asked, true);
            reports.foundNothing = true;
            continue;
        }
        std::vector<UseLine> lines = USE_Lines(asked);
        for (const UseLine &u : lines) {
            if (json)
                json->sites.push_back(JsonSite(u));
            else
                WriteUseLine(u);
        }
        OUT_Drain();
        if (lines.empty()) {
            fprintf(reports.msgFp, TXT_NO_USES, ENC_Out(asked.name.c_str()));
            reports.foundNothing = true;
        }
    }
    OUT_Drain();
}
