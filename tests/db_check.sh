#!/bin/bash
# The database of --db against the reports and the sources: on the bundled
# example, a fixture with a diamond, a cycle and a chain, and a generated
# program of 300 functions,
#  - every name of T02 is in the database with its number, and its parents
#    and children there are those of T02;
#  - the line of every use site holds the name used;
#  - the README's queries run as printed;
#  - PRAGMA integrity_check says ok (also with --real, its called columns);
#  - stale journals beside the old database are removed as it is replaced;
#  - only a file that nrxt wrote is replaced;
#  - a run that fails, or ends with the depth error, leaves the old
#    database as it was, and a database that cannot be written ends the
#    run as a report would.
#
#   db_check.sh NRXT SOURCE_ROOT
set -u
nrxt=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$2" && pwd)
command -v sqlite3 > /dev/null || { echo "skipped: the sqlite3 shell is not installed"; exit 0; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-db.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp "$nrxt" "$tmp/nrxt"
: > "$tmp/nrxt.cfg"
export XDG_CONFIG_HOME=$tmp/config LC_ALL=C
fail=0
bad() { echo "db: $*"; fail=1; }
plain() { iconv -f CP932 -t UTF-8 "$1" | sed 's/\t \/\/ .*$//'; }

# From T02: "name number" for each entry, and "p|c name other" for each of
# its parent and child lines.
t02() {
  plain "$1" | awk '
    /^$/ { head = ""; next }
    / : / {
      if (head == "") {
        head = $NF
        c = index($0, " : "); split(substr($0, c + 3), w, " ")
        print "n", head, (w[1] ~ /^[0-9]+\.[0-9?]+$/ ? w[1] : "NULL")
        next
      }
      if ($0 ~ /母親|父親/) print "p", head, $NF
      else if ($0 ~ /娘|子/) print "c", head, $NF
    }' | sort -u
}
# The same from the database, for the names that T02 lists.
fromdb() {
  sqlite3 -separator ' ' "$1" "
    SELECT 'n', name, coalesce(number, 'NULL') FROM names WHERE kind IN ('function', 'prototype', 'variable', 'macro');
    SELECT 'p', c.name, p.name FROM links JOIN names p ON p.id = parent_id JOIN names c ON c.id = child_id WHERE c.kind IN ('function', 'prototype', 'variable', 'macro');
    SELECT 'c', p.name, c.name FROM links JOIN names p ON p.id = parent_id JOIN names c ON c.id = child_id WHERE p.kind IN ('function', 'prototype', 'variable', 'macro');" | sort -u
}

# check DIR ARGS...: runs nrxt with --db in DIR and compares.
check() {
  local dir=$1; shift
  (cd "$dir" && "$tmp/nrxt" -Y -Oreport --db=index.db "$@" > /dev/null 2>&1) || { bad "$dir: the run failed"; return; }
  t02 "$dir/report.T02" > "$dir/want"
  fromdb "$dir/index.db" > "$dir/got"
  cmp -s "$dir/want" "$dir/got" || bad "$dir: the database is not T02: $(diff "$dir/want" "$dir/got" | head -3 | tr '\n' ' ')"
  # Each use site's line holds the name used.
  sqlite3 -separator ' ' "$dir/index.db" "SELECT f.path, u.line, c.name FROM uses u JOIN files f ON f.id = u.file_id JOIN names c ON c.id = u.child_id" |
    (cd "$dir" && while read -r path line name; do
      sed -n "${line}p" "$path" | grep -qw -- "$name" || echo "$path:$line does not hold $name"
    done) > "$dir/sites"
  [ -s "$dir/sites" ] && bad "$dir: $(head -1 "$dir/sites")"
  [ "$(sqlite3 "$dir/index.db" 'SELECT count(*) FROM uses')" -gt 0 ] || bad "$dir: no use site"
  # The check users make of their files passes, with the SQLite installed.
  local ok
  ok=$(sqlite3 "$dir/index.db" 'PRAGMA integrity_check' | head -3 | tr '\n' ' ')
  [ "$ok" = "ok " ] || bad "$dir: integrity_check says $ok"
}

mkdir "$tmp/hello" "$tmp/fixture" "$tmp/gen"
cp "$root"/examples/hello/*.[ch] "$root"/examples/hello/hello.nrx "$tmp/hello/"
check "$tmp/hello" @hello
cp "$root"/tests/cases/callers_tree/in/*.c "$tmp/fixture/"
check "$tmp/fixture" a.c b.c
mkdir "$tmp/real"
cp "$root"/tests/cases/callers_tree/in/*.c "$tmp/real/"
check "$tmp/real" --real a.c b.c
(cd "$tmp/gen" && awk 'BEGIN {
  n = 300
  for (i = 0; i < n; i++) {
    file = "p" int(i / 25) ".c"
    if (i % 5 == 0) printf "int v%d;\n", i >> file
    printf "int f%d(void)\n{\n    return f%d() +\n        f%d() + f%d() + v%d;\n}\n", i, (i * 7 + 1) % n, (i * 13 + 5) % n, (i + 1) % n, int((i * 3 % n) / 5) * 5 >> file
  }
  printf "int main(void) { return f0(); }\n" >> "p0.c"
}')
check "$tmp/gen" --max-depth=100000 $(cd "$tmp/gen" && ls p*.c | sort -V)

# The README's queries, as printed, on the example.
cd "$tmp/hello"
"$tmp/nrxt" -Y --db=hello.db @hello > /dev/null
awk '/^## Querying the index/ { on = 1; next } /^## / { on = 0 } on && /^sqlite3 / { print }' "$root/README.md" > queries
[ -s queries ] || bad "no query found in the README"
while read -r query; do
  out=$(eval "$query" 2>&1)
  [ $? = 0 ] && [ -n "$out" ] && ! grep -q "^Error\|^Parse error" <<< "$out" || bad "README query fails: $query"
done < queries

# A run that fails leaves the old database; one that cannot write it ends
# as for a report that cannot be written.
md5sum hello.db > old.sum
"$tmp/nrxt" -Y --db=hello.db @hello missing.c > /dev/null 2>&1
[ $? = 2 ] || bad "a run with a missing input did not end with status 2"
md5sum -c --quiet old.sum || bad "a failed run changed the database"
ls -A | grep -q nrxt- && bad "a failed run left $(ls -A | grep nrxt-)"
# A run replaces the database of the run before.
"$tmp/nrxt" -Y --db=replaced.db @hello > /dev/null 2>&1
cp "$root"/tests/cases/callers_tree/in/a.c other.c
"$tmp/nrxt" -Y --db=replaced.db other.c > /dev/null 2>&1
[ "$(sqlite3 replaced.db "SELECT count(*) FROM names WHERE name IN ('loop_a', 'greet')")" = 1 ] ||
  bad "a run did not replace the database of the run before"
# The journals a crash left beside the old database go with it: a hot
# one would be rolled into the new database at its first open.
cp hello.db journal-of-another.db
sqlite3 journal-of-another.db "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);" > /dev/null
for tail in -journal -wal -shm; do printf 'stale' > "hello.db$tail"; done
"$tmp/nrxt" -Y --db=hello.db @hello > /dev/null 2>&1 || bad "a run beside stale journals failed"
for tail in -journal -wal -shm; do [ -e "hello.db$tail" ] && bad "hello.db$tail stayed beside the new database"; done
[ "$(sqlite3 hello.db 'PRAGMA integrity_check')" = ok ] || bad "the database beside stale journals is not whole"
md5sum hello.db > old.sum
# The depth error installs the reports it wrote, but a database is
# installed whole or not at all: the old one stays.
for ((i = 0; i < 90; i++)); do echo "int f$i(void) { return f$((i + 1))(); }"; done > deep.c
echo "int main(void) { return f0(); }" >> deep.c
"$tmp/nrxt" -Y -Odeep --db=hello.db deep.c > /dev/null 2>&1
[ $? = 1 ] || bad "the depth error did not end with status 1"
md5sum -c --quiet old.sum || bad "the depth error replaced the database"
ls -A | grep -q nrxt- && bad "the depth error left $(ls -A | grep nrxt-)"
# Only a database that nrxt wrote is replaced (its application id, or,
# before nrxt marked its files, its tables), an empty file too; another
# program's database, any other file, a pipe or a device never.
[ "$(sqlite3 hello.db 'PRAGMA application_id')" = 1852995700 ] || bad "the database does not carry nrxt's application id"
cp hello.db unmarked.db && sqlite3 unmarked.db 'PRAGMA application_id = 0'
: > empty.db
"$tmp/nrxt" -Y --db=unmarked.db @hello > /dev/null 2>&1 || bad "a database of an earlier nrxt was not replaced"
"$tmp/nrxt" -Y --db=empty.db @hello > /dev/null 2>&1 || bad "an empty file did not take the database"
sqlite3 theirs.db 'CREATE TABLE t(x); INSERT INTO t VALUES(42);'
printf 'all:\n\tcc -o a a.c\n' > Makefile
mkfifo pipe.db
for other in theirs.db Makefile pipe.db /dev/null; do
  [ -f "$other" ] && md5sum "$other" > other.sum
  timeout 10 "$tmp/nrxt" -Y --db="$other" @hello > other.out 2>&1
  st=$?
  [ $st = 1 ] && grep -q "nrxt の書いたデータベースではありません" <(iconv -f CP932 -t UTF-8 other.out) ||
    bad "--db=$other: not refused (status $st)"
  [ -f "$other" ] && { md5sum -c --quiet other.sum || bad "--db=$other was changed"; }
done
"$tmp/nrxt" -Y --db=nowhere/x.db @hello > nowhere.out 2>&1
[ $? = 2 ] || bad "an unwritable database: status not 2"
grep -q "nowhere/x.db" nowhere.out || bad "an unwritable database: the message does not name it"
exit $fail
