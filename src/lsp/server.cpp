#include "lsp/server.h"

#include <condition_variable>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/fatal.h"
#include "base/texts.h"
#include "report/use_columns.h"
#include "lsp/build.h"
#include "lsp/index.h"
#include "lsp/rpc.h"
#include "lsp/workspace.h"

namespace lsp {
namespace {

using Json = nlohmann::json;

// The protocol's error codes.
enum : int {
    PARSE_ERROR = -32700,
    INVALID_REQUEST = -32600,
    METHOD_NOT_FOUND = -32601,
    INVALID_PARAMS = -32602,
    SERVER_NOT_INITIALIZED = -32002,
    REQUEST_CANCELLED = -32800,
    REQUEST_FAILED = -32803,
};

// The names' kinds as the protocol's SymbolKind.
int SymbolKind(const std::string &kind)
{
    if (kind == "function" || kind == "prototype")
        return 12;
    if (kind == "macro")
        return 14;   // Constant
    if (kind == "comment")
        return 15;   // String
    return 13;       // Variable
}

int KindText(const std::string &kind)
{
    static const char *const kinds[] = {"function", "prototype", "variable", "macro", "comment"};
    for (int k = 0; k < 5; k++)
        if (kind == kinds[k])
            return TXT_ID_LSP_KIND_0 + k;
    return TXT_ID_LSP_KIND_5;
}

// A text of the program for the editor: UTF-8 always.
std::string Say(int id, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, id);
    vsnprintf(buf, sizeof buf, TXT_Utf8(static_cast<TextId>(id)), ap);
    va_end(ap);
    return buf;
}

// A request's result as JSON text.
struct Answered {
    std::string text;
    Answered(const std::string &t) : text(t) {}
    Answered(const Json &j) : text(j.dump(-1, ' ', false, Json::error_handler_t::replace)) {}
};

// A request answered with an error.
struct RpcError {
    int code;
    std::string message;
};

// What the main loop waits for: messages from the editor, an index made,
// or the end (the editor's stream, or a signal).
struct Event {
    std::vector<Frame> frames;
    std::shared_ptr<Built> built;
    int end = -1;   // the exit status, for an end
};

class Events {
public:
    // The one queue of the process: the reader of the editor's stream and
    // the taker of signals may outlive the server by a moment.
    static Events &Main()
    {
        static Events *events = new Events();
        return *events;
    }

    void Push(Event e)
    {
        {
            std::lock_guard<std::mutex> lk(m);
            queue.push_back(std::move(e));
        }
        cv.notify_one();
    }
    // Every event there is, waiting for one.
    std::deque<Event> TakeAll()
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return !queue.empty(); });
        std::deque<Event> out;
        out.swap(queue);
        return out;
    }
    // What the server left unread: an index built as it ended holds a
    // thread of its own, joined as it goes.
    void Drop()
    {
        std::deque<Event> left;
        {
            std::lock_guard<std::mutex> lk(m);
            left.swap(queue);
        }
    }

private:
    std::mutex m;
    std::condition_variable cv;
    std::deque<Event> queue;
};

// Makes the index on a thread of its own, one run at a time; a request
// made while a run is under way starts one more after it.
class Indexer {
public:
    explicit Indexer(Events &queue) : events(queue) {}
    ~Indexer()
    {
        {
            std::lock_guard<std::mutex> lk(m);
            stop = true;
        }
        cv.notify_one();
        StopBuild();
        if (thread.joinable())
            thread.join();
    }
    void Request(const BuildPlan &s)
    {
        {
            std::lock_guard<std::mutex> lk(m);
            plan = s;
            wanted = true;
        }
        cv.notify_one();
        if (!thread.joinable())
            thread = std::thread([this] { Loop(); });
    }

private:
    Events &events;
    std::thread thread;
    std::mutex m;
    std::condition_variable cv;
    bool wanted = false, stop = false;
    BuildPlan plan;
    int serial = 0;

    void Loop()
    {
        for (;;) {
            BuildPlan s;
            {
                std::unique_lock<std::mutex> lk(m);
                cv.wait(lk, [&] { return wanted || stop; });
                if (stop)
                    return;
                wanted = false;
                s = plan;
            }
            Event e;
            e.built = std::make_shared<Built>(BuildIndex(s, ++serial));
            events.Push(std::move(e));
        }
    }
};

class Batches;

class Server {
public:
    explicit Server(const LspStart &how) : start(how), events(Events::Main()), indexer(events) {}
    int Serve(const std::string &tempDir);

private:
    const LspStart &start;
    Events &events;
    Indexer indexer;
    BuildPlan plan;
    Workspace ws;
    Units units = Units::UTF16;
    bool initialized = false, shutDown = false, indexing = false, watchers = false;
    std::unique_ptr<Index> index;
    std::string failure;   // why the last run made no index
    Texts texts;
    std::deque<Json> deferred;   // requests that wait for the first index
    std::vector<std::string> uris;   // of the index's files, quoted, as asked for
    std::set<std::string> cancelled;
    int exitStatus = -1;

