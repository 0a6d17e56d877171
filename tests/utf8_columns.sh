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
# run_case.sh calls it for the files a case names in its file "columns".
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

sep=:
if [ "${1:-}" = -s ]; then sep=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [-s C] FILE..." >&2; exit 2; }
fail=0
for f in "$@"; do check_file "$f" "$sep" || fail=1; done
exit $fail
