#!/bin/bash
# Inputs too large to keep as case folders, generated on each run: every
# run must end with one of nrxt's own messages and statuses, or with its
# reports complete.
set -u
nrxt=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-stress.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp "$nrxt" "$tmp/nrxt"
: > "$tmp/nrxt.cfg"
cd "$tmp"
export ASAN_OPTIONS=exitcode=86
export UBSAN_OPTIONS=halt_on_error=1:exitcode=87
wrap=()
if [ "${NRXT_VALGRIND:-0}" = 1 ]; then
  wrap=(valgrind -q --error-exitcode=86 --leak-check=full --errors-for-leak-kinds=definite)
fi
fail=0
bad() { echo "stress: $*"; fail=1; }
sj() { iconv -f UTF-8 -t CP932; }

# run NAME STATUS ARGS...: runs nrxt and checks its exit status.
run() {
  local name=$1 want=$2; shift 2
  timeout 600 "${wrap[@]}" ./nrxt "$@" > "$name.out" 2> "$name.err"
  local st=$?
  [ "$st" = "$want" ] || bad "$name: status $st, expected $want"
}

# A source of 200,000 lines: line numbers past 32767 are shown right.
{
  echo 'int f(void) { return 0; }'
  for ((i = 2; i < 200000; i++)); do echo "/* $i */"; done
  echo 'int main(void) { return f(); }'
} > long.c
run long 0 -Y long.c
grep -q "long.c 200000 :  1.0000 ﾌ main" <(iconv -f CP932 -t UTF-8 long.out) || bad "long: main not shown at line 200000"
grep -q "long.c     1 :  1.0001 |--ﾌ f" <(iconv -f CP932 -t UTF-8 long.out) || bad "long: f not shown at line 1"

# A name of 70 characters is registered under its first 64.
name70=$(printf 'n%.0s' {1..70})
echo "int $name70(void) { return 0; } int main(void) { return $name70(); }" > name.c
run name 0 -Y name.c
grep -q "|--ﾌ ${name70:0:64}\$" <(iconv -f CP932 -t UTF-8 name.out) || bad "name: not cut at 64"

# A list-file line of 1,000 bytes is read in pieces of 255 bytes.
printf 'int main(void) { return 0; }\n' > m.c
{ printf 'm.c'; printf ' %.0s' {1..996}; printf 'm.c\n'; } > wide.nrx
run wide 0 -Y @wide
[ "$(grep -c 'ﾌ main$' <(iconv -f CP932 -t UTF-8 wide.out))" = 1 ] || bad "wide: main not shown once"

# A path of 5,000 characters: the open fails with its errno (ENAMETOOLONG).
long=$(printf 'p%.0s' {1..5000})
run longin 36 "$long.c"
run longout 36 -O"$long" m.c
run longmsg 36 -E"$long" m.c
grep -q "$long" longmsg.err || bad "longmsg: path not in the message"

# 10,000 input files named in one list file.
mkdir many
for ((i = 0; i < 10000; i++)); do echo "int f$i(void) { return $i; }" > "many/f$i.c"; echo "many/f$i.c"; done > many.nrx
echo 'int main(void) { return f0() + f9999(); }' > many/main.c
echo many/main.c >> many.nrx
run many 0 -Y -G -Omany @many
[ -s many.T05 ] || bad "many: no function list"
[ "$(grep -c '^#file ' many.T05)" = 10001 ] || bad "many: not every file listed"

# Random bytes and NUL bytes: a documented end, never a crash.
head -c 200000 /dev/urandom > random.c
timeout 600 "${wrap[@]}" ./nrxt -Y -G -Orandom random.c > random.out 2>&1
st=$?
[ $st = 0 ] || [ $st = 1 ] || bad "random: status $st"
head -c 100000 /dev/zero > zero.c
run zero 0 -Y -G -Ozero zero.c
[ -s zero.T05 ] || bad "zero: no function list"

# Many files read on one thread and on eight give the same reports and
# messages: headers whose type names the next sources use (a scan done
# ahead must be done again), #defines of known names (registered with the
# line of the name looked up before, in the file before, here a type name
# inside braces), repeated definitions, and
# records enough for the tree and the reports to be shared out, and to be
# made on threads of their own; by default, by the --lenient rules and
# as C (--real: with macros that make functions, defined in later headers).
mkdir -p many
list=()
for ((m = 0; m < 120; m++)); do
  {
    [ $m -gt 0 ] && echo "#define T0 0"
    echo "typedef struct t$m { int a; } T$m;"
    echo "#define K$m $m"
    echo "extern int shared;"
    echo "int f$m(T$m *p);"
    # For --real: a macro that makes a function, and a qualifier macro.
    echo "#define MAKE$m(n) int made$m##n(void) { return f$m(0); }"
    echo "#define API$m extern"
  } > many/m$m.h
  {
    echo "#define T$m long"
    echo "int v$m;"
    echo "#define K$m 1"
    echo "T$m w$m;"
    echo "int f$m(T$m *p) { return p->a + v$m + K$m + f$((m / 2))(0); }"
    echo "int shared;"
    for ((k = 0; k < 40; k++)); do echo "int g${m}_$k(void) { return f$m(0) + v$(((m + k) % 120)); }"; done
    # ... and by a macro defined in a later header, and a qualifier one.
    echo "MAKE$(((m + 1) % 120))(_by$m)"
    echo "API$(((m + 1) % 120)) int z$m(void);"
  } > many/m$m.c
  # A type name that the next file uses inside braces only.
  printf '#define T0 0\ntypedef int U%d;\n' $m > many/p$m.h
  printf 'int q%d(void)\n{\n    return sizeof(U%d);\n}\n' $m $m > many/p$m.c
  list+=("many/m$m.h" "many/m$m.c" "many/p$m.h" "many/p$m.c")
