#!/bin/bash
# Checks that UTF-8 reports line up on the screen, counting display columns,
# not bytes: in each file, the first " : " (the end of the file column) stands
# at the same display column on every line that has one.  A character takes
# one column when it is below U+1100 or a half-width katakana (U+FF61 to
# U+FF9F), two columns otherwise.
#
#   utf8_columns.sh [-s C] FILE...   check report files; -s C checks " C "
#                                    instead of " : " (e.g. -s '#' for the
#                                    per-file function list)
#   utf8_columns.sh NRXT CASE_DIR    run the case as run_case.sh does and check
#                                    the files named in CASE_DIR/columns, one
#                                    per line: a file of the working folder or
#                                    "stdout", optionally followed by C
set -u

# check_file FILE C: 0 when aligned and at least one line has " C ".
check_file() {
  LC_ALL=C awk -v sep=" $2 " -v file="$1" '
    BEGIN { for (i = 1; i < 256; i++) ord[sprintf("%c", i)] = i; want = -1 }
    function width(s,   i, n, b, cp, w) {
      n = length(s); w = 0
      for (i = 1; i <= n; i++) {
        b = ord[substr(s, i, 1)]
        if (b < 192) { w += 1; continue }                  # ASCII, stray byte
        if (b < 224) { w += 1; i += 1; continue }          # below U+0800
        if (b < 240) {
          cp = (b - 224) * 4096 + (ord[substr(s, i + 1, 1)] - 128) * 64 \
               + (ord[substr(s, i + 2, 1)] - 128)
          w += (cp < 4352 || (cp >= 65377 && cp <= 65439)) ? 1 : 2
          i += 2; continue
        }
        w += 2; i += 3                                     # four bytes
      }
      return w
    }
    {
      p = index($0, sep)
      if (p == 0) next
      w = width(substr($0, 1, p - 1))
      if (want < 0) { want = w; first = NR }
      else if (w != want) {
        printf "%s:%d: \"%s\" at display column %d, not %d as on line %d\n", \
               file, NR, sep, w, want, first
        bad = 1
      }
    }
    END {
      if (want < 0) { printf "%s: no line holds \"%s\"\n", file, sep; exit 1 }
      exit bad
    }' "$1"
}

if [ $# -eq 2 ] && [ -x "$1" ] && [ -d "$2" ]; then
  bin=$1
  case_dir=$(cd "$2" && pwd)
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-cols.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/bin" "$tmp/work"
  cp "$bin" "$tmp/bin/nrxt"
  if [ -f "$case_dir/nrxt.cfg" ]; then cp "$case_dir/nrxt.cfg" "$tmp/bin/"; else : > "$tmp/bin/nrxt.cfg"; fi
  [ -d "$case_dir/in" ] && cp -R "$case_dir/in/." "$tmp/work/"
  if [ -d "$case_dir/in.sjis" ]; then
    (cd "$case_dir/in.sjis" && find . -type f) | while read -r f; do
      mkdir -p "$(dirname "$tmp/work/$f")"
      iconv -f UTF-8 -t CP932 "$case_dir/in.sjis/$f" > "$tmp/work/$f" || exit 1
    done
  fi
  args=()
  if [ -f "$case_dir/args" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
      line=${line//@BIN@/$tmp/bin}
      line=${line//@WORK@/$tmp/work}
      args+=("$line")
    done < "$case_dir/args"
  fi
  (cd "$tmp/work" && "$tmp/bin/nrxt" "${args[@]}" > "$tmp/stdout" 2> "$tmp/stderr" < /dev/null)
  fail=0
  while read -r f c; do
    [ -n "$f" ] || continue
    if [ "$f" = stdout ]; then path=$tmp/stdout; else path=$tmp/work/$f; fi
    [ -f "$path" ] || { echo "$f: not written"; fail=1; continue; }
    check_file "$path" "${c:-:}" || fail=1
  done < "$case_dir/columns"
  exit $fail
fi

sep=:
if [ "${1:-}" = -s ]; then sep=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [-s C] FILE... | $0 NRXT CASE_DIR" >&2; exit 2; }
fail=0
for f in "$@"; do check_file "$f" "$sep" || fail=1; done
exit $fail
