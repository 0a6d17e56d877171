#!/bin/bash
# The site of --html: how it is written and replaced, and what it shows in
# headless Chromium, on the bundled example and on a generated program:
#  - the same site with one thread and with eight (but for the stamps of
#    their runs); no file over 2 MB;
#  - an earlier site is replaced whole, a folder that is no site is never
#    touched, a run that fails keeps the old site, the site's folder may
#    hold none of the run's files;
#  - in the browser (tests/browser/site_check.js): the index opens without
#    an error, an address whose % starts no escape names what was typed,
#    the call tree unfolded whole is T01, a name typed in the
#    search box is listed, its view has T02's parents and children, a
#    picture and its use sites, its source link lands on its line;
#  - with --real, the calls through a pointer that T02 marks are marked in
#    the views, dashed in the pictures, told in the legend and marked in
#    the path finder's chains;
#  - a source changed while the run reads it (between the passes, or
#    before the site reads it again) ends the run, the old site kept;
#  - every data file carries its run's stamp; a page open while the site
#    is written again says so (tests/browser/site_rewritten.js);
#  - a call tree 3,000 levels deep unfolds within seconds, its lines
#    indented no further than a cap (tests/browser/site_deep.js);
#  - a source of a million lines opens at a line within seconds, and a
#    million use sites come a page at a time (tests/browser/site_long.js).
#
#   site_check.sh NRXT SOURCE_ROOT ARTEFACT_DIR
# Without node or chromium the browser part is skipped, unless
# NRXT_NEED_BROWSER is set (run-tests sets it, having installed them).
set -u
nrxt=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$2" && pwd)
artefacts=$3
mkdir -p "$artefacts"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-site.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp "$nrxt" "$tmp/nrxt"
: > "$tmp/nrxt.cfg"
export XDG_CONFIG_HOME=$tmp/config LC_ALL=C
fail=0
bad() { echo "site: $*"; fail=1; }

mkdir "$tmp/hello" "$tmp/gen"
cp "$root"/examples/hello/*.[ch] "$root"/examples/hello/hello.nrx "$tmp/hello/"
# A program of 3,000 functions in 60 files, with variables and macros: its
# data take several files of each kind.
(cd "$tmp/gen" && awk 'BEGIN {
  n = 3000
  for (i = 0; i < n; i++) {
    file = "p" int(i / 50) ".c"
    if (i % 5 == 0) printf "int v%d;\n", i >> file
    if (i % 7 == 0) printf "#define M%d(x) ((x) + v%d)\n", i, int(i / 5) * 5 >> file
    # A tree twelve levels deep: two children each, and the leaves use
    # their parents and grandparents, which the tree shows as references.
    a = 2 * i + 1 < n ? 2 * i + 1 : int((i - 1) / 2)
    b = 2 * i + 2 < n ? 2 * i + 2 : int((int((i - 1) / 2) - 1) / 2)
    printf "int f%d(void)\n{\n    return f%d() +\n        f%d() + M%d(v%d);\n}\n", i, a, b, int(i / 7) * 7, int((i * 3 % n) / 5) * 5 >> file
  }
  printf "int main(void) { return f0() + f1() + __proto__(); }\n" >> "p0.c"
  # A C name that a script object would take for its prototype.
  printf "int __proto__(void)\n{\n    return f7();\n}\n" >> "p60.c"
}')
gen_files=$(cd "$tmp/gen" && ls p*.c | sort -V | tr '\n' ' ')

# site DIR OUT ARGS...: the site OUT of a run in DIR, with its reports in
# English beside it.
site() {
  local dir=$1 out=$2; shift 2
  (cd "$dir" && "$tmp/nrxt" -Y --lang=en -Oreport --html="$out" "$@" > run.out 2>&1)
}

# A site's stamp, the run's in every data file; restamp DIR STAMP gives
# every data file of DIR that stamp.
stamp() { sed -n '1s/^nrxt\.put("main","\([0-9a-f]*\)",.*/\1/p' "$1/data/main.js"; }
restamp() { find "$1" -name '*.js' -exec sed -i "1s/^\(nrxt\.put(\"[^\"]*\",\)\"$(stamp "$1")\"/\1\"$2\"/" {} +; }

