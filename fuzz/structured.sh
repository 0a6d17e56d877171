#!/bin/bash
# Structure-aware fuzzing: well-formed C-like programs of random shape
# (definitions, prototypes, variables, macros, calls, cycles, deep chains,
# duplicates across files, names used and never defined) with list files
# of groups, comments and words, run with random options (--real among
# them).  On each input:
#  - --jobs=1 and --jobs=8 give the same status and the same bytes;
#  - every child in T02 has its parent there, and every parent its child;
#  - each number the call tree gives is the number T02 and T03 cite;
#  - level 1 of each callers tree is the name's parents in T02;
#  - a sanitizer report or a signal is a finding.
#
#   structured.sh NRXT [SECONDS | -n COUNT] [FIRST_SEED]
# Prints the inputs run, the statuses seen and every finding; a finding's
# input is kept in the folder it names.
set -u
nrxt=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
limit=${2:-60}
seed=${3:-1}
count=0
if [ "$limit" = -n ]; then count=$3; seed=${4:-1}; limit=0; fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-structured.XXXXXX")
keep=${KEEP_DIR:-$tmp/findings}
mkdir -p "$keep"
trap '[ -n "$(ls -A "$keep")" ] || rm -rf "$tmp"' EXIT
cp "$nrxt" "$tmp/nrxt"
: > "$tmp/nrxt.cfg"
cd "$tmp"
export XDG_CONFIG_HOME=$tmp/config LC_ALL=C
export ASAN_OPTIONS=exitcode=86:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:exitcode=87
findings=0 runs=0
declare -A statuses
finding() {
  findings=$((findings + 1))
  local d="$keep/seed-$seed"
  mkdir -p "$d"
  cp -r in "$d/" 2> /dev/null
  echo "$*" >> "$d/why"
  echo "structured: seed $seed: $*"
}

# generate SEED: the program and list file in ./in, the arguments in ./in/args.
generate() {
  rm -rf in && mkdir in
  awk -v seed="$1" '
    function pick(n) { return int(rand() * n) }
    function name(i) { return (i < nf ? "f" : i < nf + nv ? "v" : "M") i }
    BEGIN {
      srand(seed)
      files = 1 + pick(4); nf = 3 + pick(40); nv = pick(8); nm = pick(5)
      total = nf + nv + nm
      for (i = 0; i < total; i++) home[i] = pick(files)
      # A chain, a cycle, and calls at random.
      for (i = 0; i < nf; i++) {
        k = 0
        if (i + 1 < nf && pick(3) == 0) callee[i, k++] = i + 1
        if (pick(6) == 0) callee[i, k++] = pick(nf)
        n = pick(4)
        for (j = 0; j < n; j++) callee[i, k++] = pick(total + 3)
        ncallee[i] = k
      }
      for (i = nf; i < nf + nv; i++)
        printf "%sint %s%s;\n", pick(3) ? "" : "static ", name(i), pick(3) ? "" : " = 1" > ("in/p" home[i] ".c")
      for (i = nf + nv; i < total; i++)
        printf "#define %s(x) ((x) + %s)\n", name(i), pick(2) ? "1" : name(pick(nf)) > ("in/p" home[i] ".c")
      for (i = 0; i < nf; i++) {
        file = "in/p" home[i] ".c"
        if (pick(5) == 0) printf "int %s(void);\n", name(i) > file
        body = ""
        for (j = 0; j < ncallee[i]; j++) {
          c = callee[i, j]
          body = body (c >= total ? "undefined" c "();" : c < nf ? name(c) "();" : c < nf + nv ? name(c) "++;" : "x = " name(c) "(2);") " "
        }
        printf "int %s(void)\n{\n    int x = 0;\n    %s\n    return x;\n}\n", name(i), body > file
        # The same function defined again in another file, now and then.
        if (files > 1 && pick(12) == 0) printf "int %s(void) { return 0; }\n", name(i) > ("in/p" ((home[i] + 1) % files) ".c")
      }
      for (f = 0; f < files; f++) printf "" >> ("in/p" f ".c")
      # The list file: the files, groups of roots, comments, a word.
      list = "in/l.nrx"
      printf "@file\n" > list
      for (f = 0; f < files; f++) printf "p%d.c\n", f > list
      groups = pick(3)
      for (g = 1; g <= groups; g++) {
        printf "@group G%d\n", g > list
        n = 1 + pick(3)
        for (j = 0; j < n; j++) printf "%s\n", name(pick(nf + 2)) > list
        if (pick(2)) printf "@groupfile %d part%d\n", g, g > list
      }
      if (pick(2)) { printf "@comment\n%s note%d\n", name(pick(total)), pick(9) > list }
      if (pick(4) == 0) printf "@word\nundefined%d\n", pick(total + 3) > list
      # The options.
      args = "-Y\n-Or\n@l\n"
      if (pick(3) == 0) args = args "-m\n"
      if (pick(3) == 0) args = args "-f\n"
      if (pick(4) == 0) args = args "-k\n"
      if (pick(4) == 0) args = args "-n\n"
      if (pick(5) == 0) args = args "-a\n"
      if (pick(8) == 0) args = args "-b\n"
      if (pick(3) == 0) args = args "-g\n"
      if (pick(3) == 0) args = args "--lenient\n"
      if (pick(4) == 0) args = args "--keep-going\n"
      if (pick(3) == 0) args = args "--depth=" (1 + pick(4)) "\n"
      if (pick(2) == 0) args = args "--max-depth=100000\n"
      if (pick(2) == 0) args = args "--dot=g.dot\n"
      n = pick(3)
      for (j = 0; j < n; j++) args = args "--callers=" name(pick(total)) "\n"
      if (pick(3) == 0) args = args "--real\n"
      printf "%s", args > "in/args"
    }'
}

