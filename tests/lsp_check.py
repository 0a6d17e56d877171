#!/usr/bin/env python3
"""The language server of --lsp through a small client of its own: the
framing, each request on the fixture of tests/lsp/ with answers worked out
from its text, the errors (each answered, the server going on), the
re-index on save, cancellation, shutdown and exit.

usage: lsp_check.py NRXT WORKSPACE LISTED
WORKSPACE is a copy of tests/lsp/ws with sjis.c made in code page 932,
LISTED one of tests/lsp/listed."""
import json
import os
import select
import subprocess
import sys
import time

NRXT, WS, LISTED = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
failures = []


def check(what, got, want):
    if got != want:
        failures.append(what)
        print(f"FAIL {what}\n  got:  {json.dumps(got, ensure_ascii=False)}\n  want: {json.dumps(want, ensure_ascii=False)}")


def uri(path):
    return "file://" + path


class Client:
    def __init__(self, folder, *args, env=None):
        self.p = subprocess.Popen([NRXT, "--lsp", *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, cwd="/", env=dict(os.environ, **(env or {})))
        self.buf = b""
        self.next_id = 0
        self.notes = []
        self.folder = folder

    def write(self, data):
        self.p.stdin.write(data)
        self.p.stdin.flush()

    @staticmethod
    def frame(msg):
        body = json.dumps(msg).encode()
        return b"Content-Length: %d\r\n\r\n" % len(body) + body

    def send(self, msg):
        self.write(self.frame(msg))

    def read(self, timeout=20):
        """The next message from the server."""
        end = time.time() + timeout
        while True:
            head, sep, rest = self.buf.partition(b"\r\n\r\n")
            if sep:
                length = None
                for line in head.split(b"\r\n"):
                    k, _, v = line.partition(b":")
                    if k.strip().lower() == b"content-length":
                        length = int(v)
                assert length is not None, head
                if len(rest) >= length:
                    self.buf = rest[length:]
                    return json.loads(rest[:length])
            left = end - time.time()
            if left <= 0 or not select.select([self.p.stdout], [], [], left)[0]:
                raise TimeoutError("no answer from the server")
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                raise EOFError("the server ended")
            self.buf += chunk

    def answer(self, id):
        """The answer to request id; notifications on the way are kept."""
        while True:
            msg = self.read()
            if msg.get("id") == id and "method" not in msg:
                return msg
            self.notes.append(msg)

    def request(self, method, params):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        return self.answer(self.next_id)

    def result(self, method, params):
        msg = self.request(method, params)
        if "error" in msg:
            failures.append(method)
            print(f"FAIL {method}: {msg['error']}")
        return msg.get("result")

    def initialize(self, encodings=None):
        caps = {"general": {"positionEncodings": encodings}} if encodings else {}
        r = self.result("initialize", {"processId": None, "rootUri": None, "capabilities": caps,
                                       "workspaceFolders": [{"uri": uri(self.folder), "name": "ws"}]})
        self.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
        return r

    def wait_indexed(self):
        """Until the server says that an index is made."""
        while True:
            for i, n in enumerate(self.notes):
                if n.get("method") in ("window/logMessage", "window/showMessage"):
                    del self.notes[i]
                    return n["params"]
            self.notes.append(self.read())

    def end(self):
        self.request("shutdown", None)
        self.send({"jsonrpc": "2.0", "method": "exit"})
        return self.p.wait(timeout=20)


def pos(path, line, char):
    return {"textDocument": {"uri": uri(os.path.join(WS, path))}, "position": {"line": line, "character": char}}


def rng(l1, c1, l2, c2):
    return {"start": {"line": l1, "character": c1}, "end": {"line": l2, "character": c2}}


def loc(path, l, c1, c2, root=WS):
    return {"uri": uri(os.path.join(root, path)), "range": rng(l, c1, l, c2)}


def error_code(msg):
    return msg.get("error", {}).get("code")


# --- one session in UTF-16 columns, English texts ---
# Its index runs wait while the file HOLD is there (a hook for the tests).
HOLD = os.path.join(os.path.dirname(WS), "hold")
c = Client(WS, "--lang=en", env={"NRXT_TEST_HOLD_INDEX": HOLD})
# A request before initialize is refused, and the server goes on.
check("before initialize", error_code(c.request("textDocument/definition", pos("main.c", 6, 12))), -32002)
init = c.initialize()
caps = init["capabilities"]
check("encoding", caps["positionEncoding"], "utf-16")
check("providers", [caps.get(k) for k in ("definitionProvider", "referencesProvider", "callHierarchyProvider",
                                           "workspaceSymbolProvider", "documentSymbolProvider", "hoverProvider")],
      [True] * 6)
# The five sources: the hidden folder's is left out.
check("indexed", c.wait_indexed()["message"].split(" in ")[0], "nrxt: indexed 5 files")

# add at main.c:7 is defined at util.c:3.
check("definition", c.result("textDocument/definition", pos("main.c", 6, 12)), [loc("util.c", 2, 4, 7)])
# The position at the end of the name still names it.
check("definition at end", c.result("textDocument/definition", pos("main.c", 6, 15)), [loc("util.c", 2, 4, 7)])
# Nothing there: a blank, a number, a name that nrxt does not know.
check("definition of nothing", c.result("textDocument/definition", pos("main.c", 6, 2)), None)
check("definition of a number", c.result("textDocument/definition", pos("main.c", 6, 16)), None)
check("definition of a keyword", c.result("textDocument/definition", pos("main.c", 4, 1)), None)

# Every use in file order; the code page 932 line of sjis.c counts its two
# kanji as one UTF-16 unit each.
uses_of_add = [loc("main.c", 6, 12, 15), loc("main.c", 8, 11, 14), loc("sjis.c", 2, 13, 16)]
check("references", c.result("textDocument/references", dict(pos("util.c", 2, 5), context={"includeDeclaration": False})),
      uses_of_add)
check("references with the declaration",
      c.result("textDocument/references", dict(pos("main.c", 6, 12), context={"includeDeclaration": True})),
      [loc("util.c", 2, 4, 7)] + uses_of_add)
# total used three times, twice on line 9's neighbours: each occurrence in turn.
check("references of a variable",
      c.result("textDocument/references", dict(pos("main.c", 2, 6), context={"includeDeclaration": False})),
      [loc("main.c", 6, 4, 9), loc("main.c", 7, 9, 14), loc("main.c", 8, 15, 20)])


def item(name, kind, path, l, c1, c2, detail):
    r = rng(l, c1, l, c2)
    return {"name": name, "kind": kind, "uri": uri(os.path.join(WS, path)), "range": r, "selectionRange": r,
            "detail": detail}


def strip(items):
    for i in items:
        i.pop("data", None)
    return items


# The call tree shows a name used again on one level at its last use (no
# -m): main 1.0000, show 1.0001 (line 8), print_it 1.0002 under it, then
# add, total and TWICE of line 9 in turn, 1.0003 to 1.0005.  sjis_user is
# below no root: it has no number, and its detail is its kind.
prep = c.result("textDocument/prepareCallHierarchy", pos("main.c", 6, 13))
add_item = prep[0]
check("prepare", strip([dict(p) for p in prep]), [item("add", 12, "util.c", 2, 4, 7, "1.0003")])
incoming = c.result("callHierarchy/incomingCalls", {"item": add_item})
for call in incoming:
    strip([call["from"]])
check("incoming", incoming, [
    {"from": item("main", 12, "main.c", 4, 4, 8, "1.0000"), "fromRanges": [rng(6, 12, 6, 15), rng(8, 11, 8, 14)]},
    {"from": item("sjis_user", 12, "sjis.c", 0, 5, 14, "function"), "fromRanges": [rng(2, 13, 2, 16)]},
])
main_item = c.result("textDocument/prepareCallHierarchy", pos("main.c", 4, 5))[0]
outgoing = c.result("callHierarchy/outgoingCalls", {"item": main_item})
for call in outgoing:
    strip([call["to"]])
check("outgoing", outgoing, [
    {"to": item("total", 13, "main.c", 2, 4, 9, "1.0004"),
     "fromRanges": [rng(6, 4, 6, 9), rng(7, 9, 7, 14), rng(8, 15, 8, 20)]},
    {"to": item("add", 12, "util.c", 2, 4, 7, "1.0003"), "fromRanges": [rng(6, 12, 6, 15), rng(8, 11, 8, 14)]},
    {"to": item("show", 12, "util.c", 7, 5, 9, "1.0001"), "fromRanges": [rng(7, 4, 7, 8)]},
    {"to": item("TWICE", 14, "util.h", 0, 8, 13, "1.0005"), "fromRanges": [rng(8, 22, 8, 27)]},
])
# show's call of print_it stands after a UTF-8 comment in util.c.
show_item = c.result("textDocument/prepareCallHierarchy", pos("util.c", 7, 6))[0]
outgoing = c.result("callHierarchy/outgoingCalls", {"item": show_item})
for call in outgoing:
    strip([call["to"]])
check("outgoing past UTF-8", outgoing,
      [{"to": item("print_it", 12, "lib/print.c", 2, 5, 13, "1.0002"), "fromRanges": [rng(9, 13, 9, 21)]}])


def symbols(query):
    return [(s["name"], s["location"]["uri"][len(uri(WS)) + 1:], s["location"]["range"]["start"]["line"],
             s.get("containerName")) for s in c.result("workspace/symbol", {"query": query})]


# Prefix first, either case, then the names that hold the letters in order;
# a hidden folder is no part of the workspace.
check("symbols by prefix", symbols("sh"), [("show", "util.c", 7, "util.c")])
check("symbols in either case", symbols("tw"), [("TWICE", "util.h", 0, "util.h")])
check("symbols fuzzy", symbols("mn"), [("main", "main.c", 4, "main.c")])
check("symbols prefix then fuzzy", symbols("t"), [("total", "main.c", 2, "main.c"), ("TWICE", "util.h", 0, "util.h"),
                                                  ("print_it", "lib/print.c", 2, "lib/print.c")])
check("symbols hidden folder", symbols("ghost"), [])

check("document symbols", [(s["name"], s["kind"], s["selectionRange"]) for s in
                           c.result("textDocument/documentSymbol", {"textDocument": {"uri": uri(WS + "/main.c")}})],
      [("total", 13, rng(2, 4, 2, 9)), ("main", 12, rng(4, 4, 4, 8))])

hover = c.result("textDocument/hover", pos("main.c", 7, 5))
check("hover", hover["contents"]["value"].split("  \n"),
      ["**function** `show`", "defined in util.c line 8", "number 1.0001 \u00b7 group 1 ", "1 callers, 1 callees"])
check("hover range", hover["range"], rng(7, 4, 7, 8))

# --- errors: each answered, and the server goes on ---
c.write(b"Content-Length: 9\r\n\r\n{not json")
m = c.read()
check("malformed JSON", (m["id"], error_code(m)), (None, -32700))
c.write(b"X-Nothing: 1\r\n\r\n")
m = c.read()
check("header without a length", (m["id"], error_code(m)), (None, -32700))
c.send({"jsonrpc": "2.0", "id": 900, "params": {}})
m = c.read()
check("no method", (m["id"], error_code(m)), (900, -32600))
check("unknown method", error_code(c.request("textDocument/noSuchThing", {})), -32601)
check("outside the workspace", error_code(c.request("textDocument/definition",
                                                    {"textDocument": {"uri": "file:///etc/passwd"},
                                                     "position": {"line": 0, "character": 0}})), -32602)
check("past the end of a line", error_code(c.request("textDocument/definition", pos("main.c", 6, 23))), -32602)
check("at the end of a line", c.result("textDocument/definition", pos("main.c", 6, 22)), None)
check("past the last line", error_code(c.request("textDocument/definition", pos("main.c", 10, 0))), -32602)
check("bad params", error_code(c.request("textDocument/definition", {"textDocument": 3})), -32602)
c.send({"jsonrpc": "2.0", "method": "no/suchNotification", "params": {}})   # ignored, no answer
check("alive after the errors", c.result("textDocument/definition", pos("main.c", 6, 12)), [loc("util.c", 2, 4, 7)])

# A request and its cancellation in one write: answered as cancelled.
c.write(c.frame({"jsonrpc": "2.0", "id": 77, "method": "workspace/symbol", "params": {"query": "a"}}) +
        c.frame({"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": 77}}))
