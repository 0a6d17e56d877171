#!/bin/bash
# How the outputs reach the disk, whatever ends the run: an old set of
# reports keeps every byte until a whole new set replaces it, one run at a
# time writes a set, no output is written over an input, a pipe is read
# once, and a write error ends the run with its own number.
#
#   outputs_check.sh NRXT
set -u
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-outputs.XXXXXX")
cleanup() {
  [ -n "${mounted:-}" ] && umount "$tmp/small" 2> /dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
cp "$1" "$tmp/nrxt"
: > "$tmp/nrxt.cfg"
cd "$tmp"
export XDG_CONFIG_HOME=$tmp/config LC_ALL=C
fail=0
bad() { echo "outputs: $*"; fail=1; }
utf8() { iconv -f CP932 -t UTF-8 "$@"; }
sums() { md5sum r.T0[1-6] 2> /dev/null; }
strays() { ls -A | grep -c 'nrxt-tmp\|nrxt-lock\|nrxt-old'; }
# Whether a temporary file of final is there, its name unique to the run.
temp_of() { compgen -G "$1.nrxt-tmp.??????" > /dev/null; }

# A small program for the old set, a large one for the runs that are cut.
printf 'int helper(void) { return 0; }\nint main(void) { return helper(); }\n' > small.c
awk 'BEGIN { n = 4000; for (i = 0; i < n; i++) printf "int g%d(void) { return g%d() + g%d() + g%d(); }\n", i, (i * 7 + 1) % n, (i * 13 + 5) % n, (i + 1) % n > "big.c"; printf "int main(void) { return g0(); }\n" >> "big.c" }'
old() { rm -f r.*; ./nrxt -Y -Or small.c > /dev/null && sums > old.sums; }

# Killed outright by a file-size limit: the old set whole, a stray
# temporary file that the next run removes.
old
(ulimit -f 256; exec ./nrxt -Y --max-depth=100000 -Or big.c > /dev/null 2>&1)
st=$?
[ "$st" -gt 128 ] || bad "SIGXFSZ: status $st, not killed"
sums | cmp -s - old.sums || bad "SIGXFSZ: the old set changed"
temp_of r.T01 || bad "SIGXFSZ: no temporary file to show where it stopped"
./nrxt -Y -Or small.c > /dev/null || bad "the run after SIGXFSZ failed"
[ "$(strays)" = 0 ] || bad "the run after SIGXFSZ left $(ls -A | grep nrxt-)"

# A run held at its last output: --dot names a FIFO, which blocks the open
# until a reader comes, when the reports are written but not installed;
# its site's temporary folder is there too (SITE, hs unless given), and
# its database's temporary file with the parts it is written from.
held() {
  mkfifo g.fifo
  # (a job in the background of a script would ignore SIGINT)
  env --default-signal=INT,TERM,HUP ./nrxt -Y --max-depth=100000 -Or --dot=g.fifo --html="${SITE:-hs}" --db=r.db big.c > held.out 2>&1 &
  pid=$!
  for _ in $(seq 500); do temp_of r.T04 && break; sleep 0.02; done
  sleep 0.2
  temp_of r.T04 || bad "$1: the run never came to its graph"
}
for sig in KILL INT TERM HUP; do
  old
  held "SIG$sig"
  kill -$sig $pid
  wait $pid
  st=$?
  sums | cmp -s - old.sums || bad "SIG$sig: the old set changed"
  if [ $sig = KILL ]; then
    [ "$(strays)" -gt 0 ] || bad "SIGKILL: no temporary files left"
  else
    want=$((128 + $(kill -l $sig)))
    [ "$st" = "$want" ] || bad "SIG$sig: status $st, not $want"
    [ "$(strays)" = 0 ] || bad "SIG$sig: left $(ls -A | grep nrxt-)"
    grep -q "中断しました" <(utf8 held.out) || bad "SIG$sig: no line says the run was stopped"
  fi
  rm -f g.fifo
done

# Two runs into one set: the second ends at once, the first installs a
# whole set of its own.
old
./nrxt -Y --max-depth=100000 -Oref big.c > /dev/null
held "two runs"
./nrxt -Y -Or small.c > second.out 2>&1
st=$?
[ "$st" = 1 ] || bad "a second run into a busy set: status $st, not 1"
grep -q "別の nrxt がこの出力を書いています" <(utf8 second.out) || bad "a second run does not say the set is busy"
cat g.fifo > /dev/null
wait $pid || bad "the first of two runs failed"
for e in T01 T02 T03 T04; do cmp -s r.$e ref.$e || bad "two runs: r.$e is not the first run's"; done
rm -f g.fifo ref.*

# Two names of one output are one output: through a link to the folder,
# or a site named with a trailing "/.", the second run finds it busy.
ln -s . here
ln -s hs hs-link
old
chmod 2775 hs
held "two names"
# (the new site is the user's alone while it is written)
[ "$(stat -c %a hs.nrxt-tmp.*)" = 700 ] || bad "the site's temporary folder is open to others: $(stat -c %a hs.nrxt-tmp.*)"
for args in "-Ohere/r small.c" "--html=hs-link small.c" "--html=hs/. small.c"; do
  ./nrxt -Y $args > second.out 2>&1
  st=$?
  [ "$st" = 1 ] && grep -q "別の nrxt がこの出力を書いています" <(utf8 second.out) || bad "two names ($args): not busy, status $st"
done
cat g.fifo > /dev/null
wait $pid || bad "the first of two runs by two names failed"
[ -f hs/.nrxt-site ] && [ "$(strays)" = 0 ] || bad "two names: the site is not whole, or $(ls -A | grep nrxt-) left"
[ "$(stat -c %a hs)" = 2775 ] || bad "the site did not take its old folder's mode: $(stat -c %a hs)"
rm -f g.fifo here hs-link

# Inputs named as temporary files are read, never removed; a leftover of
# that form that is no input goes.
mkdir t.nrxt-tmp.k1lled
cp small.c t.nrxt-tmp.k1lled/a.c
cp small.c r.T01.nrxt-tmp.input1
cp small.c e.db.nrxt-tmp.input2
: > r.T02.nrxt-tmp.k1lled
./nrxt -Y -Or --db=e.db --html=t r.T01.nrxt-tmp.input1 e.db.nrxt-tmp.input2 t.nrxt-tmp.k1lled/a.c > named.out 2>&1 ||
  bad "inputs named as temporary files: the run failed: $(utf8 named.out | tail -1)"
for f in t.nrxt-tmp.k1lled/a.c r.T01.nrxt-tmp.input1 e.db.nrxt-tmp.input2; do
  cmp -s small.c "$f" || bad "the input $f was removed or changed"
done
[ -e r.T02.nrxt-tmp.k1lled ] && bad "a leftover of a killed run stayed"
[ "$(grep -c '^;file ' r.T04)" = 3 ] || bad "inputs named as temporary files: not all three read"
rm -rf t t.nrxt-tmp.k1lled r.T0?.nrxt-tmp.* e.db*

# One run's own paired outputs are no clash; a site that is another
# output is; a site may fill the empty folder it is run in.
./nrxt -Y -Oq --html=q small.c > /dev/null 2>&1 && [ -f q/index.html ] && [ -f q.T01 ] || bad "-Oq --html=q was refused"
./nrxt -Y --db=q.db --html=q.db small.c > clash.out 2>&1
[ $? = 1 ] && grep -q "と同じファイルです" <(utf8 clash.out) || bad "--db=q.db --html=q.db: not a clash"
mkdir dot && (cd dot && ../nrxt -Y --html=. ../small.c > /dev/null 2>&1) && [ -f dot/index.html ] || bad "--html=. in an empty folder was refused"
rm -rf q q.* dot

# A replaced output keeps its mode, its group and a folder's setgid bit.
./nrxt -Y -Or --db=r.db --html=rs small.c > /dev/null
chmod 640 r.T01 r.db
chmod 2750 rs
group=$(id -gn)
[ "$(id -u)" = 0 ] && group=nogroup && chgrp nogroup r.T01 r.db rs
./nrxt -Y -Or --db=r.db --html=rs small.c > /dev/null || bad "the run over outputs with their own mode failed"
[ "$(stat -c '%a %G' r.T01 r.db rs | tr '\n' ' ')" = "640 $group 640 $group 2750 $group " ] ||
  bad "modes not kept: $(stat -c '%n %a %G' r.T01 r.db rs | tr '\n' ' ')"
rm -rf rs r.db

# Killed before each rename of the install: every output is whole, the
# old one or the new one; the next run leaves nothing behind.  Without a
# swap of two folders, a kill between the site's two renames leaves it
# moved aside, and the next run, even one that fails, puts it back.
printf 'int oldonly(void) { return 0; }\nint main(void) { return oldonly(); }\n' > old.c
printf 'int newonly(void) { return 0; }\nint main(void) { return newonly(); }\n' > new.c
side() {
  local o n
  if [ -d "$1" ]; then
    o=$(grep -rl oldonly "$1/data" | wc -l); n=$(grep -rl newonly "$1/data" | wc -l)
  elif [ "${1##*.}" = db ]; then
    o=$(sqlite3 "$1" "SELECT count(*) FROM names WHERE name = 'oldonly'" 2> /dev/null)
    n=$(sqlite3 "$1" "SELECT count(*) FROM names WHERE name = 'newonly'" 2> /dev/null)
  else
    o=$(grep -c oldonly "$1"); n=$(grep -c newonly "$1")
  fi
  if [ "${o:-0}" != 0 ] && [ "${n:-0}" = 0 ]; then echo old
  elif [ "${o:-0}" = 0 ] && [ "${n:-0}" != 0 ]; then echo new
  else echo "broken"; fi
}
set_args="-Or --dot=r.dot --db=r.db --html=rs"
for faults in "" "no-exchange,"; do
  for n in $(seq 10); do
    rm -rf r.* rs
    ./nrxt -Y $set_args old.c > /dev/null || bad "kill at rename $n: the old set failed"
    NRXT_TEST_INSTALL="${faults}kill=$n" ./nrxt -Y $set_args new.c > /dev/null 2>&1
    st=$?
    sides=""
    for o in r.T01 r.T02 r.T03 r.T04 r.dot r.db rs; do
      if [ -e "$o" ]; then sides+="$(side "$o") "; else sides+="none "; fi
    done
    case "$sides" in *broken*) bad "${faults}kill at rename $n: an output is not whole: $sides" ;; esac
    if [ "$st" = 0 ]; then
      [ "$sides" = "new new new new new new new " ] || bad "${faults}kill at rename $n: a whole run left $sides"
      break
    fi
    case "$sides" in *none*) [ "$faults" ] && [ -n "$(compgen -G 'rs.nrxt-old.*')" ] || bad "${faults}kill at rename $n: an output is missing: $sides" ;; esac
    ./nrxt -Y $set_args new.c missing.c > /dev/null 2>&1
    [ -d rs ] && [ "$(strays)" = 0 ] || bad "${faults}kill at rename $n: the next run left $(ls -A | grep nrxt-), or no site"
  done
  [ "$st" = 0 ] || bad "${faults}the install has more renames than the test kills at"
