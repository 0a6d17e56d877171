#!/bin/bash
# The callers trees cut by --depth against the database of the same run,
# on a generated program of 300 functions that call each other in cycles
# and diamonds, for several names and depths:
#  - a tree shows exactly the names that the recursive query on the links
#    finds within N levels up;
#  - each name is expanded (its line has no mark of a line met again) once,
#    at its shallowest level, the one the query gives;
#  - a line marked (既出) has its expanded line above it, one marked (後出)
#    below it, and one marked (循環) stands below a line of its name.
#
#   callers_check.sh NRXT
set -u
source "$(dirname "$0")/program300.sh"
command -v sqlite3 > /dev/null || { echo "skipped: the sqlite3 shell is not installed"; exit 0; }
checks_folder callers "$1"

program300
files=$(ls p*.c | sort -V)
asked=(f0 f17 f299 v15 main)

# The lines of tree K of a T06 file as "level name mark", mark one of
# seen, below, cycle, or - for the line where the name is expanded.
lines() {
  iconv -f CP932 -t UTF-8 "$1" | awk -v want="$2" '
    /^呼び出し元 / { on = $NF == want; next }
    on && index($0, " : ") {
      rest = substr($0, index($0, " : ") + 11)
      d = index(rest, "|--")
      level = d == 0 ? 0 : (d - 1) / 3 + 1
      sub(/^[ |]*(\|--)?/, "", rest)
      split(rest, w, " ")
      mark = "-"
      if (rest ~ /\(既出\)$/) mark = "seen"
      if (rest ~ /\(後出\)$/) mark = "below"
      if (rest ~ /\(循環\)$/) mark = "cycle"
      print level, w[2], mark
    }'
}

for n in 1 2 3 5; do
  args=()
  for x in "${asked[@]}"; do args+=(--callers="$x"); done
  # main has no caller: the question found nothing, and the status says so.
  ./nrxt -Y -Ocut$n --db=cut$n.db --depth=$n "${args[@]}" $files > cut$n.out 2>&1
  st=$?
  [ $st = 4 ] || bad "--depth=$n: status $st, not 4"
  for x in "${asked[@]}"; do
    lines cut$n.T06 "$x" > tree
    [ -s tree ] || { bad "--depth=$n: no tree of $x"; continue; }
    # The names within N levels, each at its shallowest level.
    sqlite3 -separator ' ' cut$n.db "WITH RECURSIVE up(id, depth) AS (
        SELECT id, 0 FROM names WHERE name = '$x'
        UNION SELECT l.parent_id, up.depth + 1 FROM links l JOIN up ON l.child_id = up.id WHERE up.depth < $n)
      SELECT min(up.depth), n.name FROM up JOIN names n ON n.id = up.id GROUP BY n.name" | sort > want
    awk '{ print $2 }' tree | sort -u > shown
    awk '{ print $2 }' want | sort -u | cmp -s - shown ||
      bad "--depth=$n --callers=$x: the names shown are not those within $n levels: $(diff <(awk '{ print $2 }' want | sort -u) shown | head -4 | tr '\n' ' ')"
    awk '$3 == "-" { print $1, $2 }' tree | sort > expanded
    cmp -s want expanded ||
      bad "--depth=$n --callers=$x: not each name expanded once at its shallowest level: $(diff want expanded | head -4 | tr '\n' ' ')"
    # Each mark points at a line that is shown, where it says.
    awk '
      { level[NR] = $1; name[NR] = $2; mark[NR] = $3 }
      END {
        for (i = 1; i <= NR; i++) {
          if (mark[i] == "-") continue
          found = 0
          if (mark[i] == "seen")
            for (j = 1; j < i; j++) found += mark[j] == "-" && name[j] == name[i]
          else if (mark[i] == "below")
            for (j = i + 1; j <= NR; j++) found += mark[j] == "-" && name[j] == name[i]
          else {   # cycle: a line of the name on the way up from the root
            want = level[i] - 1
            for (j = i - 1; j >= 1 && want >= 0; j--)
              if (level[j] == want) { if (name[j] == name[i]) found = 1; want-- }
          }
          if (!found) { print "line " i ": " name[i] " (" mark[i] ") points at no line"; exit 1 }
        }
      }' tree > marks || bad "--depth=$n --callers=$x: $(cat marks)"
  done
done

exit $fail