# The reports as UTF-8 without @comment texts.
plain() { iconv -f CP932 -t UTF-8 "$1" 2> /dev/null | sed 's/\t \/\/ .*$//'; }

# T02's relations, one "parent child" a line, from the entries' point of
# view: P lists child C ("c P C"), C lists parent P ("p P C").
relations() {
  plain "$1" | awk '
    /^$/ { head = ""; next }
    / : / {
      if (head == "") { head = $NF; next }
      if ($0 ~ /母親|父親/) print "p", $NF, head
      else if ($0 ~ /娘|子/) print "c", head, $NF
    }'
}

check() {
  local dir=$1
  [ -f "$dir/r.T02" ] || return 0
  # Every child has its parent, and every parent its child: each pair is
  # listed from both ends, where both names have entries.
  relations "$dir/r.T02" > rel
  plain "$dir/r.T02" | awk '/ : / && prev == "" { print $NF } { prev = $0 }' | sort -u > entries
  awk 'NR == FNR { has[$1] = 1; next } has[$2] && has[$3] { print $2, $3, $1 }' entries rel | sort > pairs
  awk '{ k = $1 " " $2; seen[k] = seen[k] $3 } END { for (k in seen) if (seen[k] != "cp" && seen[k] != "pc") print k, seen[k] }' pairs > lone
  [ -s lone ] && finding "T02 lists a relation from one end only: $(head -1 lone)"
  # The numbers of the call tree in T02 and T03.
  plain "$dir/r.T01" | awk '
    / : / { c = index($0, " : "); f = substr($0, c + 3, 8); if (f ~ /[0-9]\.[0-9]/) { rest = substr($0, c + 11); sub(/^[ |]*(\|--)?/, "", rest); split(rest, w, " "); gsub(/ /, "", f); print w[2], f } }' | sort -u > numbered
  for r in T02 T03; do
    [ -f "$dir/r.$r" ] || continue
    plain "$dir/r.$r" | awk '/ : +[0-9]+\.[0-9?]+ / { c = index($0, " : "); split(substr($0, c + 3), w, " "); print $NF, w[1] }' | sort -u > cited
    awk 'NR == FNR { n[$1] = $2; next } ($1 in n) && n[$1] != $2 { print $1, n[$1], $2 }' numbered cited > wrong
    [ -s wrong ] && finding "$r cites another number than T01: $(head -1 wrong)"
  done
  # Level 1 of the callers trees against the parents in T02.
  [ -f "$dir/r.T06" ] || return 0
  plain "$dir/r.T06" | awk '
    /^呼び出し元 / { name = seen[$NF]++ ? "" : $NF; next }
    name != "" && / : / { rest = substr($0, index($0, " : ") + 11); if (index(rest, "|--") == 1) { split(substr(rest, 4), w, " "); print name, w[2] } }' | sort > level1
  # (A name with no entry in T02, one used but never defined, has no
  # parents there to compare with.)
  awk '$1 == "p" { print $3, $2 }' rel | sort > parents
  awk 'NR == FNR { has[$1] = 1; next } has[$1]' entries level1 > level1.listed
  awk 'NR == FNR { if ($1 in want) want[$1] = want[$1] " " $2; else want[$1] = $2; next } { if ($1 in got) got[$1] = got[$1] " " $2; else got[$1] = $2 } END { for (k in got) if (got[k] != want[k]) print k }' parents level1.listed > differ
  [ -s differ ] && finding "a callers tree is not the parents in T02: $(head -1 differ)"
  return 0
}

start=$(date +%s)
while :; do
  if [ "$count" -gt 0 ]; then [ "$runs" -ge "$count" ] && break
  elif [ $(($(date +%s) - start)) -ge "$limit" ]; then break; fi
  generate "$seed"
  mapfile -t args < in/args
  for j in 1 8; do
    rm -rf "run$j" && cp -r in "run$j" && rm -f "run$j/args"
    (cd "run$j" && timeout 60 ../nrxt --jobs=$j "${args[@]}" > stdout 2> stderr)
    echo $? > "run$j/status"
  done
  st=$(cat run1/status)
  statuses[$st]=$((${statuses[$st]:-0} + 1))
  runs=$((runs + 1))
  case $st in 86|87|124|13[0-9]|1[4-9][0-9]) finding "status $st under --jobs=1: $(head -c 300 run1/stderr)" ;; esac
  diff -r run1 run8 > /dev/null || finding "--jobs=1 and --jobs=8 differ: $(diff -rq run1 run8 | head -1)"
  [ "$st" = 0 ] && check run1
  seed=$((seed + 1))
done
printf 'structured: %d inputs, %d findings, statuses:' "$runs" "$findings"
for s in "${!statuses[@]}"; do printf ' %s:%d' "$s" "${statuses[$s]}"; done
echo
[ "$findings" = 0 ]