    void Send(const Json &msg)
    {
        if (!WriteFrame(STDOUT_FILENO, msg.dump(-1, ' ', false, Json::error_handler_t::replace)))
            exitStatus = 1;   // the editor is gone
    }
    void Answer(const Json &id, const Json &result) { Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}); }
    void Fail(const Json &id, int code, const std::string &message)
    {
        Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
    }
    void Notify(const char *method, const Json &params) { Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}); }

    void Frames(const std::vector<Frame> &frames);
    void Message(const Json &msg);
    void Request(const Json &msg);
    void Handle(const Json &msg, const std::string &method, const Json &params);
    void Notification(const std::string &method, const Json &params);
    void Indexed(Built &built);
    void Reindex();

public:
    // The requests, each answering from its params; the index ones are
    // found by their method.
    Json Initialize(const Json &params);
    Answered Definition(const Json &params);
    Answered References(const Json &params);
    Answered PrepareCallHierarchy(const Json &params);
    Answered IncomingCalls(const Json &params);
    Answered OutgoingCalls(const Json &params);
    Answered WorkspaceSymbol(const Json &params);
    Answered DocumentSymbol(const Json &params);
    Answered Hover(const Json &params);

private:
    // Positions.
    const Text *TextOf(const std::string &path);
    std::string PathOf(const Json &params, const char *method);
    std::vector<NameRow> NamesAt(const Json &params, const char *method, Json *range = nullptr);
    Json Location(int fileId, int line, const std::string &name, int nth = 0);
    Json Item(const NameRow &row, const UseRow *use = nullptr);
    std::string RangeText(int fileId, int line, const std::string &name, int nth = 0);
    std::string LocationText(int fileId, int line, const std::string &name, int nth = 0);
    std::string UseRange(const UseRow &u, const std::string &name, int nth);
    std::string DefinitionRange(const NameRow &row);
    std::string DefinitionText(const NameRow &row);
    const std::string &UriText(int fileId);
    std::string ItemText(const NameRow &row, const UseRow *use = nullptr);
    std::string Calls(int id, bool incoming);
    void StreamedCalls(int id, Batches &out);
    std::string CallText(const NameRow &row, const std::vector<UseRow> &uses, const std::string &used, bool incoming);
    void Progress(const std::string &token, const std::string &items);
    int ItemId(const Json &params, const char *method);
    std::string Shown(int fileId);
};

// The methods answered from the index.
using Handler = Answered (Server::*)(const Json &);
const std::map<std::string, Handler> &IndexMethods()
{
    static const std::map<std::string, Handler> methods = {
        {"textDocument/definition", &Server::Definition},
        {"textDocument/references", &Server::References},
        {"textDocument/prepareCallHierarchy", &Server::PrepareCallHierarchy},
        {"callHierarchy/incomingCalls", &Server::IncomingCalls},
        {"callHierarchy/outgoingCalls", &Server::OutgoingCalls},
        {"workspace/symbol", &Server::WorkspaceSymbol},
        {"textDocument/documentSymbol", &Server::DocumentSymbol},
        {"textDocument/hover", &Server::Hover},
    };
    return methods;
}

Json Server::Initialize(const Json &params)
{
    const Json &caps = params.value("capabilities", Json::object());
    // UTF-8 columns where the client offers them (the protocol's 3.17 way,
    // or the older offsetEncoding that some clients send), else UTF-16.
    bool clangdStyle = false;
    auto offers = [](const Json &list) {
        if (list.is_array())
            for (const Json &e : list)
                if (e == "utf-8")
                    return true;
        return false;
    };
    if (caps.contains("general") && offers(caps["general"].value("positionEncodings", Json())))
        units = Units::UTF8;
    else if (offers(caps.value("offsetEncoding", Json())))
        units = Units::UTF8, clangdStyle = true;
    if (caps.contains("workspace") && caps["workspace"].contains("didChangeWatchedFiles"))
        watchers = caps["workspace"]["didChangeWatchedFiles"].value("dynamicRegistration", false);

    const Json &folders = params.value("workspaceFolders", Json());
    if (folders.is_array()) {
        for (const Json &f : folders)
            if (f.is_object() && f.value("uri", Json()).is_string()) {
                std::string p = PathOfUri(f["uri"].get<std::string>());
                if (!p.empty())
                    ws.folders.push_back(AbsolutePath(p, "/"));
            }
    } else if (params.value("rootUri", Json()).is_string()) {
        std::string p = PathOfUri(params["rootUri"].get<std::string>());
        if (!p.empty())
            ws.folders.push_back(AbsolutePath(p, "/"));
    } else if (params.value("rootPath", Json()).is_string()) {
        ws.folders.push_back(AbsolutePath(params["rootPath"].get<std::string>(), "/"));
    }

    Json files = {{"filters", {{{"pattern", {{"glob", "**/*.{c,h}"}}}}}}};
    Json capabilities = {
        {"positionEncoding", units == Units::UTF8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 0}, {"save", {{"includeText", false}}}}},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"callHierarchyProvider", true},
        {"workspaceSymbolProvider", true},
        {"documentSymbolProvider", true},
        {"hoverProvider", true},
        {"workspace",
         {{"workspaceFolders", {{"supported", true}, {"changeNotifications", true}}},
          {"fileOperations", {{"didCreate", files}, {"didDelete", files}, {"didRename", files}}}}},
    };
    Json result = {{"capabilities", capabilities}, {"serverInfo", {{"name", "nrxt"}, {"version", TXT_Utf8(TXT_ID_VERSION) + strlen("nrxt v")}}}};
    if (clangdStyle)
        result["offsetEncoding"] = "utf-8";
    initialized = true;
    Reindex();
    return result;
}