site "$tmp/hello" site @hello || bad "hello: the run failed: $(tail -1 "$tmp/hello/run.out")"
site "$tmp/gen" site --jobs=1 --max-depth=100000 $gen_files || bad "gen: the run failed: $(tail -1 "$tmp/gen/run.out")"
(cd "$tmp/gen" && "$tmp/nrxt" -Y --lang=en --jobs=8 --max-depth=100000 -Oreport8 --html=site8 $gen_files > /dev/null 2>&1)
# Alike but for the stamps of their runs.
stamp8=$(stamp "$tmp/gen/site8")
restamp "$tmp/gen/site8" "$(stamp "$tmp/gen/site")"
diff -r "$tmp/gen/site" "$tmp/gen/site8" > /dev/null || bad "gen: the site with 8 threads differs from the site with one"
for dir in "$tmp/hello/site" "$tmp/gen/site"; do
  [ -f "$dir/index.html" ] && [ -f "$dir/data/main.js" ] || bad "$dir: no index"
  big=$(find "$dir" -type f -size +2M | head -1)
  [ -z "$big" ] || bad "$dir: $big is over 2 MB"
done
[ "$(find "$tmp/gen/site/data/v" -name '*.js' | wc -l)" -gt 1 ] || bad "gen: the views are not cut into several files"
[ "$(find "$tmp/gen/site/data/n" -name '*.js' | wc -l)" -gt 1 ] || bad "gen: the names are not cut into several files"

# Replacing: an old site goes whole; what is no site stays as it is.
cd "$tmp/hello"
: > site/data/stale.js
site "$tmp/hello" site @hello || bad "a site written over an old one failed"
[ -e site/data/stale.js ] && bad "a file of the old site stayed"
ls -A | grep -q 'nrxt-tmp\|nrxt-old\|nrxt-lock' && bad "the run left $(ls -A | grep 'nrxt-')"
mkdir mine && echo keep > mine/notes.txt
site "$tmp/hello" mine @hello
[ $? = 1 ] || bad "a folder that is no site: status not 1"
grep -q "mine is no site written by nrxt" run.out || bad "a folder that is no site: no message ($(tail -1 run.out))"
[ "$(ls -A mine)" = notes.txt ] || bad "a folder that is no site was changed"
# A marker is trusted only in the user's own folder, and only the user's.
if [ "$(id -u)" = 0 ]; then
  for how in marker folder; do
    mkdir "planted-$how" && echo keep > "planted-$how/notes.txt" && : > "planted-$how/.nrxt-site"
    [ $how = marker ] && chown nobody "planted-$how/.nrxt-site" || chown -R nobody "planted-$how"
    site "$tmp/hello" "planted-$how" @hello
    [ $? = 1 ] && grep -q "planted-$how is no site written by nrxt" run.out || bad "a $how of another user was trusted"
    [ "$(ls -A "planted-$how" | tr '\n' ' ')" = ".nrxt-site notes.txt " ] || bad "a folder with a $how of another user was changed"
  done
else
  echo "skipped: a marker of another user needs root to be made"
fi
mkdir empty
site "$tmp/hello" empty @hello || bad "an empty folder did not take the site"
[ -f empty/index.html ] || bad "an empty folder has no site"
# A run that fails keeps the old site, and removes what it had made.
md5sum site/data/main.js > old.sum
site "$tmp/hello" site @hello missing.c
[ $? = 2 ] || bad "a run with a missing input did not end with status 2"
md5sum -c --quiet old.sum || bad "a failed run changed the site"
(cd "$tmp/hello" && "$tmp/nrxt" -Y --lang=en --max-depth=2 -Oreport --html=site @hello > run.out 2>&1)
[ $? = 1 ] || bad "a tree too deep did not end with status 1"
md5sum -c --quiet old.sum || bad "a tree too deep changed the site"
ls -A | grep -q 'nrxt-tmp\|nrxt-old' && bad "a failed run left $(ls -A | grep 'nrxt-')"
# The site replaces its folder: no file of the run may lie inside it.
cp main.c site/
site "$tmp/hello" site site/main.c greet.c words.c
[ $? = 1 ] || bad "an input inside the site: status not 1"
grep -q "the site folder site holds site/main.c" run.out || bad "an input inside the site: no message ($(tail -1 run.out))"
[ -f site/main.c ] || bad "an input inside the site was removed"
rm site/main.c
site "$tmp/hello" site -Osite/report @hello
[ $? = 1 ] || bad "a report inside the site: status not 1"

