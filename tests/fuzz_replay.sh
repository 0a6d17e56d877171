#!/bin/bash
# Replays every kept fuzz input through the harness.  A run may end with
# any of nrxt's own statuses; a sanitizer report, a signal or a hang fails.
set -u
harness=$1
dir=$2
export ASAN_OPTIONS=exitcode=86:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:exitcode=87:print_stacktrace=1
wrap=()
if [ "${NRXT_VALGRIND:-0}" = 1 ]; then
  wrap=(valgrind -q --error-exitcode=86 --leak-check=full --errors-for-leak-kinds=definite)
fi
fail=0
n=0
for f in "$dir"/*; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  timeout 300 "${wrap[@]}" "$harness" "$f"
  st=$?
  if [ $st -eq 86 ] || [ $st -eq 87 ] || [ $st -ge 124 ]; then
    echo "fuzz input $(basename "$f"): status $st"
    fail=1
  fi
done
echo "replayed $n inputs"
exit $fail