done
rm -rf r.* rs old.c new.c

# Replacing a site whose folders are swapped for links to elsewhere as it
# goes removes nothing outside it, and writes nothing there.
mkdir precious
for i in $(seq 50); do echo "$i" > "precious/f$i"; done
./nrxt -Y --max-depth=100000 --html=rs big.c > /dev/null
(
  while :; do
    for d in rs/data rs/src/0 rs/src; do
      [ -d "$d" ] && [ ! -L "$d" ] && mv "$d" "$d.moved" 2> /dev/null && ln -s "$PWD/precious" "$d" 2> /dev/null
    done
  done
) &
swapper=$!
for i in $(seq 8); do ./nrxt -Y --max-depth=100000 --html=rs big.c > /dev/null 2>&1; done
kill $swapper
wait $swapper 2> /dev/null
[ "$(ls precious | wc -l)" = 50 ] || bad "replacing a site changed the folder linked into it: $(ls precious | wc -l) files, not 50"
rm -rf rs rs.* precious

# The depth error: the call tree stands with its partial line, and the
# other reports of the old set go.
old
./nrxt -Y --max-depth=3 -Or big.c > deep.out 2>&1
[ "$?" = 1 ] || bad "depth error: status not 1"
[ -s r.T01 ] && ! ls r.T02 r.T03 r.T04 > /dev/null 2>&1 || bad "depth error: not the call tree alone"
tail -c 1 r.T01 | od -c | grep -q '\\n' && bad "depth error: the call tree does not end with its partial line"

