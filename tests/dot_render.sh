#!/bin/bash
# Renders every expected DOT file of the dot_* cases with Graphviz, so that
# the call graph files nrxt writes are known to be accepted by `dot`.
# Without Graphviz installed there is nothing to check: prints "skipped".
set -u
cases=${1:-$(dirname "$0")/cases}
if ! command -v dot > /dev/null 2>&1; then
  echo "skipped: Graphviz dot is not installed"
  exit 0
fi
fail=0
n=0
for f in "$cases"/dot_*/expected/files/*.dot "$cases"/dot_*/expected/files/*.dot.raw; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  if ! dot -Tsvg "$f" > /dev/null; then
    echo "dot rejects $f"
    fail=1
  fi
done
if [ $n -eq 0 ]; then
  echo "no DOT file found under $cases"
  exit 1
fi
echo "$n DOT file(s) rendered"
exit $fail
