#include "lsp/server.h"

#include <algorithm>
#include <condition_variable>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <charconv>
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
    Answered(std::string t) : text(std::move(t)) {}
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
    std::string room;   // of the last long answer, for the next (ArrayText)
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
    bool AppendItem(std::string &out, const NameRow &row, int useFile, int useLine);
    void AppendFoundRange(std::string &out, int fileId, int line, const std::string &name, int nth);
    void AppendUseRange(std::string &out, int fileId, int line, int col, const std::string &name);
    void AppendDefinitionRange(std::string &out, const NameRow &row);
    std::string LocationText(int fileId, int line, const std::string &name, int nth = 0);
    std::string DefinitionText(const NameRow &row);
    const std::string &UriText(int fileId);
    Answered Calls(const Json &params, bool incoming);
    void Progress(const std::string &token, const std::string &items);
    Batches Items(const Json &params);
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

// The answers of thousands of places are written as JSON text straight,
// each piece appended where it goes: a tree of nodes for each, or a
// string of its own, would take most of their time.
void AppendQuoted(std::string &out, const std::string &s)
{
    // A C name needs no escape.
    if (std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; })) {
        out += '"';
        out += s;
        out += '"';
    } else {
        out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::string Quoted(const std::string &s)
{
    std::string q;
    AppendQuoted(q, s);
    return q;
}

// A whole number written at p; the end of it.
char *PutInt(char *p, int n) { return std::to_chars(p, p + 11, n).ptr; }

char *PutText(char *p, std::string_view s)
{
    memcpy(p, s.data(), s.size());
    return p + s.size();
}

void AppendInt(std::string &out, int n)
{
    char buf[16];
    out.append(buf, PutInt(buf, n));
}

// A range within line l (from 0), put together on the stack: the answers
// of a name used everywhere hold hundreds of thousands.
void AppendRange(std::string &out, int l, int from, int to)
{
    char buf[128];
    char *p = PutText(buf, "{\"start\":{\"line\":");
    p = PutInt(p, l);
    p = PutText(p, ",\"character\":");
    p = PutInt(p, from);
    p = PutText(p, "},\"end\":{\"line\":");
    p = PutInt(p, l);
    p = PutText(p, ",\"character\":");
    p = PutInt(p, to);
    p = PutText(p, "}}");
    out.append(buf, p);
}

// The range of the nth occurrence of name in line (from 1) of a file,
// found in its saved text; its start where it is not there.
void Server::AppendFoundRange(std::string &out, int fileId, int line, const std::string &name, int nth)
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
    AppendRange(out, l, from, to);
}

