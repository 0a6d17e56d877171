#!/usr/bin/env python3
"""The speed of nrxt --lsp on a real program: the first index, then N
random requests of each kind, timed from the client's side (a request
written to its answer read), and the server's memory beside that of one
run with --db over the same files.  References and incoming calls are
asked again with a partialResultToken: the time to their first results
and to the whole answer.  With --compare, the incoming and
outgoing calls of the functions named against their parents and
children in the database of that run (the relations of T02).

usage: bench/lsp.py [-n N] [--compare f,g,...] NRXT FOLDER [-- OPTIONS...]
OPTIONS go to the server (and so to each run that makes its index) and
to the run with --db: --real, for a real program."""
import argparse
import gc
import json
import os
import random
import re
import resource
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

ap = argparse.ArgumentParser()
ap.add_argument("-n", type=int, default=1000)
ap.add_argument("--compare", default="")
ap.add_argument("--seed", type=int, default=1)
ap.add_argument("--slowest", type=int, default=0, help="list the N slowest requests of each kind, each asked again")
ap.add_argument("nrxt")
ap.add_argument("folder")
ap.add_argument("options", nargs="*")
a = ap.parse_args()
folder = os.path.abspath(a.folder)
a.nrxt = os.path.abspath(a.nrxt)
random.seed(a.seed)


def sources(top):
    """Every .c and .h under top, hidden folders left out, as the server takes them."""
    out = []
    for d, dirs, files in os.walk(top):
        dirs[:] = sorted(x for x in dirs if not x.startswith(".") and not os.path.islink(os.path.join(d, x)))
        out += [os.path.join(d, f) for f in sorted(files) if f.endswith((".c", ".h")) and not f.startswith(".")]
    return out


files = sources(folder)
tmp = tempfile.mkdtemp(prefix="nrxt-bench-lsp.")

# One run with --db over the same files, as the server's runs make it:
# its time and memory are the measure of the server's.
listfile = os.path.join(tmp, "files.nrx")
with open(listfile, "w") as f:
    f.write("@file\n" + "\n".join(files) + "\n")
db = os.path.join(tmp, "run.db")
t0 = time.time()
subprocess.run([a.nrxt, "--max-depth=100000", "--keep-going", *a.options, "@" + listfile, "-y", "--db=" + db],
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=folder)
db_run_s = time.time() - t0
db_run_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024


