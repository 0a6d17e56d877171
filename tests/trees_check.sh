#!/bin/bash
# Checks the trees against each other on a generated program of 300
# functions that call each other in cycles and diamonds:
#  - the call tree cut by --depth=N holds exactly the lines of the whole
#    tree up to level N (the mark of a cut line aside), numbers and all;
#  - a callers tree cut by --depth=N shows every name that the whole one
#    shows up to level N (it expands each name at its shallowest level,
#    so it may show more: callers_check.sh checks them all);
#  - level 1 of each callers tree lists the parents that the relationship
#    report gives the name, in its order;
#  - the DOT graph has a node for each name the question's trees showed
#    (the callers trees, and the call tree where -r names its roots), and
#    Graphviz lays out a cut graph (where dot is installed);
#  - every output is the same on one thread and on eight.
#
#   trees_check.sh NRXT
set -u
source "$(dirname "$0")/program300.sh"
checks_folder trees "$1"

program300
files=$(ls p*.c | sort -V)
callers=(--callers=f0 --callers=f17 --callers=f299 --callers=v15)

# The whole tree is deeper than the default limit; the cut ones never reach it.
./nrxt -Y -Ofull --max-depth=100000 --dot=full.dot "${callers[@]}" $files > full.out 2>&1 || bad "whole run: status $?"
for n in 1 3; do
  ./nrxt -Y -Ocut$n --depth=$n --dot=cut$n.dot "${callers[@]}" $files > cut$n.out 2>&1 ||
    bad "--depth=$n: status $?"
done
./nrxt -Y -Ocutr1 --depth=1 -rmain --dot=cutr1.dot "${callers[@]}" $files > cutr1.out 2>&1 || bad "-rmain --depth=1: status $?"
./nrxt -Y -Ocut8 --depth=8 --dot=cut8.dot "${callers[@]}" $files > cut8.out 2>&1 || bad "--depth=8: status $?"

utf8() { iconv -f CP932 -t UTF-8 "$1"; }

# The lines of a tree report at levels up to N (-1: all), the cut mark
# dropped.  A line's level is read from the drawing after the file and
# number columns; a blank drawing line counts as the level it draws.
upto() {
  utf8 "$1" | awk -v max="$2" '
    {
      sub(/ \(以下略\)$/, "")
      c = index($0, " : ")
      if (c > 0) {
        base = c + 11   # past the file and number columns
        rest = substr($0, base)
        d = index(rest, "|--")
        level = d == 0 ? 0 : (d - 1) / 3 + 1
      } else if (base && $0 ~ /^ +\|[ |]*$/) {
        level = (length($0) - base + 1) / 3
      } else {
        level = -1
      }
      if (max < 0 || level <= max) print
    }'
}
# The names of tree lines read from standard input, sorted.
names() {
  awk 'index($0, " : ") {
    rest = substr($0, index($0, " : ") + 11)
    sub(/^[ |]*(\|--)?/, "", rest)
    split(rest, w, " "); print w[2] }' | sort -u
}
for n in 1 3; do
  cmp -s <(upto full.T01 "$n") <(upto cut$n.T01 -1) || bad "--depth=$n: T01 is not the whole tree's levels up to $n"
  comm -23 <(upto full.T06 "$n" | names) <(utf8 cut$n.T06 | names) | grep -q . &&
    bad "--depth=$n: T06 leaves out names that the whole trees show up to level $n"
  grep -q '(以下略)' <(utf8 cut$n.T01) || bad "--depth=$n: no line marks its children left out"
  cmp -s full.T02 cut$n.T02 || bad "--depth=$n: T02 changed"
done

# Level 1 of each callers tree against the parents in T02.
parents() {
  utf8 full.T02 | awk -v name="$1" '
    /^$/ { inside = 0; next }
    !inside && head == "" && $NF == name && / : +[0-9]+\.[0-9]+ / { head = 1; inside = 1; next }
    inside && (/母親/ || /父親/) { print $NF }
    inside && !/母親/ && !/父親/ { inside = 0; if (head) exit }'
}
level1() {
  utf8 full.T06 | awk -v name="$1" '
    /^呼び出し元 / { on = $NF == name; next }
    on && index($0, " : ") {
      rest = substr($0, index($0, " : ") + 11)
      if (index(rest, "|--") == 1) { split(substr(rest, 4), w, " "); print w[2] }
    }'
}
for name in f0 f17 f299 v15; do
  p=$(parents "$name")
  [ -n "$p" ] || bad "callers: no parents of $name found in T02"
  [ "$p" = "$(level1 "$name")" ] || bad "callers: level 1 of $name is not its parents in T02"
done

# The DOT nodes are the names the question's trees showed: the callers
# trees, and the call tree where -r asks for it.
for n in 1 3 r1; do
  sed -n 's/^ *n[0-9]* \[label="\([^"\\]*\).*/\1/p' cut$n.dot | sort -u > nodes$n
  reports=cut$n.T06
  [ $n = r1 ] && reports="cut$n.T01 cut$n.T06"
  for r in $reports; do utf8 "$r"; done | names | cmp -s - nodes$n || bad "cut$n: DOT nodes are not the names shown"
done
# A graph too big to draw is told, whatever the options; the whole one is.
for run in full cut1 cut3 cutr1 cut8; do
  nodes=$(grep -c '^ *n[0-9]* \[' $run.dot)
  told=0
  grep -q "^--dot: グラフのノードは $nodes 個です" <(utf8 $run.out) && told=1
  [ $told = $((nodes > 200)) ] || bad "$run: a graph of $nodes nodes, and the warning told is $told"
done
for run in full cut8; do
  grep -q "^--dot: グラフのノードは" <(utf8 $run.out) || bad "$run: the graph is not told too big"
done
if command -v dot > /dev/null 2>&1; then
  timeout 60 dot -Tsvg cut3.dot > cut3.svg || bad "dot does not lay out the --depth=3 graph"
fi

# One thread and eight.
for j in 1 8; do
  ./nrxt -Y -Oj$j --jobs=$j --depth=3 --dot=j$j.dot "${callers[@]}" $files > /dev/null 2>&1
done
for ext in T01 T02 T06; do
  cmp -s j1.$ext j8.$ext || bad "--jobs=1 and --jobs=8 differ in $ext"
done
cmp -s j1.dot j8.dot || bad "--jobs=1 and --jobs=8 differ in the DOT graph"

exit $fail