done
printf '#define T5 long\nint main(void) { return f0(0) + f7(0); }\n' > many/main.c
# A function used by 6,000 others and one using 6,000: entries written in
# pieces.
{
  echo 'int hub(void) { return 0; }'
  for ((k = 0; k < 6000; k++)); do echo "int u$k(void) { return hub() + hub(); }"; done
  printf 'int fan(void)\n{\n'
  for ((k = 0; k < 6000; k++)); do echo "    u$k();"; done
  printf '    return hub();\n}\n'
} > many/hub.c
list+=(many/main.c many/hub.c)
# And enough files for the records to be made on threads of their own:
# the small ones from above, whose functions the modules define again.
for ((i = 0; i < 3700; i++)); do list+=("many/f$i.c"); done
for flags in "-Y -G" "-G -A" "-Y -G --lenient" "-Y -G --real"; do
  tag=${flags// /}
  run "many1$tag" 0 $flags --jobs=1 -Omany1$tag "${list[@]}"
  run "many8$tag" 0 $flags --jobs=8 -Omany8$tag "${list[@]}"
  cmp -s "many1$tag.out" "many8$tag.out" || bad "many $flags: messages differ with 8 threads"
  for t in T01 T02 T03 T04 T05; do
    cmp -s "many1$tag.$t" "many8$tag.$t" || bad "many $flags: .$t differs with 8 threads"
  done
done
# A file in the middle that ends the run ends it at the same place.
printf 'int broken(void) {\n' > many/broken.c
run manyerr1 1 -Y --jobs=1 "${list[@]:0:100}" many/broken.c "${list[@]:100}"
run manyerr8 1 -Y --jobs=8 "${list[@]:0:100}" many/broken.c "${list[@]:100}"
cmp -s manyerr1.out manyerr8.out || bad "many: the error is not the same with 8 threads"
grep -q "broken.c" manyerr8.out || bad "many: no message for broken.c"
# A file that reads through while a type name is unknown and ends early
# once the file before it has learned the name: its scan done ahead may
# stand until then, and is done again on whichever thread finds it
# changed; the run ends there however many threads read it.
printf 'typedef int Tlate;\n' > many/late.h
printf "int y;\nTlate ('ab');\n" > many/late.c
run manylate1 1 -Y --jobs=1 "${list[@]:0:200}" many/late.h many/late.c "${list[@]:200}"
run manylate8 1 -Y --jobs=8 "${list[@]:0:200}" many/late.h many/late.c "${list[@]:200}"
cmp -s manylate1.out manylate8.out || bad "many: the end in late.c is not the same with 8 threads"
grep -q "late.c" manylate8.out || bad "many: no message for late.c"

# With --keep-going the two bad files are left out, and the reports are
# those of the list without them: one learns a type name before its end,
# which the files after it must not see.  On the whole list (records made
# on threads of their own), on a part of it, and on one thread.
printf "typedef int v30;\nint z(void) { c = 'ab'; }\n" > many/learns.c
spliced=("${list[@]:0:20}" many/learns.c "${list[@]:20:80}" many/broken.c "${list[@]:100}")
run kgclean 0 -Y -G -Okgclean "${list[@]}"
run kgsmall 0 -Y -G -Okgsmall "${list[@]:0:300}"
for j in 1 8; do
  run "kg$j" 3 -Y -G --keep-going --jobs=$j -Okg$j "${spliced[@]}"
  run "kgs$j" 3 -Y -G --keep-going --jobs=$j -Okgs$j "${spliced[@]:0:302}"
  for t in T01 T02 T03 T04 T05; do
    cmp -s "kgclean.$t" "kg$j.$t" || bad "keep-going --jobs=$j: .$t differs from the run without the bad files"
    cmp -s "kgsmall.$t" "kgs$j.$t" || bad "keep-going --jobs=$j, 300 files: .$t differs from the run without the bad files"
  done
  [ "$(grep -c 'を除いて処理を続けます' <(iconv -f CP932 -t UTF-8 kg$j.out))" = 2 ] || bad "keep-going --jobs=$j: not two files left out"
  grep -q "^2 個のファイルを除きました" <(iconv -f CP932 -t UTF-8 kg$j.out) || bad "keep-going --jobs=$j: no count"
done
cmp -s kg1.out kg8.out || bad "keep-going: the messages differ with 8 threads"

exit $fail