check("cancelled", error_code(c.answer(77)), -32800)
check("alive after the cancellation", symbols("sh"), [("show", "util.c", 7, "util.c")])

# Saved: main.c calls print_it now; the index is made again.  While it is
# made (held until HOLD is removed), the answers are the last index's.
print_it_refs = dict(pos("lib/print.c", 2, 6), context={"includeDeclaration": False})
open(HOLD, "w").close()
with open(os.path.join(WS, "main.c"), "a") as f:
    f.write("\nvoid later(void)\n{\n    print_it(1);\n}\n")
c.send({"jsonrpc": "2.0", "method": "textDocument/didSave", "params": {"textDocument": {"uri": uri(WS + "/main.c")}}})
check("references while the index is made again", c.result("textDocument/references", print_it_refs),
      [loc("util.c", 9, 13, 21)])
check("still no new index", [n for n in c.notes if n.get("method") == "window/logMessage"], [])
os.remove(HOLD)
c.wait_indexed()
check("references after save",
      c.result("textDocument/references", dict(pos("lib/print.c", 2, 6), context={"includeDeclaration": False})),
      [loc("main.c", 13, 4, 12), loc("util.c", 9, 13, 21)])

# After shutdown every request is refused; exit ends with status 0.
check("shutdown", c.request("shutdown", None).get("result", "missing"), None)
check("after shutdown", error_code(c.request("workspace/symbol", {"query": "a"})), -32600)
c.send({"jsonrpc": "2.0", "method": "exit"})
check("exit status", c.p.wait(timeout=20), 0)

