#!/bin/bash
# The C reading rules of --real, a fixture for each under real/: every
# name, repeated definition, link and use site that --db records, against
# the folder's expected (written from the rules; options beside them in
# args, one a line), the repeated definitions
# told against its messages (none without), with a file callers the callers tree of
# that name against expected.T06, and the calls through pointers against
# expected.ptr.  Each fixture is
# also read on one thread and on eight: the reports must be the same.
#
#   real_check.sh NRXT
set -u
nrxt=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
command -v sqlite3 > /dev/null || { echo "skipped: the sqlite3 shell is not installed"; exit 0; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-real.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp "$nrxt" "$tmp/nrxt"
: > "$tmp/nrxt.cfg"
export XDG_CONFIG_HOME=$tmp/config LC_ALL=C
fail=0
bad() { echo "real: $*"; fail=1; }

records() {
  sqlite3 -separator ' ' "$1" "
    SELECT 'name', n.name, n.kind, f.path, n.line FROM names n JOIN files f ON f.id = n.file_id;
    SELECT 'note', n.name, n.comment FROM names n WHERE n.comment IS NOT NULL;
    SELECT 'repeat', n.name, f.path, r.line FROM repeats r JOIN names n ON n.id = r.name_id JOIN files f ON f.id = r.file_id;
    SELECT 'link', p.name, c.name, l.called FROM links l JOIN names p ON p.id = l.parent_id JOIN names c ON c.id = l.child_id;
    SELECT 'use', p.name, c.name, f.path, u.line, u.called FROM uses u JOIN names p ON p.id = u.parent_id
      JOIN names c ON c.id = u.child_id JOIN files f ON f.id = u.file_id;" | sort
}

# The calls through pointers: registrations, dispatch sites and the calls
# linked between them, with their places ("-" for a type not told).
pointers() {
  sqlite3 -separator ' ' "$1" "
    SELECT 'reg', f.name, r.member, coalesce(nullif(r.type, ''), '-'), coalesce(u.name, '-'), fl.path, r.line
      FROM registrations r JOIN names f ON f.id = r.function_id LEFT JOIN names u ON u.id = r.user_id
      JOIN files fl ON fl.id = r.file_id;
    SELECT 'dispatch', u.name, d.member, coalesce(nullif(d.type, ''), '-'), fl.path, d.line
      FROM dispatches d JOIN names u ON u.id = d.user_id JOIN files fl ON fl.id = d.file_id;
    SELECT 'pcall', c.name, e.name, p.member, coalesce(nullif(p.type, ''), '-'), df.path, p.dispatch_line,
      rf.path, p.registration_line FROM pointer_calls p JOIN names c ON c.id = p.caller_id
      JOIN names e ON e.id = p.callee_id JOIN files df ON df.id = p.dispatch_file_id
      JOIN files rf ON rf.id = p.registration_file_id;" | sort
}

for dir in "$here"/real/*/; do
  name=$(basename "$dir")
  work=$tmp/$name
  mkdir -p "$work"
  # The sources with their folders (a rule may look at a file's folder).
  (cd "$dir" && find . -name '*.[ch]' -exec cp --parents {} "$work"/ \;)
  if [ -f "$dir/files" ]; then read -r -a files < "$dir/files"; else files=($(cd "$work" && ls *.[ch])); fi
  args=(--real -Y)
  [ -f "$dir/callers" ] && args+=(--callers="$(cat "$dir/callers")")
  # More options, one a line.
  [ -f "$dir/args" ] && mapfile -t -O ${#args[@]} args < "$dir/args"
  for jobs in 1 8; do
    (cd "$work" && "$tmp/nrxt" "${args[@]}" --jobs=$jobs --db=j$jobs.db -Oj$jobs "${files[@]}" > out$jobs 2>&1)
    status=$?
    [ $status -eq 0 ] || bad "$name: status $status with --jobs=$jobs: $(iconv -f CP932 -t UTF-8 "$work/out$jobs")"
  done
  # The repeated definitions told: none but those the fixture expects
  # (messages).
  want=/dev/null
  [ -f "$dir/messages" ] && want=$dir/messages
  iconv -f CP932 -t UTF-8 "$work/out1" | grep '重複定義' | diff -u "$want" - > "$work/diffm" ||
    bad "$name: the messages differ:
$(cat "$work/diffm")"
  records "$work/j1.db" > "$work/got"
  diff -u "$dir/expected" "$work/got" > "$work/diff" || bad "$name: the records differ from expected:
$(cat "$work/diff")"
  pointers "$work/j1.db" > "$work/ptr1"
  pointers "$work/j8.db" > "$work/ptr8"
  cmp -s "$work/ptr1" "$work/ptr8" || bad "$name: the calls through pointers differ between --jobs=1 and --jobs=8"
  if [ -f "$dir/expected.ptr" ]; then
    diff -u "$dir/expected.ptr" "$work/ptr1" > "$work/diffp" || bad "$name: the calls through pointers differ from expected.ptr:
$(cat "$work/diffp")"
  fi
  for r in T01 T02 T03 T04 T06; do
    [ -f "$work/j1.$r" ] || continue
    cmp -s "$work/j1.$r" "$work/j8.$r" || bad "$name: $r differs between --jobs=1 and --jobs=8"
  done
  if [ -f "$dir/expected.T06" ]; then
    iconv -f CP932 -t UTF-8 "$work/j1.T06" | diff -u "$dir/expected.T06" - > "$work/diff6" ||
      bad "$name: the callers tree differs from expected.T06:
$(cat "$work/diff6")"
  fi
done
# DOT draws a call through a pointer dotted, and its legend says so: the
# dotted edges of ptr_table are its calls through pointers (expected.ptr)
# but where a direct call links the two (expected), with both roots shown.
dir=$here/real/ptr_table
work=$tmp/dot && mkdir -p "$work" && cp "$dir/a.c" "$work/"
(cd "$work" && "$tmp/nrxt" -Y --lang=en --real -rmain -rfile_close --dot=g.dot -Oout a.c > run.out 2>&1) || bad "dot: the run failed"
dotted=$(awk '/label=/ && /^ *n[0-9]+ / { split($0, l, "\""); split(l[2], w, "\\"); name[$1] = w[1] }
  /-> .*style=dotted/ && /^ *n/ { print name[$1], name[$3] }' "$work/g.dot" | sort)
want=$(awk 'FNR == NR { if ($1 == "link" && $4 == 1) direct[$2 " " $3] = 1; next }
  $1 == "pcall" && !direct[$2 " " $3] { print $2, $3 }' "$dir/expected" "$dir/expected.ptr" | sort -u)
[ -n "$want" ] && [ "$dotted" = "$want" ] || bad "dot: the dotted edges differ from the calls through pointers:
$(diff <(echo "$want") <(echo "$dotted"))"
grep -q 'legend_ptr_from -> legend_ptr_to \[style=dotted, label="a call through a pointer"\];' "$work/g.dot" ||
  bad "dot: the legend has no dotted edge"

# A run that ends where an option would have gone on says which, on a
# terminal; messages read by a program keep their bytes.
if command -v script > /dev/null; then
  printf "int g(void) { char c = 'ab'; }\n" > "$tmp/bad.c"
  for ((i = 0; i < 90; i++)); do echo "int f$i(void) { return f$((i + 1))(); }"; done > "$tmp/deep.c"
  echo "int main(void) { return f0(); }" >> "$tmp/deep.c"
  hint() { (cd "$tmp" && script -qc "./nrxt -Y --lang=en $*" /dev/null | tr -d '\r'); }
  hint bad.c | grep -q -- '^(--real reads the sources' || bad "no hint after a source error on a terminal"
  hint nosuch.c | grep -q -- '^(--keep-going or --real leaves' || bad "no hint after a file not opened on a terminal"
  hint deep.c | grep -q -- '^(--max-depth=N or --real' || bad "no hint after the depth error on a terminal"
  hint --max-depth=20 deep.c | grep -q -- '--real' && bad "a hint though --max-depth was given"
  (cd "$tmp" && ./nrxt -Y --lang=en bad.c 2>&1) | grep -q -- '--real' && bad "a hint where the messages go to a pipe"
  (cd "$tmp" && ./nrxt -Y --real deep.c > /dev/null) || bad "--real ends at the depth of 84"
fi
# --real goes on past a file it cannot read, as --keep-going does.
printf 'int open(void) {\n' > "$tmp/open.c"
printf 'int f(void) { return 0; }\n' > "$tmp/good.c"
(cd "$tmp" && ./nrxt -Y --real open.c good.c > real.out 2>&1)
[ $? = 3 ] || bad "--real: a file that cannot be read does not give status 3"
[ $fail -eq 0 ] && echo "real: every fixture as expected"
exit $fail