class Server:
    def __init__(self):
        self.p = subprocess.Popen([a.nrxt, "--lsp", *a.options], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, env=dict(os.environ, TMPDIR=tmp))
        self.id = 0

    def send(self, msg):
        body = json.dumps(msg).encode()
        self.p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.p.stdin.flush()

    def read(self):
        """The next message; self.first is when its first byte came (the
        server writes a message once it is made) and self.size its bytes."""
        length = None
        self.first = None
        while True:
            line = self.p.stdout.readline()
            if self.first is None:
                self.first = time.perf_counter()
            if line in (b"\r\n", b""):
                break
            k, _, v = line.partition(b":")
            if k.lower() == b"content-length":
                length = int(v)
        self.size = length
        return json.loads(self.p.stdout.read(length))

    def request(self, method, params):
        self.id += 1
        self.send({"jsonrpc": "2.0", "id": self.id, "method": method, "params": params})
        while True:
            m = self.read()
            if m.get("id") == self.id and "method" not in m:
                return m

    def memory_mb(self):
        with open(f"/proc/{self.p.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024


s = Server()
t0 = time.time()
s.request("initialize", {"processId": None, "rootUri": None, "capabilities": {},
                         "workspaceFolders": [{"uri": "file://" + folder, "name": "bench"}]})
s.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
while True:
    m = s.read()
    if m.get("method") in ("window/logMessage", "window/showMessage"):
        break
first_index_s = time.time() - t0
print(f"{len(files)} files; first index {first_index_s:.2f} s ({m['params']['message']}); "
      f"a run with --db {db_run_s:.2f} s, {db_run_mb:.0f} MB")

# Random places where a name stands: an identifier of a random line of a
# random file (ASCII lines, where bytes are UTF-16 units).
name_re = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
texts = {}


def place():
    while True:
        path = random.choice(files)
        if path not in texts:
            with open(path, "rb") as f:
                texts[path] = f.read().split(b"\n")
        lines = texts[path]
        n = random.randrange(len(lines))
        line = lines[n]
        if max(line, default=0) >= 0x80:
            continue
        names = list(name_re.finditer(line.decode()))
        if names:
            m = random.choice(names)
            return {"textDocument": {"uri": "file://" + path}, "position": {"line": n, "character": m.start()},
                    "name": m.group()}


words = [w for (w,) in sqlite3.connect(db).execute("SELECT name FROM names")]
# Python's cycle collector, run at random among the requests over the
# millions of objects of the answers of a name used everywhere, would stop
# the client tens of milliseconds, and be timed as the server's.
gc.disable()
times = {}
# Of each whole answer: the time to its first byte (the server's own) and
# its bytes, beside the time to the answer read and parsed.
own = {}
firsts = {}   # the times to the first results, with their names


def timed(kind, method, params):
    t = time.perf_counter()
    m = s.request(method, {k: v for k, v in params.items() if k != "name"})
    times.setdefault(kind, []).append((time.perf_counter() - t) * 1000)
    what = params.get("name") or params.get("query") or params.get("item", {}).get("name") or params["textDocument"]["uri"]
    own.setdefault(kind, []).append(((s.first - t) * 1000, s.size, what, method, params))
    return m.get("result")


def again(method, params):
    """The server's own time of a request asked once more: where it is far
    less, the first time read what the second finds in memory (a source
    file, pages of the index) or the machine held the server back."""
    t = time.perf_counter()
    s.request(method, {k: v for k, v in params.items() if k != "name"})
    return (s.first - t) * 1000


def first_timed(kind, method, params):
    """With a partialResultToken: the time to the first results (the first
    $/progress of the token, or the answer where none comes first), and to
    the answer."""
    token = f"bench-{s.id + 1}"
    t = time.perf_counter()
    s.id += 1
    what = params.get("name") or params.get("item", {}).get("name")
    params = {k: v for k, v in params.items() if k != "name"}
    s.send({"jsonrpc": "2.0", "id": s.id, "method": method, "params": dict(params, partialResultToken=token)})
    first = None
    while True:
        m = s.read()
        if first is None and (m.get("method") == "$/progress" and m["params"].get("token") == token or
                              m.get("id") == s.id and "method" not in m):
            first = (time.perf_counter() - t) * 1000
        if m.get("id") == s.id and "method" not in m:
            break
    times.setdefault(kind + " first", []).append(first)
    times.setdefault(kind + " all", []).append((time.perf_counter() - t) * 1000)
    firsts.setdefault(kind + " first", []).append((first, 0, what))


for _ in range(a.n):
    p = place()
    timed("definition", "textDocument/definition", p)
    timed("references", "textDocument/references", dict(p, context={"includeDeclaration": True}))
    timed("hover", "textDocument/hover", p)
    items = timed("prepareCallHierarchy", "textDocument/prepareCallHierarchy", p)
    # A place whose name has no item still asks for the calls of some name.
    while not items:
        items = s.request("textDocument/prepareCallHierarchy", place()).get("result")
    timed("incomingCalls", "callHierarchy/incomingCalls", {"item": items[0]})
    timed("outgoingCalls", "callHierarchy/outgoingCalls", {"item": items[0]})
    first_timed("references partial", "textDocument/references", dict(p, context={"includeDeclaration": True}))
    first_timed("incomingCalls partial", "callHierarchy/incomingCalls", {"item": items[0]})
    w = random.choice(words)
    timed("workspace/symbol", "workspace/symbol", {"query": w[:random.randint(1, 4)]})
    timed("documentSymbol", "textDocument/documentSymbol", {"textDocument": {"uri": "file://" + random.choice(files)}})

print(f"{'request':28} {'median ms':>10} {'p99 ms':>8} {'max ms':>8} {'over 20 ms':>10}")
for kind, t in times.items():
    t.sort()
    print(f"{kind:28} {statistics.median(t):10.2f} {t[int(len(t) * 0.99) - 1]:8.2f} {t[-1]:8.2f} "
          f"{sum(1 for x in t if x > 20):10d}")
print()
print("the server's own time (to the answer's first byte), and the answers' bytes:")
print(f"{'request':28} {'p99 ms':>8} {'max ms':>8} {'over 20 ms':>10} {'p99 KB':>8} {'max KB':>8}  "
      f"{'the answers over 20 ms (own time)'}")
for kind, o in own.items():
    t = sorted(r[0] for r in o)
    size = sorted(r[1] for r in o)
    slow = sorted(r[1] for r in o if r[0] > 20)
    told = f"{len(slow)}, {slow[0] / 1e6:.1f} MB and up" if slow else "none"
    print(f"{kind:28} {t[int(len(t) * 0.99) - 1]:8.2f} {t[-1]:8.2f} {len(slow):10d} {size[int(len(size) * 0.99) - 1] / 1e3:8.0f} "
          f"{size[-1] / 1e3:8.0f}  {told}")
for kind, o in own.items() if a.slowest else ():
    print(f"the slowest {kind} (own time, bytes, own time asked again): " +
          ", ".join(f"{w} {x:.1f} ms {n / 1e3:.0f} KB {again(m, p):.1f} ms"
                    for x, n, w, m, p in sorted(o, key=lambda r: -r[0])[:a.slowest]))
for kind, o in firsts.items() if a.slowest else ():
    print(f"the slowest {kind}: " + ", ".join(f"{w} {x:.1f} ms" for x, _, w in sorted(o, reverse=True)[:a.slowest]))
print(f"server memory (VmHWM) {s.memory_mb():.0f} MB; the run with --db {db_run_mb:.0f} MB")

bad = 0
con = sqlite3.connect(db)
for fn in filter(None, a.compare.split(",")):
    def related(sql):
        return sorted(r[0] for r in con.execute(sql, (fn,)))
    parents = related("SELECT p.name FROM names c JOIN links l ON l.child_id = c.id JOIN names p ON p.id = l.parent_id "
                      "WHERE c.name = ?")
    children = related("SELECT c.name FROM names p JOIN links l ON l.parent_id = p.id JOIN names c ON c.id = l.child_id "
                       "WHERE p.name = ?")
    found = [x for x in s.request("workspace/symbol", {"query": fn})["result"] if x["name"] == fn]
    loc = found[0]["location"]
    item = s.request("textDocument/prepareCallHierarchy", {"textDocument": {"uri": loc["uri"]},
                                                           "position": loc["range"]["start"]})["result"][0]
    incoming = sorted(c["from"]["name"] for c in s.request("callHierarchy/incomingCalls", {"item": item})["result"])
    outgoing = sorted(c["to"]["name"] for c in s.request("callHierarchy/outgoingCalls", {"item": item})["result"])
    same = incoming == parents and outgoing == children
    bad += not same
    print(f"{fn}: {len(incoming)} incoming, {len(outgoing)} outgoing calls; "
          f"T02 {len(parents)} parents, {len(children)} children: {'equal' if same else 'DIFFERENT'}")

s.request("shutdown", None)
s.send({"jsonrpc": "2.0", "method": "exit"})
s.p.wait()
subprocess.run(["rm", "-rf", tmp])
sys.exit(1 if bad else 0)
