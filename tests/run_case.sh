#!/bin/bash
# Runs one end-to-end case against the built nrxt and compares every output.
#
# A case folder holds:
#   args            the arguments, one per line (may be absent: no arguments)
#   nrxt.cfg        the configuration file put beside the binary; without it
#                   an empty one is used; a file named no-cfg means none at all
#   user.cfg        the per-user configuration ($XDG_CONFIG_HOME/nrxt/nrxt.cfg,
#                   the folder being the case's own); without it there is none
#   env             variables for the run, KEY=VALUE a line (the locale is C)
#   in/             files copied byte for byte into the working folder
#   in.sjis/        UTF-8 files converted to code page 932 on the way in
#   stdin           standard input (else /dev/null); a file stdin-closed
#                   runs nrxt with standard input closed; stdout-closed and
#                   stdout-full run it with standard output closed or sent
#                   to /dev/full
#   expected/status the exit status (default 0)
#   expected/stdout, expected/stderr
#                   UTF-8 text compared as code page 932 bytes (absent: empty);
#                   stdout.raw / stderr.raw are compared byte for byte
#   expected/files/ report files expected in the working folder (UTF-8, or
#                   NAME.raw byte for byte), new or written over a file of
#                   in/; no other new file may appear
#   columns         UTF-8 output whose columns must line up on the screen:
#                   per line a file of the working folder or "stdout", and
#                   optionally the mark that ends the column (default ":"),
#                   checked by utf8_columns.sh
# In args and in expected texts, @BIN@ stands for the folder of the binary,
# @WORK@ for the working folder and @CONFIG@ for the per-user configuration
# folder ($XDG_CONFIG_HOME); @BUILD_TYPE@, @COMPILER@ and @SQLITE@ for how
# the binary was built, as the build system tells them in NRXT_BUILD_TYPE,
# NRXT_COMPILER and NRXT_SQLITE (tests/CMakeLists.txt sets them).
# With NRXT_VALGRIND=1 in the environment, nrxt runs under valgrind's
# memcheck, and any error it finds fails the case.
set -u
bin=$1
case_dir=$(cd "$2" && pwd)
name=$(basename "$case_dir")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-case.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "$0")/case_setup.sh"
mkdir -p "$tmp/out"
: > "$tmp/out/stdout"
case_bin "$bin"
case_work "$tmp/work" || exit 1
(cd "$tmp/work" && find . -mindepth 1 | sort) > "$tmp/out/before"

subst() {
  sed -e "s|@BIN@|$tmp/bin|g" -e "s|@WORK@|$tmp/work|g" -e "s|@CONFIG@|$tmp/config|g" \
      -e "s|@BUILD_TYPE@|${NRXT_BUILD_TYPE-@BUILD_TYPE unset@}|g" -e "s|@COMPILER@|${NRXT_COMPILER-@COMPILER unset@}|g" \
      -e "s|@SQLITE@|${NRXT_SQLITE-@SQLITE unset@}|g" "$1"
}

case_args "$tmp/work"

wrap=()
if [ "${NRXT_VALGRIND:-0}" = 1 ]; then
  # The log goes to a descriptor of its own: a log file opened by valgrind
  # would take the number of a standard stream that a case closes.
  exec 9> "$tmp/out/valgrind.log"
  wrap=(valgrind -q --log-fd=9 --error-exitcode=86
        --leak-check=full --errors-for-leak-kinds=definite)
fi

stdin=/dev/null
[ -f "$case_dir/stdin" ] && stdin="$case_dir/stdin"
cd "$tmp/work"
if [ -f "$case_dir/stdin-closed" ]; then
  timeout 120 "${wrap[@]}" "$tmp/bin/nrxt" "${args[@]}" > "$tmp/out/stdout" 2> "$tmp/out/stderr" <&-
elif [ -f "$case_dir/stdout-closed" ]; then
  timeout 120 "${wrap[@]}" "$tmp/bin/nrxt" "${args[@]}" >&- 2> "$tmp/out/stderr" < "$stdin"
elif [ -f "$case_dir/stdout-full" ]; then
  timeout 120 "${wrap[@]}" "$tmp/bin/nrxt" "${args[@]}" > /dev/full 2> "$tmp/out/stderr" < "$stdin"
else
  timeout 120 "${wrap[@]}" "$tmp/bin/nrxt" "${args[@]}" > "$tmp/out/stdout" 2> "$tmp/out/stderr" < "$stdin"
fi
status=$?
cd - > /dev/null

fail=0
report() { echo "[$name] $*"; fail=1; }
if [ -s "$tmp/out/valgrind.log" ]; then
  report "valgrind:"
  head -40 "$tmp/out/valgrind.log"
fi

want_status=0
[ -f "$case_dir/expected/status" ] && want_status=$(tr -d ' \n' < "$case_dir/expected/status")
[ "$status" = "$want_status" ] || report "exit status $status, expected $want_status"

# compare ACTUAL EXPECTED-BASE LABEL
compare() {
  local actual=$1 base=$2 label=$3
  if [ -f "$base.raw" ]; then
    subst "$base.raw" > "$tmp/out/want"
    cmp -s "$actual" "$tmp/out/want" || { report "$label differs (raw)"; diff "$tmp/out/want" "$actual" | head -10; }
    return
  fi
  local want="$tmp/out/want"
  if [ -f "$base" ]; then
    subst "$base" | iconv -f UTF-8 -t CP932 > "$want" || { report "$label: expected file is not convertible"; return; }
  else
    : > "$want"
  fi
  if ! cmp -s "$actual" "$want"; then
    report "$label differs (expected -, actual +, shown as UTF-8):"
    diff -u <(iconv -c -f CP932 -t UTF-8 "$want" | cat -A) <(iconv -c -f CP932 -t UTF-8 "$actual" | cat -A) | tail -n +3 | head -60
  fi
}
compare "$tmp/out/stdout" "$case_dir/expected/stdout" stdout
compare "$tmp/out/stderr" "$case_dir/expected/stderr" stderr

(cd "$tmp/work" && find . -mindepth 1 | sort) > "$tmp/out/after"
for f in $(comm -13 "$tmp/out/before" "$tmp/out/after"); do
  f=${f#./}
  [ -f "$case_dir/expected/files/$f" ] || [ -f "$case_dir/expected/files/$f.raw" ] || report "unexpected file $f"
done
# Every file named there is compared, new or written over one of in/.
if [ -d "$case_dir/expected/files" ]; then
  for f in $(cd "$case_dir/expected/files" && ls); do
    f=${f%.raw}
    if [ -f "$tmp/work/$f" ]; then
      compare "$tmp/work/$f" "$case_dir/expected/files/$f" "file $f"
    else
      report "missing file $f"
    fi
  done
fi
if [ -f "$case_dir/columns" ]; then
  while read -r f c; do
    [ -n "$f" ] || continue
    if [ "$f" = stdout ]; then path=$tmp/out/stdout; else path=$tmp/work/$f; fi
    [ -f "$path" ] || { report "columns: $f not written"; continue; }
    bash "$(dirname "$0")/utf8_columns.sh" -s "${c:-:}" "$path" || report "columns of $f do not line up"
  done < "$case_dir/columns"
fi
exit $fail
