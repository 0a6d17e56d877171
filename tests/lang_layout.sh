#!/bin/bash
# Runs every end-to-end case once more with --lang=en (set in the per-user
# configuration, so that the arguments stay as they are) and checks that its
# outputs keep their layout: the same exit status, the same files, the same
# number of lines in each, and on each line the " : " and "|--" marks at the
# same display columns as in the Japanese output.
#
#   lang_layout.sh NRXT CASES_DIR
set -u
bin=$1
fail=0
# bytes FILE UTF8: the file in code page 932 bytes, where a column is a
# byte and a double-byte character two.
bytes() {
  if [ "$2" = 1 ]; then iconv -c -f UTF-8 -t CP932 "$1"; else cat "$1"; fi
}
# same_layout JA EN: the same number of lines; on each, " : " and "|--" at
# the same columns; and the name after each line's kind mark at the same
# column in the English line.  Prints what differs.
same_layout() {
  LC_ALL=C awk '
    function marks(line,   i, s) {
      s = ""
      for (i = 1; i <= length(line); i++)
        if (substr(line, i, 3) == " : " || substr(line, i, 3) == "|--") s = s " " i
      return s
    }
    BEGIN {
      for (i = 1; i < 256; i++) ord[sprintf("%c", i)] = i
      kind[204]; kind[215]; kind[205]; kind[207]; kind[186]   # the marks of the kinds, in code page 932
    }
    FNR == NR { ja[FNR] = $0; n = FNR; next }
    {
      m = FNR
      if (marks(ja[FNR]) != marks($0)) { printf "line %d: marks at%s, not%s\n", FNR, marks($0), marks(ja[FNR]); bad = 1; next }
      # The name after a kind mark (a half-width katakana of the marks,
      # then a blank), stepping over double-byte characters.
      line = ja[FNR]; last = ""
      for (i = 1; i <= length(line); i++) {
        c = ord[substr(line, i, 1)]
        if ((c >= 129 && c <= 159) || (c >= 224 && c <= 252)) { i++; continue }
        if (!(c in kind) || substr(line, i + 1, 1) != " ") continue
        col = i + 2
        last = substr(line, col)
        sub(/[^A-Za-z0-9_].*/, "", last)
        break
      }
      if (last == "") next
      if (substr($0, col, length(last)) != last) { printf "line %d: \"%s\" not at column %d\n", FNR, last, col; bad = 1 }
    }
    END {
      if (m != n) { printf "%d lines, not %d\n", m, n; bad = 1 }
      exit bad
    }' <(bytes "$1" $3) <(bytes "$2" $3)
}
for case_dir in "$2"/*/; do
  case_dir=$(cd "$case_dir" && pwd)
  name=$(basename "$case_dir")
  [ -d "$case_dir/expected" ] || continue
  # Closed or full standard streams show nothing to compare.
  [ -f "$case_dir/stdin-closed" ] || [ -f "$case_dir/stdout-closed" ] || [ -f "$case_dir/stdout-full" ] && continue
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-layout.XXXXXX")
  source "$(dirname "$0")/case_setup.sh"
  case_bin "$bin"
  utf8=0
  grep -qiE -- '--utf8|output-encoding=utf' "$case_dir/args" "$case_dir/nrxt.cfg" 2> /dev/null && utf8=1
  stdin=/dev/null
  [ -f "$case_dir/stdin" ] && stdin="$case_dir/stdin"
  for lang in ja en; do
    case_work "$tmp/$lang" || exit 1
    case_args "$tmp/$lang"
    if [ $lang = en ]; then
      mkdir -p "$XDG_CONFIG_HOME/nrxt"
      echo "--lang=en" >> "$XDG_CONFIG_HOME/nrxt/nrxt.cfg"
    fi
    (cd "$tmp/$lang" && timeout 120 "$tmp/bin/nrxt" "${args[@]}" > "$tmp/$lang.stdout" 2> "$tmp/$lang.stderr" < "$stdin")
    echo $? > "$tmp/$lang.status"
  done
  bad() { echo "[$name] $*"; fail=1; }
  cmp -s "$tmp/ja.status" "$tmp/en.status" || bad "exit status $(cat "$tmp/en.status"), not $(cat "$tmp/ja.status")"
  files=$( (cd "$tmp/ja" && find . -type f | sort) )
  [ "$files" = "$( (cd "$tmp/en" && find . -type f | sort) )" ] || bad "not the same files"
  for f in stdout stderr $files; do
    case $f in stdout|stderr) a=$tmp/ja.$f b=$tmp/en.$f ;; *) a=$tmp/ja/$f b=$tmp/en/$f ;; esac
    [ -f "$b" ] || continue
    out=$(same_layout "$a" "$b" $utf8) || bad "$f: layout differs in English: $(echo "$out" | head -3)"
  done
  rm -rf "$tmp"
done
exit $fail