std::string Server::LocationText(int fileId, int line, const std::string &name, int nth)
{
    std::string out = "{\"uri\":" + UriText(fileId) + ",\"range\":";
    AppendFoundRange(out, fileId, line, name, nth);
    return out + "}";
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
// the line (the occurrence of the name on the line that the run tells).
void Server::AppendUseRange(std::string &out, int fileId, int line, int col, const std::string &name)
{
    if (UseCountedOnLine(col)) {
        AppendFoundRange(out, fileId, line, name, UseNthOnLine(col));
        return;
    }
    int from = col >= 0 ? col : 0, to = col >= 0 ? col + static_cast<int>(name.size()) : 0;
    AppendRange(out, line > 0 ? line - 1 : 0, from, to);
}

// A definition's range from the byte the run found its name at, as a
// use's.
void Server::AppendDefinitionRange(std::string &out, const NameRow &row)
{
    AppendUseRange(out, row.fileId, row.line, row.col, row.name);
}

std::string Server::DefinitionText(const NameRow &row)
{
    std::string out = "{\"uri\":" + UriText(row.fileId) + ",\"range\":";
    AppendDefinitionRange(out, row);
    return out + "}";
}

Json Server::Location(int fileId, int line, const std::string &name, int nth)
{
    return Json::parse(LocationText(fileId, line, name, nth));
}

// A name as an item of the call hierarchy; false for none.  A name defined
// nowhere stands where it is used (at line of useFile).
bool Server::AppendItem(std::string &out, const NameRow &row, int useFile, int useLine)
{
    int fileId = row.fileId ? row.fileId : useFile;
    if (!fileId)
        return false;
    std::string range;
    if (row.fileId)
        AppendDefinitionRange(range, row);
    else
        AppendFoundRange(range, fileId, useLine, row.name, 0);
    out += "{\"name\":";
    AppendQuoted(out, row.name);
    out += ",\"kind\":";
    AppendInt(out, SymbolKind(row.kind));
    out += ",\"detail\":";
    AppendQuoted(out, row.number.empty() ? TXT_Utf8(static_cast<TextId>(KindText(row.kind))) : row.number);
    out += ",\"uri\":";
    out += UriText(fileId);
    out += ",\"range\":";
    out += range;
    out += ",\"selectionRange\":";
    out += range;
    out += ",\"data\":{\"id\":";
    AppendInt(out, row.id);
    out += "}}";
    return true;
}

Json Server::Item(const NameRow &row, const UseRow *use)
{
    std::string text;
    if (!AppendItem(text, row, use ? use->fileId : 0, use ? use->line : 0))
        return Json();
    return Json::parse(text);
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

// Text items joined into a JSON array, each written in place: Next gives
// the text to append the next one to.  It is written in the room it is
// given, whose memory is kept from one long answer to the next: tens of
// megabytes of new pages cost as much as the writing.
class ArrayText {
public:
    explicit ArrayText(std::string room = {}) : text(std::move(room)) { text.clear(); }
    std::string &Next()
    {
        text += text.empty() ? '[' : ',';
        return text;
    }
    void Add(const std::string &item)
    {
        if (!item.empty())
            Next() += item;
    }
    // The array as it stands, closed; Clear begins the next.
    const std::string &Close()
    {
        text += text.empty() ? "[]" : "]";
        return text;
    }
    void Clear() { text.clear(); }
    std::string Done()
    {
        Close();
        return std::move(text);
    }

private:
    std::string text;
};

// The items of an answer.  Where the editor gave a partialResultToken and
// there are more than the first batch holds, they go in batches of
// $/progress as they are found (the first at once, the later ones larger)
// and the answer itself is empty, as the protocol has it; else they are
// the answer.  Each item is written to Next(), then counted by Added().
class Batches {
public:
    static constexpr size_t FIRST = 100, LAST = 25600;
    Batches(const Json &params, std::function<void(const std::string &, const std::string &)> progress, std::string room)
        : send(std::move(progress)), batch(std::move(room))
    {
        const Json &t = params.value("partialResultToken", Json());
        if (t.is_string() || t.is_number_integer())
            token = t.dump();
    }
    bool Partial() const { return !token.empty(); }
    std::string &Next() { return batch.Next(); }
    void Added()
    {
        if (++held == size && Partial())
            Flush();
    }
    void Add(const std::string &item)
    {
        if (item.empty())
            return;
        Next() += item;
        Added();
    }
    std::string Done()
    {
        if (sent && held)
            Flush();
        if (sent)
            batch.Clear();
        return batch.Done();
    }

private:
    std::function<void(const std::string &, const std::string &)> send;
    std::string token;
    ArrayText batch;
    size_t held = 0, size = FIRST;
    bool sent = false;

    void Flush()
    {
        send(token, batch.Close());
        batch.Clear();
        held = 0;
        size = std::min(size * 4, LAST);
        sent = true;
    }
};

void Server::Progress(const std::string &token, const std::string &items)
{
    std::string head = "{\"jsonrpc\":\"2.0\",\"method\":\"$/progress\",\"params\":{\"token\":" + token + ",\"value\":";
    if (!WriteFrame(STDOUT_FILENO, {head, items, "}}"}))
        exitStatus = 1;
}

// The items of an answer, written in the room of the last long one.
Batches Server::Items(const Json &params)
{
    return Batches(params, [this](const std::string &t, const std::string &items) { Progress(t, items); },
                   std::move(room));
}

Answered Server::References(const Json &params)
{
    bool declaration = params.value("context", Json::object()).value("includeDeclaration", false);
    Batches out = Items(params);
    for (const NameRow &r : NamesAt(params, "textDocument/references")) {
        if (declaration) {
            if (r.fileId)
                out.Add(DefinitionText(r));
            for (const Place &p : index->Repeats(r.id))
                if (p.fileId)
                    out.Add(LocationText(p.fileId, p.line, r.name));
        }
        index->EachUseOf(r.id, [&](const UseRow &u) {
            if (!u.fileId)
                return;
            std::string &text = out.Next();
            text += "{\"uri\":";
            text += UriText(u.fileId);
            text += ",\"range\":";
            AppendUseRange(text, u.fileId, u.line, u.col, r.name);
            text += '}';
            out.Added();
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
// uses it, in the order of their first use: each comes whole in one row
// of the index, so that partial results send every one once.
Answered Server::Calls(const Json &params, bool incoming)
{
    int id = ItemId(params, incoming ? "callHierarchy/incomingCalls" : "callHierarchy/outgoingCalls");
    Batches out = Items(params);
    NameRow self;
    if (!index->Name(id, self))
        return Answered{out.Done()};
    std::string item;
    index->EachCall(id, incoming, [&](const NameRow &other, const CallRange *at, size_t n) {
        item.clear();
        if (!n || !AppendItem(item, other, at[0].fileId, at[0].line))
            return;
        const std::string &used = incoming ? self.name : other.name;
        std::string &text = out.Next();
        text += incoming ? "{\"from\":" : "{\"to\":";
        text += item;
        text += ",\"fromRanges\":[";
        for (size_t i = 0; i < n; i++) {
            if (i)
                text += ',';
            AppendUseRange(text, at[i].fileId, at[i].line, at[i].col, used);
        }
        text += "]}";
        out.Added();
    });
    return Answered{out.Done()};
}

Answered Server::IncomingCalls(const Json &params) { return Calls(params, true); }

Answered Server::OutgoingCalls(const Json &params) { return Calls(params, false); }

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
    ArrayText out;
    for (int id : index->Search(q.get<std::string>(), 256)) {
        NameRow r;
        if (!index->Name(id, r) || !r.fileId)
            continue;
        std::string &text = out.Next();
        text += "{\"name\":";
        AppendQuoted(text, r.name);
        text += ",\"kind\":";
        AppendInt(text, SymbolKind(r.kind));
        text += ",\"location\":";
        text += DefinitionText(r);
        text += ",\"containerName\":";
        AppendQuoted(text, Shown(r.fileId));
        text += '}';
    }
    return Answered{out.Done()};
}

// The names a file defines, by line: a header of the kernel defines tens
// of thousands.
Answered Server::DocumentSymbol(const Json &params)
{
    std::string path = PathOf(params, "textDocument/documentSymbol");
    ArrayText out;
    int fileId = index->FileId(path);
    std::string range;
    for (const NameRow &r : fileId ? index->DefinedIn(fileId) : std::vector<NameRow>()) {
        range.clear();
        AppendDefinitionRange(range, r);
        std::string &text = out.Next();
        text += "{\"name\":";
        AppendQuoted(text, r.name);
        text += ",\"kind\":";
        AppendInt(text, SymbolKind(r.kind));
        if (!r.number.empty()) {
            text += ",\"detail\":";
            AppendQuoted(text, r.number);
        }
        text += ",\"range\":";
        text += range;
        text += ",\"selectionRange\":";
        text += range;
        text += '}';
    }
    return Answered{out.Done()};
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
    std::string head = "{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() + ",\"result\":";
    if (!WriteFrame(STDOUT_FILENO, {head, result.text, "}"}))
        exitStatus = 1;
    if (result.text.capacity() > room.capacity())
        room = std::move(result.text);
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
