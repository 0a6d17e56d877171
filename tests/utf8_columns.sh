#!/bin/bash
# Checks that UTF-8 reports line up on the screen, counting display columns,
# not bytes: in each file, the first " : " (the end of the file column) stands
# at the same display column on every line that has one.  A character that
# code page 932 has takes as many columns as it has bytes there (iconv tells);
# any other takes two when it is East Asian wide (the main wide blocks: Hangul
# Jamo, CJK, Hangul, fullwidth forms, emoji, the supplementary ideographs),
# else one.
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
    function cp932bytes(ch,   cmd, n) {
      if (ch in known) return known[ch]
      cmd = "printf \"%s\" \"" ch "\" | iconv -f UTF-8 -t CP932 2>/dev/null | wc -c"
      n = 0; cmd | getline n; close(cmd)
      return known[ch] = n + 0
    }
    function wide(cp) {
      return (cp >= 4352 && cp <= 4447) || (cp >= 11904 && cp <= 42191) || (cp >= 44032 && cp <= 55203) \
          || (cp >= 63744 && cp <= 64255) || (cp >= 65040 && cp <= 65049) || (cp >= 65072 && cp <= 65131) \
          || (cp >= 65281 && cp <= 65376) || (cp >= 65504 && cp <= 65510) || (cp >= 127744 && cp <= 128591) \
          || (cp >= 129280 && cp <= 129535) || (cp >= 131072 && cp <= 262141)
    }
    function width(s,   i, n, b, len, cp, k, ch, w, c) {
      n = length(s); w = 0
      for (i = 1; i <= n; i++) {
        b = ord[substr(s, i, 1)]
        len = b < 192 ? 1 : b < 224 ? 2 : b < 240 ? 3 : 4
        if (len == 1) { w += 1; continue }                 # ASCII, stray byte
        cp = len == 2 ? b - 192 : len == 3 ? b - 224 : b - 240
        for (k = 1; k < len; k++) cp = cp * 64 + ord[substr(s, i + k, 1)] - 128
        ch = substr(s, i, len)
        c = cp932bytes(ch)
        w += c > 0 ? c : wide(cp) ? 2 : 1
        i += len - 1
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
