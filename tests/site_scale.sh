#!/bin/bash
# The site of a program of 100,000 files (--html), generated here: file N
# is dK/fN.c (K = N / 1000), defining vN and fN, which uses vN and calls
# another; no file of the site over 2 MB, no folder of it over 512
# entries (256 pages and their data), main.js small whatever the count of
# files; in headless Chromium, the file list pages and a view names its
# file (tests/browser/site_files.js).
#
#   site_scale.sh NRXT SOURCE_ROOT
# The browser part is skipped without node or chromium, unless
# NRXT_NEED_BROWSER is set.
set -u
nrxt=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$2" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-scale.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp "$nrxt" "$tmp/nrxt"
: > "$tmp/nrxt.cfg"
export XDG_CONFIG_HOME=$tmp/config LC_ALL=C
fail=0
bad() { echo "scale: $*"; fail=1; }
n=100000

cd "$tmp"
mkdir $(seq -f 'd%g' 0 $(( (n - 1) / 1000 )))
awk -v n=$n 'BEGIN {
  for (i = 0; i < n; i++) {
    f = "d" int(i / 1000) "/f" i ".c"
    printf "int v%d;\nint f%d(void)\n{\n    return v%d + f%d();\n}\n", i, i, i, (i * 7 + 1) % n > f
    close(f)
  }
  print "int main(void) { return f0(); }" > "d0/main.c"
}'
(for k in $(seq 0 $(( (n - 1) / 1000 ))); do seq -f "d$k/f%.0f.c" $(( k * 1000 )) $(( k * 1000 + 999 )); done
 echo d0/main.c) > list.nrx
./nrxt -Y --lang=en --max-depth=100000 --html=site @list.nrx > run.out 2>&1 || { bad "the run failed: $(tail -1 run.out)"; exit 1; }
[ "$(find site/src -name '*.html' | wc -l)" = $(( n + 1 )) ] || bad "not every file has its page"
big=$(find site -type f -size +2M | head -1)
[ -z "$big" ] || bad "$big is over 2 MB"
crowded=$(find site -type d | while read -r d; do c=$(ls -A "$d" | wc -l); [ "$c" -gt 512 ] && echo "$d ($c)"; done | head -1)
[ -z "$crowded" ] || bad "the folder $crowded holds over 512 entries"
[ "$(stat -c %s site/data/main.js)" -lt 65536 ] || bad "main.js is $(stat -c %s site/data/main.js) bytes"
largest=$(find site -type f -printf '%s %p\n' | sort -n | tail -1)
echo "largest file: $largest"

command -v node > /dev/null && command -v "${CHROMIUM:-chromium}" > /dev/null || {
  [ -n "${NRXT_NEED_BROWSER:-}" ] && bad "node or chromium is missing" || echo "skipped: the browser checks need node and chromium"
  exit $fail
}
node "$root/tests/browser/site_files.js" "$tmp/site" $n || bad "the browser checks failed"
exit $fail