# An output over an input, or over another output: nothing is touched.
printf 'int main(void) { return 0; }\n' > victim.c
printf 'victim.c\n' > l.nrx
old
md5sum victim.c l.nrx > in.sums
while read -r what args; do
  ./nrxt -Y $args > clash.out 2>&1
  st=$?
  [ "$st" = 1 ] || bad "clash $what: status $st"
  grep -q "と同じファイルです" <(utf8 clash.out) || bad "clash $what: no message"
  md5sum -c --quiet in.sums > /dev/null 2>&1 || bad "clash $what: an input changed"
  sums | cmp -s - old.sums || bad "clash $what: the old set changed"
done <<'CASES'
-e-source -Evictim.c victim.c
-e-list -El.nrx @l
-e-report -Er.T01 -Or victim.c
--dot-source --dot=victim.c victim.c
--dot-report --dot=r.T02 -Or victim.c
-e-and--dot -Eout.txt --dot=out.txt victim.c
CASES

# A pipe and a FIFO are read once, by both passes.
./nrxt -Y small.c > file.out
cat small.c | ./nrxt -Y /dev/stdin > pipe.out
sed 's|/dev/stdin|   small.c|' pipe.out | cmp -s - file.out || bad "a pipe as input: not the reports of the file"
mkfifo in.c
(cat small.c > in.c &)
timeout 20 ./nrxt -Y in.c > fifo.out
[ "$?" = 0 ] || bad "a FIFO as input: status not 0"
sed 's|   in.c|small.c|' fifo.out | cmp -s - file.out || bad "a FIFO as input: not the reports of the file"