# Every data file has the stamp of main.js, and the next run's differs.
stamp1=$(stamp "$tmp/gen/site")
[ -n "$stamp1" ] || bad "gen: main.js has no stamp"
unstamped=$(cd "$tmp/gen/site" && find data src -name '*.js' -exec grep -L "^nrxt\.put(\"[^\"]*\",\"$stamp1\"," {} + | head -1)
[ -z "$unstamped" ] || bad "gen: $unstamped has not the stamp of main.js"
[ -n "$stamp8" ] && [ "$stamp8" != "$stamp1" ] || bad "gen: two runs have the same stamp ($stamp1)"

# A source changed while the run reads it ends the run with status 1,
# naming it, the old site kept.  The change comes, with one thread, at a
# moment the test holds the run at:
#  - between the passes: the run reads the FIFO after p0.c to its end
#    only once p0.c has grown;
#  - between the passes and the site's own reading: the call tree goes to
#    a pipe the test drains only then, and the site reads the sources
#    after the tree.
mkdir "$tmp/changed" && cd "$tmp/changed"
cp "$tmp"/gen/p*.c .
site "$tmp/changed" site --jobs=1 p0.c || bad "changed: the first run failed"
md5sum site/data/main.js > old.sum
changed() {
  [ "$(cat status)" = 1 ] || bad "changed $1: status $(cat status), not 1"
  grep -q "the file p0.c changed while nrxt read it: run again" run.out || bad "changed $1: no message ($(tail -1 run.out))"
  md5sum -c --quiet old.sum || bad "changed $1: the old site was not kept"
  ls -A | grep -q 'nrxt-tmp' && bad "changed $1: the run left $(ls -A | grep 'nrxt-tmp')"
}
mkfifo fifo.c
("$tmp/nrxt" -Y --lang=en --jobs=1 -Oreport --html=site p0.c fifo.c > run.out 2>&1; echo $? > status) &
timeout 20 sh -c 'exec 3> fifo.c; echo "/* more */" >> p0.c; echo "int late(void);" >&3' || bad "changed: the run never read fifo.c"
wait
changed "between the passes"
mkfifo tree.out
("$tmp/nrxt" -Y --lang=en --jobs=1 --max-depth=100000 --html=site $gen_files > tree.out 2>&1; echo $? > status) &
exec 3< tree.out
while read -r line <&3; do [ "$line" = "Call tree" ] && break; done
echo "/* more */" >> p0.c
cat <&3 > run.out
exec 3<&-
wait
changed "after the passes"
cd "$tmp"

# In the browser; first the driver itself.
browser=1
command -v node > /dev/null && command -v "${CHROMIUM:-chromium}" > /dev/null || browser=0
if [ $browser = 0 ]; then
  if [ -n "${NRXT_NEED_BROWSER:-}" ]; then
    bad "node or chromium is missing"
  else
    echo "skipped: the browser checks need node and chromium (./run-tests installs them)"
  fi
  exit $fail
fi
node "$root/tests/browser/cdp_selftest.js" > "$tmp/driver.out" 2>&1 || bad "the browser driver fails its own checks: $(grep -v '^ok' "$tmp/driver.out" | head -3)"
site "$tmp/hello" site @hello || bad "hello: the run failed"
node "$root/tests/browser/site_check.js" "$tmp/hello/site" "$tmp/hello/report" "$artefacts/site-hello.png" \
  greet verbose IS_GAP 'main->greeted' 'IS_GAP->main' || bad "hello: the browser checks failed"