void Server::Reindex()
{
    plan.workspace = ws;
    indexing = true;
    indexer.Request(plan);
}

const Text *Server::TextOf(const std::string &path) { return texts.Get(path); }

std::string Server::PathOf(const Json &params, const char *method)
{
    const Json &doc = params.value("textDocument", Json());
    if (!doc.is_object() || !doc.value("uri", Json()).is_string())
        throw RpcError{INVALID_PARAMS, Say(TXT_ID_LSP_BAD_PARAMS, method)};
    std::string uri = doc["uri"].get<std::string>();
    std::string path = PathOfUri(uri);
    if (path.empty() || !ws.Holds(AbsolutePath(path, "/")))
        throw RpcError{INVALID_PARAMS, Say(TXT_ID_LSP_OUTSIDE, uri.c_str())};
    return AbsolutePath(path, "/");
}

// The names spelt as the name at the request's position; range, when
// asked for, is where that name stands.
std::vector<NameRow> Server::NamesAt(const Json &params, const char *method, Json *range)
{
    std::string path = PathOf(params, method);
    const Json &pos = params.value("position", Json());
    if (!pos.is_object() || !pos.value("line", Json()).is_number_integer() ||
        !pos.value("character", Json()).is_number_integer())
        throw RpcError{INVALID_PARAMS, Say(TXT_ID_LSP_BAD_PARAMS, method)};
    long long line = pos["line"].get<long long>(), col = pos["character"].get<long long>();
    const Text *text = TextOf(path);
    if (!text)
        throw RpcError{REQUEST_FAILED, Say(TXT_ID_LSP_CANNOT_READ, path.c_str())};
    size_t at;
    if (line < 0 || col < 0 || static_cast<unsigned long long>(line) >= text->Lines() || col > 1 << 30)
        throw RpcError{INVALID_PARAMS, Say(TXT_ID_LSP_PAST_END, static_cast<int>(line), static_cast<int>(col))};
    std::string bytes = text->Line(static_cast<size_t>(line));
    if (!ByteAt(*text, bytes, static_cast<int>(col), units, at))
        throw RpcError{INVALID_PARAMS, Say(TXT_ID_LSP_PAST_END, static_cast<int>(line), static_cast<int>(col))};
    size_t begin;
    std::string name = NameAt(bytes, at, begin);
    if (name.empty())
        return {};
    if (range) {
        Json from = {{"line", line}, {"character", ColumnOf(*text, bytes, begin, units)}};
        Json to = {{"line", line}, {"character", ColumnOf(*text, bytes, begin + name.size(), units)}};
        *range = {{"start", from}, {"end", to}};
    }
    return index->Named(name);
}