# --dot in a configuration file is dropped, as -o and -e are.
echo "--dot=cfg.dot" > nrxt.cfg
./nrxt -Y small.c > /dev/null
[ -e cfg.dot ] && bad "--dot from nrxt.cfg was written"
: > nrxt.cfg

# UTF-8 output stays valid UTF-8 whatever bytes a name holds.
name=$(printf 'x\377.c')
cp small.c "$name"
./nrxt -Y --output-encoding=utf-8 "$name" > enc.out
iconv -f UTF-8 -t UTF-8 enc.out > /dev/null 2>&1 || bad "a name byte invalid in code page 932 made invalid UTF-8"
grep -q $'x\xef\xbf\xbd.c' enc.out || bad "the invalid byte is not U+FFFD"
./nrxt -Y --utf8 "$name" > enc2.out
iconv -f UTF-8 -t UTF-8 enc2.out > /dev/null 2>&1 || bad "a name invalid in UTF-8 made invalid UTF-8 output"

# Under a limit on memory the run ends with the memory message and status
# 1, or succeeds; never with a crash.  (A sanitizer's runtime needs more
# address space than any such limit leaves: skipped there.)
if grep -q __asan_init nrxt || grep -q __tsan_init nrxt; then
  echo "outputs: a sanitizer build: the memory limits are skipped"
else
  for jobs in 1 8; do
    # (Below about 10 MB the program and its libraries, mapped before
    # main, leave the heap nothing: no run can answer there.)
    for mb in 12 16 32 64 128 256 512 1024 2048; do
      old
      prlimit --as=$((mb << 20)) ./nrxt -Y --jobs=$jobs --max-depth=100000 -Or big.c > mem.out 2>&1
      st=$?
      if [ "$st" = 1 ]; then
        grep -q "メモリが足りません" <(utf8 mem.out) || bad "$mb MB, --jobs=$jobs: status 1 without the memory message"
        sums | cmp -s - old.sums || bad "$mb MB, --jobs=$jobs: the old set changed"
      elif [ "$st" != 0 ]; then
        bad "$mb MB, --jobs=$jobs: status $st"
      fi
    done
  done
fi

# A full disk: each output ends the run with ENOSPC (28), and the old set
# stays.  The graph and the messages go to /dev/full; the reports to a
# small tmpfs, filled so that T01, or T03 after a whole T01 and T02, runs
# out of room, and the database there with its reports on another disk
# (skipped where no tmpfs can be mounted).
old
./nrxt -Y -Or --dot=/dev/full small.c > /dev/null 2>&1
st=$?
[ "$st" = 28 ] || bad "a full disk at --dot: status $st, not 28"
sums | cmp -s - old.sums || bad "a full disk at --dot: the old set changed"
./nrxt -Y -E/dev/full -Or small.c > /dev/null 2>&1
st=$?
[ "$st" = 28 ] || bad "a full disk at -e: status $st, not 28"
mkdir small
if mount -t tmpfs -o size=8m tmpfs small 2> /dev/null; then
  mounted=1
  cp big.c small.c small/
  cd small
  ../nrxt -Y -rnone -Oprobe big.c > /dev/null
  size() { stat -c %s "$1"; }
  t03=$(($(size probe.T01) + $(size probe.T02) + $(size probe.T03) / 2))
  rm -f probe.*
  while read -r what room args; do
    rm -f r.*
    ../nrxt -Y -Or small.c > /dev/null && sums > old.sums
    [ "$room" = t03 ] && room=$t03
    avail=$(df --output=avail -B1 . | tail -1)
    head -c $((avail - room)) /dev/zero > filler 2> /dev/null
    ../nrxt -Y --max-depth=100000 $args > full.out 2>&1
    st=$?
    [ "$st" = 28 ] || bad "a full disk at $what: status $st, not 28"
    sums | cmp -s - old.sums || bad "a full disk at $what: the old set changed"
    [ "$(strays)" = 0 ] || bad "a full disk at $what: left $(ls -A | grep nrxt-)"
    rm -f filler
  done <<'CASES'
T01 65536 -Or big.c
T03 t03 -Or -rnone big.c
--db 65536 -O../dbreports --db=r.db big.c
CASES
  rm -f ../dbreports.*
  cd ..
else
  echo "outputs: no tmpfs could be mounted: the full-disk checks of the reports are skipped"
fi

exit $fail