# --- UTF-8 columns where the client offers them ---
c = Client(WS)
check("utf-8 offered", c.initialize(["utf-8", "utf-16"])["capabilities"]["positionEncoding"], "utf-8")
check("utf-8 references", c.result("textDocument/references",
                                   dict(pos("util.c", 2, 5), context={"includeDeclaration": False}))[2],
      loc("sjis.c", 2, 17, 20))
# print_it in util.c starts after 4 + 3 + 6 + 4 bytes.
check("utf-8 position", c.result("textDocument/definition", pos("util.c", 9, 17)), [loc("lib/print.c", 2, 5, 13)])
check("utf-8 end", c.end(), 0)

# An exit without shutdown ends with status 1; so does the end of input.
c = Client(WS)
c.initialize()
c.send({"jsonrpc": "2.0", "method": "exit"})
check("exit without shutdown", c.p.wait(timeout=20), 1)

# --- a workspace whose .nrxt names the program's files ---
c = Client(LISTED)
c.initialize()
got = [s["name"] for s in c.result("workspace/symbol", {"query": ""})]
check("listed files only", sorted(got), ["helper", "main"])
check("listed definition", c.result("textDocument/definition",
                                    {"textDocument": {"uri": uri(LISTED + "/a.c")}, "position": {"line": 4, "character": 12}}),
      [loc("a.c", 0, 11, 17, LISTED)])
