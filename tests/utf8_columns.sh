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
#   utf8_columns.sh --mended NRXT    runs NRXT --utf8 on names and texts
#                                    that are not valid UTF-8 (check_mended)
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

# check_mended NRXT: with --utf8, each byte that is not part of valid
# UTF-8 (in a file name, a group title, a name and a comment of a list
# file) is written as U+FFFD in every output: the messages and reports,
# whose columns count it as one, the database, the site, where the name's
# view lies in the file its mended name hashes to, and the graph.
check_mended() {
  local tmp fail=0 r=$'\xef\xbf\xbd'
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-mended.XXXXXX")
  trap "rm -rf '$tmp'" EXIT
  cp "$1" "$tmp/nrxt" && : > "$tmp/nrxt.cfg" && cd "$tmp" || return 1
  export XDG_CONFIG_HOME=$tmp/config LC_ALL=C
  bad() { echo "mended: $*"; fail=1; }
  local long=$'a_long\xfffile_name.c' shown="a_long${r}file_name.c"
  printf 'int main(void) { helper(); return ghost(); }\n' > m.c
  printf 'int helper(void) { return 0; }\n' > "$long"
  # Enough names that the views fill more than one file.
  awk 'BEGIN { for (i = 0; i < 4000; i++) printf "int f%d(void) { return 0; }\n", i }' > many.c
  printf '@file\nm.c\n%s\nmany.c\n@group t\351tle\nmain\n@comment\nghost c\300m\nn\355\240\200me text\n' \
    "$long" > list.nrx
  local db=(--db=r.db)
  command -v sqlite3 > /dev/null || { echo "mended: the sqlite3 shell is not installed: no database"; db=(); }
  ./nrxt --utf8 --lang=en -Or "${db[@]}" --html=site --dot=r.dot @list.nrx > msgs 2>&1 || bad "the run failed"
  # The configuration file of a folder whose name is not UTF-8.
  XDG_CONFIG_HOME=$tmp/$'c\xff' ./nrxt --utf8 --lang=en --help > help

  local f want
  for f in msgs help r.T0[1-4] r.dot $(find site -type f); do
    iconv -f UTF-8 -t UTF-8 "$f" > /dev/null 2>&1 || bad "$f is not valid UTF-8"
  done
  # The file column is as wide as the long name's 18 columns.
  while IFS= read -r want; do
    grep -qxF -- "${want#* }" "${want%% *}" || bad "${want%% *} lacks the line: ${want#* }"
  done <<LINES
msgs --- $shown: registration pass
r.T01 Group   1	t${r}tle
r.T01                m.c     1 :  1.0000 F main
r.T01 $shown     1 :  1.0001 |--F helper x
r.T01                        0 :         |--C ghost x	 // c${r}m
r.T02 $shown     1 :   own xchild x  F helper
r.T04 ;file $shown
LINES
  for f in r.T0[1-4]; do check_file "$f" : > /dev/null || bad "$f: the columns do not line up"; done
  grep -qxF "configuration: $tmp/c$r/nrxt/nrxt.cfg (none)" help || bad "--help: no mended configuration path"

  if [ ${#db[@]} -gt 0 ] && command -v python3 > /dev/null; then
    python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for (t,) in db.execute("SELECT name FROM sqlite_master WHERE type = '"'table'"'").fetchall():
    db.execute("SELECT * FROM " + t).fetchall()' r.db 2> /dev/null || bad "python3 cannot read the database"
  elif [ ${#db[@]} -gt 0 ]; then
    echo "mended: python3 is not installed: its reading of the database is skipped"
  fi
  if [ ${#db[@]} -gt 0 ]; then
    [ "$(sqlite3 r.db 'PRAGMA integrity_check')" = ok ] || bad "db: the integrity check fails"
    [ "$(sqlite3 r.db 'SELECT path FROM files WHERE id = 2')" = "$shown" ] || bad "db: the file name"
    [ "$(sqlite3 r.db 'SELECT title FROM groups')" = "t${r}tle" ] || bad "db: the group title"
    [ "$(sqlite3 r.db "SELECT name, comment FROM names WHERE kind = 'comment' ORDER BY name")" = \
      "ghost|c${r}m"$'\n'"n${r}${r}${r}me|text" ] || bad "db: the names and comments of @comment"
  fi

  # A name's view is in data/v/J/K.js, K the FNV-1a hash of its UTF-8 bytes
  # modulo the count of view files and J = K / 256; main's shows the hash is computed right.
  fnv() {
    local h=2166136261 b
    for b in $(printf '%s' "$1" | od -An -v -tu1); do h=$(( ((h ^ b) * 16777619) & 0xFFFFFFFF )); done
    echo "$h"
  }
  local views entry name k
  views=$(grep -o 'views:[0-9]*' site/data/main.js | cut -d: -f2)
  [ "${views:-0}" -gt 1 ] || { bad "site: ${views:-no} view files, the hash goes unchecked"; views=1; }
  for entry in main,1 "n${r}${r}${r}me,5"; do
    name=${entry%,*}
    grep -qF "[\"$name\",${entry#*,}]" site/data/n/*/*.js || bad "site: $name is not in the name index"
    k=$(( $(fnv "$name") % views ))
    grep -qF "[\"$name\",{" "site/data/v/$(( k / 256 ))/$k.js" ||
      bad "site: the view of $name is not where its name hashes to"
  done
  grep -qF "[[\"m.c\",[" site/data/f/0/0.js && grep -qF "]],[\"$shown\",[" site/data/f/0/0.js || bad "site: the file name"
  grep -qF "title:\"t${r}tle\"" site/data/main.js || bad "site: the group title"
  grep -qF "\\n$shown:1\\n" r.dot || bad "dot: the file name"
  grep -qF "label=\"Group 1 t${r}tle\"" r.dot || bad "dot: the group title"
  return $fail
}

if [ "${1:-}" = --mended ]; then
  check_mended "$2"
  exit
fi

sep=:
if [ "${1:-}" = -s ]; then sep=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [-s C] FILE..." >&2; exit 2; }
fail=0
for f in "$@"; do check_file "$f" "$sep" || fail=1; done
exit $fail
