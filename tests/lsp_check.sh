#!/bin/bash
# The language server of --lsp through the protocol, on copies of the
# fixtures in tests/lsp/ (sjis.c made in code page 932 on the way): see
# lsp_check.py.  Skipped where nrxt is built without --lsp, unless
# NRXT_NEED_LSP=1 (run-tests sets it, having installed what it needs).
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-lsp-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
if "$bin" --lang=en --lsp < /dev/null 2>&1 | grep -q -- "--lsp is not available"; then
  [ "${NRXT_NEED_LSP:-0}" = 1 ] && { echo "FAIL: nrxt is built without --lsp"; exit 1; }
  echo "skipped: nrxt is built without --lsp"
  exit 0
fi
cp -r "$here/lsp/ws" "$tmp/ws"
cp -r "$here/lsp/listed" "$tmp/listed"
iconv -f UTF-8 -t CP932 "$tmp/ws/sjis.c.utf8" > "$tmp/ws/sjis.c" && rm "$tmp/ws/sjis.c.utf8"
# Each run of the server makes its index with this configuration only.
export XDG_CONFIG_HOME=$tmp/config
# The run that makes the server's index writes no report, and its
# database in parts, the byte of each use and definition in its line
# among them; those of main.c, by hand from its lines.  A run with --db alone keeps its
# tables in one file.
(cd "$tmp/ws" && "$bin" --lsp-index main.c util.c util.h -y -e"$tmp/s.log" --db="$tmp/s.db" > "$tmp/s.out") || { echo "FAIL: --lsp-index"; exit 1; }
[ -s "$tmp/s.out" ] && { echo "FAIL: --lsp-index wrote reports"; exit 1; }
python3 - "$tmp/s.db" <<'PY' || exit 1
import sqlite3, sys
db = sys.argv[1]
c = sqlite3.connect(db)
for part in ("uses", "callers", "callees", "repeats", "names_by_name", "names_by_file"):
    c.execute(f"ATTACH DATABASE '{db}-{part}' AS {part}_part")
    tables = [r[0] for r in c.execute("SELECT name FROM main.sqlite_master WHERE type = 'table'")]
    assert part not in tables, (part, tables)
got = c.execute("SELECT n.name, u.line, u.col FROM uses u JOIN names n ON n.id = u.child_id JOIN files f ON f.id = u.file_id "
                "WHERE f.path = 'main.c' ORDER BY u.place").fetchall()
want = [("total", 7, 4), ("add", 7, 12), ("show", 8, 4), ("total", 8, 9), ("add", 9, 11), ("total", 9, 15), ("TWICE", 9, 22)]
if got != want:
    sys.exit(f"FAIL: the columns of the uses: {got}")
# The names main.c defines, each with the byte of its name in its line.
got = c.execute("SELECT n.name, n.line, n.col FROM names n JOIN files f ON f.id = n.file_id "
                "WHERE f.path = 'main.c' ORDER BY n.line").fetchall()
if got != [("total", 3, 4), ("main", 5, 4)]:
    sys.exit(f"FAIL: the columns of the definitions: {got}")
PY
(cd "$tmp/ws" && "$bin" main.c util.c util.h -y --db="$tmp/d.db" > /dev/null) || exit 1
if ls "$tmp"/d.db-* > /dev/null 2>&1; then
  echo "FAIL: --db wrote parts"
  exit 1
fi
rm -f "$tmp"/s.db* "$tmp"/d.db "$tmp"/s.out "$tmp"/s.log
TMPDIR=$tmp python3 "$here/lsp_check.py" "$bin" "$tmp/ws" "$tmp/listed" || exit 1
# The server's temporary files are gone with it.
if ls -d "$tmp"/nrxt-lsp.* > /dev/null 2>&1; then
  echo "FAIL: the server left $(ls -d "$tmp"/nrxt-lsp.*)"
  exit 1
fi