// The answers of thousands of places are written as JSON text straight:
// a tree of nodes for each would take most of their time.
std::string Quoted(const std::string &s) { return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string Server::RangeText(int fileId, int line, const std::string &name, int nth)
{
    int l = line > 0 ? line - 1 : 0, from = 0, to = 0;
    const Text *text = fileId ? TextOf(index->FilePath(fileId)) : nullptr;
    if (text && static_cast<size_t>(l) < text->Lines()) {
        std::string bytes = text->Line(static_cast<size_t>(l));
        size_t at = FindName(bytes, name, nth);
        if (at != std::string::npos) {
            from = ColumnOf(*text, bytes, at, units);
            to = ColumnOf(*text, bytes, at + name.size(), units);
        }
    }
    std::string ln = std::to_string(l);
    return "{\"start\":{\"line\":" + ln + ",\"character\":" + std::to_string(from) + "},\"end\":{\"line\":" + ln +
           ",\"character\":" + std::to_string(to) + "}}";
}

std::string Server::LocationText(int fileId, int line, const std::string &name, int nth)
{
    return "{\"uri\":" + UriText(fileId) + ",\"range\":" + RangeText(fileId, line, name, nth) + "}";
}

const std::string &Server::UriText(int fileId)
{
    if (uris.size() <= static_cast<size_t>(fileId))
        uris.resize(index->FileCount() + 1);
    std::string &uri = uris[static_cast<size_t>(fileId)];
    if (uri.empty())
        uri = Quoted(UriOfPath(index->FilePath(fileId)));
    return uri;
}

// A use's range from the byte the run found it at: a line of ASCII before
// it counts a unit a byte, whatever the units; else it is looked for in
// the line as the definitions are (the nth use of the name on the line).
std::string ColumnRange(int line, int col, const std::string &name)
{
    int from = col >= 0 ? col : 0, to = col >= 0 ? col + static_cast<int>(name.size()) : 0;
    std::string ln = std::to_string(line > 0 ? line - 1 : 0);
    return "{\"start\":{\"line\":" + ln + ",\"character\":" + std::to_string(from) + "},\"end\":{\"line\":" + ln +
           ",\"character\":" + std::to_string(to) + "}}";
}

std::string Server::UseRange(const UseRow &u, const std::string &name, int nth)
{
    if (u.col == USE_COUNT_ON_LINE)
        return RangeText(u.fileId, u.line, name, nth);
    return ColumnRange(u.line, u.col, name);
}

// A definition's range from the byte the run found its name at, as a
// use's.
std::string Server::DefinitionRange(const NameRow &row)
{
    if (row.col == USE_COUNT_ON_LINE)
        return RangeText(row.fileId, row.line, row.name);
    return ColumnRange(row.line, row.col, row.name);
}

std::string Server::DefinitionText(const NameRow &row)
{
    return "{\"uri\":" + UriText(row.fileId) + ",\"range\":" + DefinitionRange(row) + "}";
}

Json Server::Location(int fileId, int line, const std::string &name, int nth)
{
    return Json::parse(LocationText(fileId, line, name, nth));
}

// A name as an item of the call hierarchy, "" for none; a name defined
// nowhere stands where it is used.
std::string Server::ItemText(const NameRow &row, const UseRow *use)
{
    int fileId = row.fileId;
    std::string range;
    if (fileId)
        range = DefinitionRange(row);
    else if (use && use->fileId)
        fileId = use->fileId, range = RangeText(fileId, use->line, row.name);
    else
        return "";
    return "{\"name\":" + Quoted(row.name) + ",\"kind\":" + std::to_string(SymbolKind(row.kind)) + ",\"detail\":" +
           Quoted(row.number.empty() ? TXT_Utf8(static_cast<TextId>(KindText(row.kind))) : row.number) +
           ",\"uri\":" + UriText(fileId) + ",\"range\":" + range +
           ",\"selectionRange\":" + range + ",\"data\":{\"id\":" + std::to_string(row.id) + "}}";
}

Json Server::Item(const NameRow &row, const UseRow *use)
{
    std::string text = ItemText(row, use);
    return text.empty() ? Json() : Json::parse(text);
}

Answered Server::Definition(const Json &params)
{
    Json out = Json::array();
    for (const NameRow &r : NamesAt(params, "textDocument/definition")) {
        if (r.fileId)
            out.push_back(Json::parse(DefinitionText(r)));
        for (const Place &p : index->Repeats(r.id))
            if (p.fileId)
                out.push_back(Location(p.fileId, p.line, r.name));
    }
    return out.empty() ? Json() : out;
}

// Text items joined into a JSON array.
class ArrayText {
public:
    void Add(const std::string &item)
    {
        if (item.empty())
            return;
        text += text.empty() ? "[" : ",";
        text += item;
    }
    std::string Done() const { return text.empty() ? "[]" : text + "]"; }

private:
    std::string text;
};

// The items of an answer.  Where the editor gave a partialResultToken and
// there are more than the first batch holds, they go in batches of
// $/progress as they are found (the first at once, the later ones larger)
// and the answer itself is empty, as the protocol has it; else they are
// the answer.
class Batches {
public:
    static constexpr size_t FIRST = 100, LAST = 25600;
    Batches(const Json &params, std::function<void(const std::string &, const std::string &)> progress)
        : send(std::move(progress))
    {
        const Json &t = params.value("partialResultToken", Json());
        if (t.is_string() || t.is_number_integer())
            token = t.dump();
    }
    bool Partial() const { return !token.empty(); }
    void Add(const std::string &item)
    {
        if (item.empty())
            return;
        batch.Add(item);
        if (++held == size && Partial())
            Flush();
    }
    std::string Done()
    {
        if (!sent)
            return batch.Done();
        if (held)
            Flush();
        return "[]";
    }

private:
    std::function<void(const std::string &, const std::string &)> send;
    std::string token;
    ArrayText batch;
    size_t held = 0, size = FIRST;
    bool sent = false;

    void Flush()
    {
        send(token, batch.Done());
        batch = ArrayText();
        held = 0;
        size = std::min(size * 4, LAST);
        sent = true;
    }
};

void Server::Progress(const std::string &token, const std::string &items)
{
    std::string text = "{\"jsonrpc\":\"2.0\",\"method\":\"$/progress\",\"params\":{\"token\":" + token +
                       ",\"value\":" + items + "}}";
    if (!WriteFrame(STDOUT_FILENO, text))
        exitStatus = 1;
}

Answered Server::References(const Json &params)
{
    bool declaration = params.value("context", Json::object()).value("includeDeclaration", false);
    Batches out(params, [this](const std::string &t, const std::string &items) { Progress(t, items); });
    for (const NameRow &r : NamesAt(params, "textDocument/references")) {
        if (declaration) {
            if (r.fileId)
                out.Add(DefinitionText(r));
            for (const Place &p : index->Repeats(r.id))
                if (p.fileId)
                    out.Add(LocationText(p.fileId, p.line, r.name));
        }
        // Several uses on one line are its occurrences in turn.
        std::map<std::pair<int, int>, int> seen;
        index->EachUseOf(r.id, [&](const UseRow &u) {
            if (u.fileId)
                out.Add("{\"uri\":" + UriText(u.fileId) + ",\"range\":" +
                        UseRange(u, r.name, seen[{u.fileId, u.line}]++) + "}");
        });
    }
    return Answered{out.Done()};
}

Answered Server::PrepareCallHierarchy(const Json &params)
{
    Json out = Json::array();
    for (const NameRow &r : NamesAt(params, "textDocument/prepareCallHierarchy")) {
        std::vector<UseRow> uses;
        if (!r.fileId)
            uses = index->UsesOf(r.id);
        Json item = Item(r, uses.empty() ? nullptr : &uses[0]);
        if (!item.is_null())
            out.push_back(item);
    }
    return out.empty() ? Json() : out;
}

int Server::ItemId(const Json &params, const char *method)
{
    const Json &item = params.value("item", Json());
    if (item.is_object() && item.contains("data") && item["data"].is_object() &&
        item["data"].value("id", Json()).is_number_integer())
        return item["data"]["id"].get<int>();
    // An item of another session: found again by its name.
    if (item.is_object() && item.value("name", Json()).is_string()) {
        std::vector<NameRow> rows = index->Named(item["name"].get<std::string>());
        if (!rows.empty())
            return rows[0].id;
        return 0;
    }
    throw RpcError{INVALID_PARAMS, Say(TXT_ID_LSP_BAD_PARAMS, method)};
}

// The parents of T02 (incoming), each with the places where it uses the
// name, or the children (outgoing), each with the places where the name
// uses it: both are its use sites, grouped.
std::string Server::Calls(int id, bool incoming)
{
    NameRow self;
    if (!index->Name(id, self))
        return "[]";
    std::vector<int> order;
    std::unordered_map<int, std::vector<UseRow>> byOther;
    for (const UseRow &u : incoming ? index->UsesOf(id) : index->UsesBy(id)) {
        int other = incoming ? u.parentId : u.childId;
        std::vector<UseRow> &uses = byOther[other];
        if (uses.empty())
            order.push_back(other);
        uses.push_back(u);
    }
    std::unordered_map<int, NameRow> rows = index->Related(id, incoming);
    ArrayText out;
    for (int other : order) {
        auto row = rows.find(other);
        if (row != rows.end())
            out.Add(CallText(row->second, byOther[other], incoming ? self.name : row->second.name, incoming));
    }
    return out.Done();
}

// One caller or callee with the places of its uses, "" for none.
std::string Server::CallText(const NameRow &row, const std::vector<UseRow> &uses, const std::string &used, bool incoming)
{
    std::string item = ItemText(row, &uses[0]);
    if (item.empty())
        return "";
    ArrayText ranges;
    std::map<std::pair<int, int>, int> seen;
    for (const UseRow &u : uses)
        ranges.Add(UseRange(u, used, seen[{u.fileId, u.line}]++));
    return std::string(incoming ? "{\"from\":" : "{\"to\":") + item + ",\"fromRanges\":" + ranges.Done() + "}";
}

// The incoming calls as the uses are read, for partial results: the uses
// come in file order, so a caller defined once has all its uses of the
// name among those of one file, and is complete when the next file's
// begin; a caller defined again elsewhere waits for the end.
void Server::StreamedCalls(int id, Batches &out)
{
    NameRow self;
    if (!index->Name(id, self))
        return;
    struct Caller {
        NameRow row;
        std::vector<UseRow> uses;
    };
    std::vector<int> order;
    std::unordered_map<int, Caller> open;
    int file = -1;
    auto complete = [&](bool all) {
        std::vector<int> left;
        for (int other : order) {
            Caller &c = open[other];
            if (all || !c.row.repeated) {
                out.Add(CallText(c.row, c.uses, self.name, true));
                open.erase(other);
            } else {
                left.push_back(other);
            }
        }
        order.swap(left);
    };
    index->EachUseOf(id, [&](const UseRow &u) {
        if (u.fileId != file)
            complete(false);
        file = u.fileId;
        auto it = open.find(u.parentId);
        if (it == open.end()) {
            Caller c;
            if (!index->Name(u.parentId, c.row))
                return;
            it = open.emplace(u.parentId, std::move(c)).first;
            order.push_back(u.parentId);
        }
        it->second.uses.push_back(u);
    });
    complete(true);
}

Answered Server::IncomingCalls(const Json &params)
{
    int id = ItemId(params, "callHierarchy/incomingCalls");
    Batches out(params, [this](const std::string &t, const std::string &items) { Progress(t, items); });
    if (!out.Partial())
        return Answered{Calls(id, true)};
    StreamedCalls(id, out);
    return Answered{out.Done()};
}

Answered Server::OutgoingCalls(const Json &params)
{
    return Answered{Calls(ItemId(params, "callHierarchy/outgoingCalls"), false)};
}

// A file as the user knows it: inside the first folder, from there.
std::string Server::Shown(int fileId)
{
    const std::string &path = index->FilePath(fileId);
    if (!ws.folders.empty()) {
        const std::string &root = ws.folders[0];
        if (path.compare(0, root.size() + 1, root + "/") == 0)
            return path.substr(root.size() + 1);
    }
    return path;
}

Answered Server::WorkspaceSymbol(const Json &params)
{
    const Json &q = params.value("query", Json(""));
    if (!q.is_string())
        throw RpcError{INVALID_PARAMS, Say(TXT_ID_LSP_BAD_PARAMS, "workspace/symbol")};
    Json out = Json::array();
    for (int id : index->Search(q.get<std::string>(), 256)) {
        NameRow r;
        if (!index->Name(id, r) || !r.fileId)
            continue;
        out.push_back({{"name", r.name},
                       {"kind", SymbolKind(r.kind)},
                       {"location", Json::parse(DefinitionText(r))},
                       {"containerName", Shown(r.fileId)}});
    }
    return out;
}

Answered Server::DocumentSymbol(const Json &params)
{
    std::string path = PathOf(params, "textDocument/documentSymbol");
    Json out = Json::array();
    int fileId = index->FileId(path);
    if (!fileId)
        return out;
    for (const NameRow &r : index->DefinedIn(fileId)) {
        Json range = Json::parse(DefinitionRange(r));
        Json s = {{"name", r.name}, {"kind", SymbolKind(r.kind)}, {"range", range}, {"selectionRange", range}};
        if (!r.number.empty())
            s["detail"] = r.number;
        out.push_back(s);
    }
    return out;
}

// Kind, definitions, number and group, comment, and how many callers and
// callees, as the reports tell them.
Answered Server::Hover(const Json &params)
{
    Json range;
    std::vector<NameRow> rows = NamesAt(params, "textDocument/hover", &range);
    if (rows.empty())
        return Json();
    std::string text;
    for (const NameRow &r : rows) {
        if (!text.empty())
            text += "\n\n---\n\n";
        text += "**" + std::string(TXT_Utf8(static_cast<TextId>(KindText(r.kind)))) + "** `" + r.name + "`";
        if (r.fileId)
            text += "  \n" + Say(TXT_ID_LSP_HOVER_DEFINED, Shown(r.fileId).c_str(), r.line);
        for (const Place &p : index->Repeats(r.id))
            if (p.fileId)
                text += "  \n" + Say(TXT_ID_LSP_HOVER_REPEAT, Shown(p.fileId).c_str(), p.line);
        if (!r.number.empty()) {
            int group = atoi(r.number.c_str());
            text += "  \n" + Say(TXT_ID_LSP_HOVER_NUMBER, r.number.c_str());
            if (group > 0)
                text += " \xC2\xB7 " + Say(TXT_ID_LSP_HOVER_GROUP, group, index->GroupTitle(group).c_str());
        }
        if (!r.comment.empty())
            text += "  \n// " + r.comment;
        text += "  \n" + Say(TXT_ID_LSP_HOVER_LINKS, r.parents, r.children);
    }
    return Json{{"contents", {{"kind", "markdown"}, {"value", text}}}, {"range", range}};
}

void Server::Request(const Json &msg)
{
    const Json &id = msg["id"];
    std::string method = msg["method"].get<std::string>();
    const Json &params = msg.value("params", Json::object());
    if (cancelled.erase(id.dump())) {
        Fail(id, REQUEST_CANCELLED, Say(TXT_ID_LSP_CANCELLED));
        return;
    }
    try {
        Handle(msg, method, params.is_object() ? params : Json::object());
    } catch (const RpcError &e) {
        Fail(id, e.code, e.message);
    } catch (const Json::exception &) {
        Fail(id, INVALID_PARAMS, Say(TXT_ID_LSP_BAD_PARAMS, method.c_str()));
    }
}

void Server::Handle(const Json &msg, const std::string &method, const Json &params)
{
    const Json &id = msg["id"];
    if (method == "initialize") {
        if (initialized)
            Fail(id, INVALID_REQUEST, Say(TXT_ID_LSP_BAD_PARAMS, "initialize"));
        else
            Answer(id, Initialize(params));
        return;
    }
    if (!initialized) {
        Fail(id, SERVER_NOT_INITIALIZED, Say(TXT_ID_LSP_NOT_INITIALIZED));
        return;
    }
    if (shutDown) {
        Fail(id, INVALID_REQUEST, Say(TXT_ID_LSP_SHUT_DOWN));
        return;
    }
    if (method == "shutdown") {
        shutDown = true;
        Answer(id, Json());
        return;
    }
    auto it = IndexMethods().find(method);
    if (it == IndexMethods().end()) {
        Fail(id, METHOD_NOT_FOUND, Say(TXT_ID_LSP_UNKNOWN_METHOD, method.c_str()));
        return;
    }
    if (!index) {
        // The first index is on its way: the request waits for it.
        if (indexing)
            deferred.push_back(msg);
        else
            Fail(id, REQUEST_FAILED, failure.empty() ? Say(TXT_ID_LSP_NO_INDEX) : failure);
        return;
    }
    // The texts read are kept from one request to the next, but not a
    // whole kernel's worth of them.
    texts.Trim(size_t(256) << 20);
    texts.NextRequest();
    Answered result = (this->*(it->second))(params);
    std::string text = "{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() + ",\"result\":" + result.text + "}";
    if (!WriteFrame(STDOUT_FILENO, text))
        exitStatus = 1;
}

// Whether a change to path may change the index.
bool Concerns(const Workspace &ws, const std::string &path)
{
    size_t n = path.size();
    size_t base = path.rfind('/') + 1;
    return ws.Holds(path) &&
           ((n > 2 && path[n - 2] == '.' && (path[n - 1] == 'c' || path[n - 1] == 'h')) || path.substr(base) == CONFIG_NAME);
}

void Server::Notification(const std::string &method, const Json &params)
{
    if (method == "exit") {
        exitStatus = shutDown ? 0 : 1;
        return;
    }
    if (!initialized || shutDown)
        return;
    auto uriOf = [](const Json &j, const char *key) {
        return j.is_object() && j.value(key, Json()).is_string() ? AbsolutePath(PathOfUri(j[key].get<std::string>()), "/") : "";
    };
    bool again = false;
    if (method == "initialized" && watchers) {
        Json globs = Json::array();
        globs.push_back({{"globPattern", "**/*.{c,h}"}});
        globs.push_back({{"globPattern", std::string("**/") + CONFIG_NAME}});
        Json registration = {{"id", "nrxt-watch"},
                             {"method", "workspace/didChangeWatchedFiles"},
                             {"registerOptions", {{"watchers", globs}}}};
        Json request = {{"jsonrpc", "2.0"}, {"id", "nrxt-watch"}, {"method", "client/registerCapability"}};
        request["params"]["registrations"] = Json::array({registration});
        Send(request);
    } else if (method == "textDocument/didSave") {
        again = Concerns(ws, uriOf(params.value("textDocument", Json()), "uri"));
    } else if (method == "workspace/didChangeWatchedFiles") {
        for (const Json &c : params.value("changes", Json::array()))
            again |= Concerns(ws, uriOf(c, "uri"));
    } else if (method == "workspace/didCreateFiles" || method == "workspace/didDeleteFiles" ||
               method == "workspace/didRenameFiles") {
        for (const Json &f : params.value("files", Json::array()))
            again |= Concerns(ws, uriOf(f, "uri")) || Concerns(ws, uriOf(f, "oldUri")) || Concerns(ws, uriOf(f, "newUri"));
    } else if (method == "workspace/didChangeWorkspaceFolders") {
        const Json &event = params.value("event", Json::object());
        for (const Json &f : event.value("removed", Json::array())) {
            std::string p = uriOf(f, "uri");
            for (size_t i = 0; i < ws.folders.size(); i++)
                if (ws.folders[i] == p)
                    ws.folders.erase(ws.folders.begin() + static_cast<long>(i));
        }
        for (const Json &f : event.value("added", Json::array()))
            if (!uriOf(f, "uri").empty())
                ws.folders.push_back(uriOf(f, "uri"));
        again = true;
    }
    if (again)
        Reindex();
}

void Server::Message(const Json &msg)
{
    if (!msg.is_object() || msg.value("jsonrpc", Json()) != "2.0") {
        Fail(msg.is_object() && msg.contains("id") ? msg["id"] : Json(), INVALID_REQUEST, Say(TXT_ID_LSP_BAD_MESSAGE));
        return;
    }
    bool hasId = msg.contains("id") && (msg["id"].is_number_integer() || msg["id"].is_string());
    if (!msg.value("method", Json()).is_string()) {
        if (!hasId || !(msg.contains("result") || msg.contains("error")))
            Fail(hasId ? msg["id"] : Json(), INVALID_REQUEST, Say(TXT_ID_LSP_BAD_MESSAGE));
        return;   // an answer to the server's own request
    }
    if (msg.contains("id") && !hasId) {
        Fail(Json(), INVALID_REQUEST, Say(TXT_ID_LSP_BAD_MESSAGE));
        return;
    }
    if (hasId)
        Request(msg);
    else
        Notification(msg["method"].get<std::string>(), msg.value("params", Json::object()));
}

// The messages of one read, in turn; a cancellation among them reaches a
// request before it it is answered (a request answered already stays so).
void Server::Frames(const std::vector<Frame> &frames)
{
    std::vector<Json> msgs;
    for (const Frame &f : frames) {
        Json msg = f.badHeader ? Json(Json::value_t::discarded) : Json::parse(f.body, nullptr, false);
        if (msg.is_discarded()) {
            Fail(Json(), PARSE_ERROR, Say(TXT_ID_LSP_PARSE_ERROR));
            continue;
        }
        if (msg.is_object() && msg.value("method", Json()) == "$/cancelRequest") {
            const Json &params = msg.value("params", Json::object());
            if (params.is_object() && params.contains("id"))
                cancelled.insert(params["id"].dump());
            continue;
        }
        msgs.push_back(std::move(msg));
    }
    for (const Json &msg : msgs)
        if (exitStatus < 0)
            Message(msg);
    // A request deferred earlier may have been cancelled now.
    for (Json &msg : deferred)
        if (cancelled.erase(msg["id"].dump())) {
            Fail(msg["id"], REQUEST_CANCELLED, Say(TXT_ID_LSP_CANCELLED));
            msg = Json();
        }
    while (!deferred.empty() && deferred.front().is_null())
        deferred.pop_front();
}

void Server::Indexed(Built &built)
{
    if (built.index) {
        index = std::move(built.index);
        uris.clear();
        failure.clear();
        texts = Texts();
        Notify("window/logMessage", {{"type", 3}, {"message", Say(TXT_ID_LSP_INDEXED, built.files, built.ms)}});
    } else {
        failure = Say(TXT_ID_LSP_INDEX_FAILED, built.status, built.failure.c_str());
        Notify("window/showMessage", {{"type", 1}, {"message", failure}});
    }
    indexing = false;
    std::deque<Json> waiting;
    waiting.swap(deferred);
    for (const Json &msg : waiting)
        if (!msg.is_null() && exitStatus < 0)
            Request(msg);
}

// The reader of the editor's stream, and the stopping signals, each on a
// thread of its own: the main loop only takes their events.
int Server::Serve(const std::string &tempDir)
{
    plan.program = start.program;
    plan.options = start.options;
    plan.tempDir = tempDir;
    plan.valueOption = start.valueOption;
    std::thread reader([this] {
        FrameReader in(STDIN_FILENO);
        std::vector<Frame> frames;
        while (in.Next(frames)) {
            Event e;
            e.frames = frames;
            events.Push(std::move(e));
        }
        Event end;
        end.end = 1;
        events.Push(std::move(end));
    });
    reader.detach();   // it may be blocked in read when the server ends
    while (exitStatus < 0) {
        for (Event &e : events.TakeAll()) {
            if (exitStatus >= 0)
                break;
            if (e.end >= 0)
                exitStatus = shutDown && e.end == 1 ? 0 : e.end;
            else if (e.built)
                Indexed(*e.built);
            else
                Frames(e.frames);
        }
    }
    index.reset();
    return exitStatus;
}

std::string TempDir()
{
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/nrxt-lsp.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        CHK_OpenFailed(pattern, errno);
    return buf.data();
}

void RemoveTempDir(const std::string &dir)
{
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                unlink((dir + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(dir.c_str());
}

} // namespace
} // namespace lsp

int LSP_Serve(const LspStart &start)
{
    // The stopping signals are taken by a thread of their own, so that the
    // server ends as it would on exit: the run under way stopped, the
    // temporary files removed.  The runs get the mask as it was.
    sigset_t stops, was;
    sigemptyset(&stops);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, sig);
    pthread_sigmask(SIG_BLOCK, &stops, &was);
    signal(SIGPIPE, SIG_IGN);
    std::string dir = lsp::TempDir();
    int status;
    {
        lsp::Server server(start);
        std::thread([stops] {
            int sig = 0;
            sigwait(&stops, &sig);
            lsp::Event end;
            end.end = 128 + sig;
            lsp::Events::Main().Push(std::move(end));
        }).detach();
        status = server.Serve(dir);
    }
    lsp::Events::Main().Drop();   // the indexer has stopped: nothing more comes from it
    lsp::RemoveTempDir(dir);
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    return status;
}
