#include "report/json.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/fatal.h"
#include "names/tree.h"
#include "report/kinds.h"
#include "report/primitives.h"

// The keys keep the order they are put in, as the README lists them.
using Json = nlohmann::ordered_json;

bool JSON_Available() { return true; }

namespace {

Json Text(const char *s) { return s ? Json(ENC_Utf8(s)) : Json(); }

// A file of the input, null for a name of none.
Json FileOf(const char *file) { return file && file != IN_BRACES_FILE ? Text(file) : Json(); }

Json Number(int group, int seq)
{
    if (group <= 0)
        return Json();
    char ref[32];
    RefNumber(ref, sizeof ref, group, seq);
    return ref;
}

// A name, where it is (or the place asked for), and its number.
Json Name(const SymRec *rec, const char *file, int line)
{
    Json j;
    j["name"] = Text(rec->name);
    j["kind"] = KIND_Word(rec->kind);
    j["file"] = FileOf(file);
    j["line"] = line > 0 ? Json(line) : Json();
    j["number"] = Number(rec->group, rec->seq);
    return j;
}

Json Node(const JsonLine &l)
{
    Json j = Name(l.rec, l.file, l.line);
    j["number"] = Number(l.group, l.seq);
    j["expanded"] = l.expanded;
    j["mark"] = l.mark ? Json(l.mark) : Json();
    j["more"] = l.more;
    j["namedOnly"] = l.namedOnly;
    j["children"] = Json::array();
    return j;
}

// The lines of a tree, nested by their levels: each node is moved into its
// parent when the next line at its level or above comes, so that no
// recursion goes as deep as the tree.
Json Tree(const std::vector<JsonLine> &lines)
{
    std::vector<Json> open;
    auto close = [&]() {
        Json done = std::move(open.back());
        open.pop_back();
        open.back()["children"].push_back(std::move(done));
    };
    for (const JsonLine &l : lines) {
        while (static_cast<int>(open.size()) > l.level && open.size() > 1)
            close();
        open.push_back(Node(l));
    }
    if (open.empty())
        return Json();
    while (open.size() > 1)
        close();
    return std::move(open.back());
}

// An answer's head: the name as asked for, and whether it was found.
Json Asked(const std::string &asked, const JsonMissing &missing)
{
    Json j;
    j["asked"] = ENC_Utf8(asked.c_str());
    j["found"] = missing.why.empty();
    if (!missing.why.empty()) {
        Json names = Json::array();
        for (const std::string &n : missing.names)
            names.push_back(ENC_Utf8(n.c_str()));
        j[missing.why] = names;
    }
    return j;
}

Json TreeAnswer(const JsonTree &t)
{
    Json j = Asked(t.asked, t.missing);
    j["tree"] = Tree(t.lines);
    return j;
}

Json UsesAnswer(const JsonUses &u, bool real)
{
    Json j = Asked(u.asked, u.missing);
    j["name"] = u.rec ? Name(u.rec, u.file, u.line) : Json();
    Json sites = Json::array();
    for (const JsonUse &s : u.sites) {
        Json site;
        site["file"] = Text(s.file->name);
        site["line"] = s.line;
        site["user"] = Text(s.user->name);
        site["text"] = s.text;
        site["calls"] = real ? Json(s.calls) : Json();
        sites.push_back(std::move(site));
    }
    j["sites"] = std::move(sites);
    return j;
}

Json PathAnswer(const JsonPath &p, bool real)
{
    Json j;
    j["from"] = Asked(p.from.asked, p.from.missing);
    j["to"] = Asked(p.to.asked, p.to.missing);
    j["found"] = !p.chains.empty();
    Json chains = Json::array();
    for (const std::vector<JsonStep> &c : p.chains) {
        Json steps = Json::array();
        for (const JsonStep &s : c) {
            Json step;
            step["name"] = Text(s.rec->name);
            step["kind"] = KIND_Word(s.rec->kind);
            step["file"] = FileOf(s.rec->file);
            step["line"] = s.rec->line > 0 ? Json(s.rec->line) : Json();
            step["throughPointer"] = real ? Json(s.ptr) : Json();
            steps.push_back(std::move(step));
        }
        chains.push_back(std::move(steps));
    }
    j["chains"] = std::move(chains);
    return j;
}

} // namespace

void JSON_Write(FILE *fp, const JsonAnswers &answers, bool real)
{
    Json doc;
    Json groups = Json::array();
    for (const JsonGroup &g : answers.groups) {
        Json group;
        group["group"] = g.number;
        group["title"] = ENC_Utf8(g.title.c_str());
        Json roots = Json::array();
        for (const JsonTree &t : g.roots)
            roots.push_back(TreeAnswer(t));
        group["roots"] = std::move(roots);
        groups.push_back(std::move(group));
    }
    doc["callTree"] = std::move(groups);
    Json callers = Json::array();
    for (const JsonTree &t : answers.callers)
        callers.push_back(TreeAnswer(t));
    doc["callers"] = std::move(callers);
    Json uses = Json::array();
    for (const JsonUses &u : answers.uses)
        uses.push_back(UsesAnswer(u, real));
    doc["uses"] = std::move(uses);
    // Only a run that asks --path has the key: the documents of the other
    // questions stay as they were.
    if (answers.pathAsked)
        doc["path"] = PathAnswer(answers.path, real);
    // Every text is UTF-8 already (ENC_Utf8 mends it); a byte that is not
    // would be replaced, never thrown over.
    std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\n';
    fwrite(text.data(), 1, text.size(), fp);
}