check("listed end", c.end(), 0)

# --- partial results: more uses than the first batch of 100 ---
# calls.c defines g on its first line and f000 to f119 on the next, each
# "int fNNN(void) { return g() + g(); }": f's name at bytes 4 to 8, the
# two uses of g at 24 and 30.  more.c defines f120 to f149 from its first
# line the same way.
MANY = os.path.join(os.path.dirname(WS), "many")
os.makedirs(MANY)
with open(os.path.join(MANY, "calls.c"), "w") as f:
    f.write("int g(void) { return 0; }\n" + "".join(f"int f{k:03d}(void) {{ return g() + g(); }}\n" for k in range(120)))
with open(os.path.join(MANY, "more.c"), "w") as f:
    f.write("".join(f"int f{k:03d}(void) {{ return g() + g(); }}\n" for k in range(120, 150)))


def caller_place(k):
    return ("calls.c", k + 1) if k < 120 else ("more.c", k - 120)


uses_of_g = [loc(caller_place(k)[0], caller_place(k)[1], c1, c1 + 1, MANY) for k in range(150) for c1 in (24, 30)]
calls_of_g = [(f"f{k:03d}", loc(caller_place(k)[0], caller_place(k)[1], 4, 8, MANY),
               [rng(caller_place(k)[1], 24, caller_place(k)[1], 25), rng(caller_place(k)[1], 30, caller_place(k)[1], 31)])
              for k in range(150)]


def calls_seen(calls):
    return [(x["from"]["name"], {"uri": x["from"]["uri"], "range": x["from"]["selectionRange"]}, x["fromRanges"])
            for x in calls]


def progress(token):
    """The values of the $/progress notes of token so far, in turn."""
    got = [n["params"]["value"] for n in c.notes if n.get("method") == "$/progress" and n["params"]["token"] == token]
    c.notes = [n for n in c.notes if not (n.get("method") == "$/progress" and n["params"]["token"] == token)]
    return got