node "$root/tests/browser/site_check.js" "$tmp/gen/site" "$tmp/gen/report" "$artefacts/site-gen.png" \
  f0 v15 M14 f2999 __proto__ 'main->f2999' 'f1->v15' 'f2999->f0' 'f7->f3' || bad "gen: the browser checks failed"
# The chains of the path finder where there are more than five, of three
# lengths (the fixture of the case path_chains).
mkdir -p "$tmp/paths" && cp "$root/tests/cases/path_chains/in/a.c" "$tmp/paths/"
site "$tmp/paths" site a.c || bad "paths: the run failed: $(tail -1 "$tmp/paths/run.out")"
node "$root/tests/browser/site_check.js" "$tmp/paths/site" "$tmp/paths/report" "$artefacts/site-paths.png" \
  'main->v' 'loop->leaf' 'mid2->v' || bad "paths: the browser checks failed"
# With --real a use site that only names its name (a callback) is marked.
mkdir -p "$tmp/real" && cp "$root/tests/real/callers_named/c.c" "$tmp/real/"
site "$tmp/real" site --real c.c || bad "real: the run failed: $(tail -1 "$tmp/real/run.out")"
node "$root/tests/browser/site_check.js" "$tmp/real/site" "$tmp/real/report" "$artefacts/site-real.png" \
  on_open=c.c:4,c.c:8=setup reg== || bad "real: the browser checks failed"
# With --real a call through a pointer is marked in the views, dashed in
# the pictures and in the legend, and a chain of the path finder that
# takes one marks it (the fixture of tests/real/ptr_table).
mkdir -p "$tmp/ptr" && cp "$root/tests/real/ptr_table/a.c" "$tmp/ptr/"
site "$tmp/ptr" site --real a.c || bad "ptr: the run failed: $(tail -1 "$tmp/ptr/run.out")"
node "$root/tests/browser/site_check.js" "$tmp/ptr/site" "$tmp/ptr/report" "$artefacts/site-ptr.png" \
  net_open file_read timer_start 'main->net_open' 'main->disk_read' 'file_close->net_release' || bad "ptr: the browser checks failed"
# A page open while its site is written again, by another program: asked
# for a name, it says so.
mkdir -p "$tmp/other" && echo 'int other(void) { return 0; }' > "$tmp/other/other.c"
node "$root/tests/browser/site_rewritten.js" "$tmp/hello/site" greet other "$tmp/nrxt" -Y --lang=en \
  -O"$tmp/other/report" --html="$tmp/hello/site" "$tmp/other/other.c" || bad "rewritten: the browser checks failed"

# A call tree 3,000 levels deep: unfolded line by line within seconds,
# indented no further than a cap (tests/browser/site_deep.js).
mkdir -p "$tmp/deep"
(cd "$tmp/deep" && awk 'BEGIN {
  n = 3000
  printf "int main(void) { return f1(); }\n" > "d0.c"
  for (i = 1; i < n; i++) printf "int f%d(void) { return f%d(); }\n", i, i + 1 > ("d" int(i / 100) ".c")
  printf "int f%d(void) { return 0; }\n", n > ("d" int(n / 100) ".c")
}')
site "$tmp/deep" site --max-depth=100000 $(cd "$tmp/deep" && ls d*.c | sort -V) || bad "deep: the run failed: $(tail -1 "$tmp/deep/run.out")"
node "$root/tests/browser/site_deep.js" "$tmp/deep/site" 3000 || bad "deep: the browser checks failed"

# A source of a million lines, shaped as site_long.js expects: its page
# opened at a line shows that line within seconds, and the million use
# sites of v come a page at a time.
mkdir -p "$tmp/long"
awk 'BEGIN {
  print "int v;"; print "int main(void)"; print "{"
  for (i = 4; i < 999999; i++)
    print i == 100000 ? "    /* v++; the lines to 123460 are a comment" : i == 123460 ? "    v++; */" : "    v++;"
  print "    return v;"; print "}"
}' > "$tmp/long/long.c"
site "$tmp/long" site long.c || bad "long: the run failed: $(tail -1 "$tmp/long/run.out")"
node "$root/tests/browser/site_long.js" "$tmp/long/site" || bad "long: the browser checks failed"
exit $fail
