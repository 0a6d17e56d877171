/*
 * Answers each name in usesNames with the source lines that use it, as text lines or as JSON
 * entries. WriteUseSites looks a name up, has UseSources::Lines filter, sort and merge the sites
 * in nameDb.uses, then fetches each line's text through UseSources::Text. One UseSources serves
 * the whole run of names, so a file that several answers quote is read once. A name that is
 * missing or has no uses sets state.foundNothing, which is not cleared here.
 */
#include "report/uses.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "base/encoding.h"
#include "base/instream.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/answers.h"
#include "report/asked.h"
#include "report/json.h"
#include "report/primitives.h"

UseSources::UseSources(const RunInput &input)
{
    int k = 0;
    // The map is keyed by the name's pointer, not its characters, so a use site matches only if it
    // holds the same pointer as the FileNode.
    for (const FileNode *f = input.fileList; f; f = f->next)
        places.emplace(f->name, std::make_pair(k++, f));
}

std::vector<UseLine> UseSources::Lines(const AskedName &asked) const
{
    std::vector<const UseSite *> sites;
    for (const UseSite &u : nameDb.uses)
        if (u.used == asked.rec && places.count(u.file) && ASK_UseOf(asked, u.file))
            sites.push_back(&u);
    auto place = [&](const UseSite *u) { return places.at(u->file).first; };
    // Merging looks only at the last line made, so sites of one file and line must be adjacent
    // first; the stable sort keeps their order in nameDb.uses.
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

// The lines of a source.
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
        // '\n' is not among the blanks, so on a blank line a stops at end or beyond and the line
        // becomes empty. For "  x \n", a and b are both 2 and "x" is kept.
        size_t a = bytes.find_first_not_of(" \t\f\v\r", from);
        size_t b = bytes.find_last_not_of(" \t\f\v\r", end == 0 ? 0 : end - 1);
        lines.push_back(a < end && b != std::string::npos && b >= a ? bytes.substr(a, b - a + 1) : std::string());
        from = end + 1;
    }
    return lines;
}

const std::string &UseSources::Text(const FileNode *file, int line)
{
    static const std::string none;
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
    // Bytes pass unchanged only when neither the output nor the file is UTF-8.
    return file->inUtf8 ? ENC_Out(text.c_str()) : text;
}

static void WriteUseLine(const ReportInput &in, UseSources &sources, const UseLine &u)
{
    bool named = in.settings->realFlg && !u.calls;
    OUT_Format(TXT_USE_LINE, ENC_Out(u.file->name), u.line, ENC_Out(u.user->name), named ? TXT_CALLERS_NAMED : "");
    std::string text = TextOut(u.file, sources.Text(u.file, u.line));
    OUT_Put(text.data(), text.size());
    OUT_Char('\n');
}

// The answer for one name among the JSON answers.
static JsonUses &JsonAnswer(const ReportInput &in, JsonAnswers &json, const std::string &text, const AskedName &asked)
{
    json.uses.push_back({text, ASK_WhyMissing(in, asked, true), asked.rec, nullptr, 0, {}});
    JsonUses &j = json.uses.back();
    if (asked.rec) {
        j.file = asked.defFile ? asked.defFile : asked.rec->file;
        j.line = asked.defFile ? asked.defLine : asked.rec->line;
    }
    return j;
}

static JsonUse JsonSite(UseSources &sources, const UseLine &u)
{
    const std::string &text = sources.Text(u.file, u.line);
    JsonUse j = {u.file, u.line, u.user, std::string(), u.calls};
    // JSON text is made UTF-8 whatever outUtf8 says, unlike the text lines.
    ENC_AppendUtf8(j.text, text.data(), text.size(), u.file->inUtf8);
    return j;
}

void WriteUseSites(const ReportInput &in, Answering &state)
{
    UseSources sources(*in.input);
    for (const std::string &text : in.input->usesNames) {
        AskedName asked = ASK_Lookup(text.c_str(), TREE_NotFoundTo(*in.settings, in.msgFp));
        // The entry is added before the check below, so a missing name still appears in the JSON,
        // with its reason and no sites.
        JsonUses *json = state.json ? &JsonAnswer(in, *state.json, text, asked) : nullptr;
        if (asked.found != AskedName::FOUND) {
            ASK_TellMissing(in, asked, true);
            state.foundNothing = true;
            continue;
        }
        std::vector<UseLine> lines = sources.Lines(asked);
        for (const UseLine &u : lines) {
            if (json)
                json->sites.push_back(JsonSite(sources, u));
            else
                WriteUseLine(in, sources, u);
        }
        OUT_Drain();
        if (lines.empty()) {
            fprintf(in.msgFp, TXT_NO_USES, ENC_Out(asked.name.c_str()));
            state.foundNothing = true;
        }
    }
    OUT_Drain();
}