c = Client(MANY)
c.initialize()
g_at = {"textDocument": {"uri": uri(MANY + "/calls.c")}, "position": {"line": 0, "character": 4}}
refs = dict(g_at, context={"includeDeclaration": False})
check("references without a token", c.result("textDocument/references", refs), uses_of_g)
check("references with a token: the answer", c.result("textDocument/references", dict(refs, partialResultToken="r")), [])
# The first batch 100 uses, the next up to 400: the 200 left.
batches = progress("r")
check("references with a token: the batches", [len(b) for b in batches], [100, 200])
check("references with a token: the uses", [u for b in batches for u in b], uses_of_g)
g_item = c.result("textDocument/prepareCallHierarchy", g_at)[0]
check("incoming without a token", calls_seen(c.result("callHierarchy/incomingCalls", {"item": g_item})), calls_of_g)
check("incoming with a token: the answer",
      c.result("callHierarchy/incomingCalls", {"item": g_item, "partialResultToken": 5}), [])
batches = progress(5)
check("incoming with a token: the batches", [len(b) for b in batches], [100, 50])
check("incoming with a token: the callers", calls_seen([x for b in batches for x in b]), calls_of_g)
# No more than a batch: the answer itself, no progress.
f0 = c.result("textDocument/prepareCallHierarchy", {"textDocument": {"uri": uri(MANY + "/calls.c")},
                                                    "position": {"line": 1, "character": 5}})[0]
check("few with a token", c.result("textDocument/references",
                                   {"textDocument": {"uri": uri(MANY + "/calls.c")}, "position": {"line": 1, "character": 5},
                                    "context": {"includeDeclaration": True}, "partialResultToken": "few"}),
      [loc("calls.c", 1, 4, 8, MANY)])
check("few incoming with a token", c.result("callHierarchy/incomingCalls", {"item": f0, "partialResultToken": "few"}), [])
check("few without progress", progress("few"), [])
check("partial end", c.end(), 0)

# --- a caller whose uses stand in several files, among more than a batch ---
# helper is defined in a.c and again in c.c, one name with its repeat: its
# uses of g are at a.c's second line (byte 33) and twice on c.c's first,
# after a comment of an e acute (bytes 42 and 48, UTF-16 units 41 and 47:
# the second g on that line found as its second), with mid000 to mid119
# of b.c ("int midNNN(void) { return g(); }": the name at 4 to 10, g at 26)
# between them.  It is its callers' first, with all three places, in the
# batches as in the whole answer.
SPLIT = os.path.join(os.path.dirname(WS), "split")
os.makedirs(SPLIT)
with open(os.path.join(SPLIT, "a.c"), "w") as f:
    f.write("int g(void) { return 0; }\nstatic int helper(void) { return g(); }\n")
with open(os.path.join(SPLIT, "b.c"), "w") as f:
    f.write("".join(f"int mid{k:03d}(void) {{ return g(); }}\n" for k in range(120)))
with open(os.path.join(SPLIT, "c.c"), "w", encoding="utf-8") as f:
    f.write("static int helper(void) { /* \u00e9 */ return g() + g(); }\n")
calls_of_g = [("helper", loc("a.c", 1, 11, 17, SPLIT), [rng(1, 33, 1, 34), rng(0, 41, 0, 42), rng(0, 47, 0, 48)])]
calls_of_g += [(f"mid{k:03d}", loc("b.c", k, 4, 10, SPLIT), [rng(k, 26, k, 27)]) for k in range(120)]
c = Client(SPLIT)
c.initialize()
g_item = c.result("textDocument/prepareCallHierarchy", {"textDocument": {"uri": uri(SPLIT + "/a.c")},
                                                        "position": {"line": 0, "character": 4}})[0]
whole = c.result("callHierarchy/incomingCalls", {"item": g_item})
check("split caller: the whole answer", calls_seen(whole), calls_of_g)
check("split caller with a token: the answer",
      c.result("callHierarchy/incomingCalls", {"item": g_item, "partialResultToken": "s"}), [])
batches = progress("s")
check("split caller with a token: the batches", [len(b) for b in batches], [100, 21])
check("split caller with a token: the callers", calls_seen([x for b in batches for x in b]), calls_of_g)
check("split end", c.end(), 0)

print("lsp_check: %d failures" % len(failures) if failures else "lsp_check: ok")
sys.exit(1 if failures else 0)
