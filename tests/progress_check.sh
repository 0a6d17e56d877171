#!/bin/bash
# The progress line: drawn on standard error where it is a terminal (a
# pseudo-terminal of script(1) here) and erased at the end, at an error end
# and at a stop; not drawn where standard error is no terminal, where the
# messages share the terminal, on a dumb terminal, nor by a run shorter
# than a second; standard output holds the same bytes either way.  The
# source slow.c is a FIFO: the registration pass waits at it until the test
# writes it, so that no timing decides what the test sees.
# NRXT_PROGRESS_AFTER_MS=0 draws the line from the start (held runs).
#
#   progress_check.sh NRXT
set -u
command -v script > /dev/null || { echo "progress: skipped, script(1) is not installed"; exit 0; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-progress.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp "$1" "$tmp/nrxt"
: > "$tmp/nrxt.cfg"
cd "$tmp"
export XDG_CONFIG_HOME=$tmp/config LC_ALL=C TERM=xterm
fail=0
bad() { echo "progress: $*"; fail=1; }

printf 'int main(void)\n{\n\thelper();\n}\n' > slow.src
printf 'int helper(void)\n{\n}\n' > a.c
erase=$'\r\033[K'

# shows TEXT FILE; waits_for TEXT FILE: up to ten seconds.
shows() { grep -qaF -- "$1" "$2"; }
waits_for() {
  for _ in $(seq 500); do shows "$1" "$2" && return 0; sleep 0.02; done
  return 1
}
erased_at_end() { [ "$(tail -c ${#erase} "$1")" = "$erase" ]; }

# held SHOWN WAIT COMMAND: the command (run by sh, with slow.c a FIFO) on a
# terminal whose screen goes to the file SHOWN, or, with SHOWN "-", with no
# terminal at all; slow.c is written once the screen shows WAIT, or after
# 0.3 s, when a line drawn from the start would be there.  Its status in
# $st.
held() {
  rm -f slow.c && mkfifo slow.c
  if [ "$1" = - ]; then
    NRXT_PROGRESS_AFTER_MS=0 sh -c "$3" &
  else
    NRXT_PROGRESS_AFTER_MS=0 script -qefc "$3" /dev/null > "$1" 2>&1 < /dev/null &
  fi
  pid=$!
  if [ -n "$2" ]; then
    waits_for "$2" "$1" || bad "the screen never showed \"$2\": $(cat -A "$1")"
  else
    sleep 0.3
  fi
  cat slow.src > slow.c
  wait $pid
  st=$?
}
plain() { rm -f slow.c && cp slow.src slow.c && ./nrxt "$@"; }

# Drawn and erased; the reports and messages on standard output as
# without a terminal.
held screen "registration pass: 1/2 files" "./nrxt --lang=en --jobs=1 slow.c a.c > out.tty"
[ $st = 0 ] || bad "on a terminal: status $st"
shows $'\rregistration pass: 1/2 files\033[K' screen || bad "the line is not drawn in place: $(cat -A screen)"
erased_at_end screen || bad "the line is not erased at the end: $(cat -A screen)"
plain --lang=en --jobs=1 slow.c a.c > out.plain
cmp -s out.tty out.plain || bad "standard output differs with the line on the terminal"

# Standard error no terminal: nothing written there.
held - "" "./nrxt --lang=en slow.c a.c > out.none 2> err.none"
[ -s err.none ] && bad "written to standard error, no terminal: $(cat -A err.none)"
cmp -s out.none out.plain || bad "standard output differs without a terminal"

# The messages on the terminal: no line among them.  The reports and the
# messages in files of their own: the line, on the terminal of standard
# output too.  A dumb terminal: none.
held screen "slow.c: registration pass" "./nrxt --lang=en --jobs=1 slow.c a.c"
shows $'\033[K' screen && bad "a line drawn among the messages: $(cat -A screen)"
held screen "registration pass:" "./nrxt --lang=en -Or -em slow.c a.c"
erased_at_end screen || bad "-o and -e: the line is not erased at the end: $(cat -A screen)"
held screen "" "TERM=dumb ./nrxt --lang=en slow.c a.c > out.dumb"
[ -s screen ] && bad "drawn on a dumb terminal: $(cat -A screen)"

# An error end and a stop erase it too; the error's text is as without a
# terminal.
held screen "registration pass:" "./nrxt --lang=en slow.c missing.c > out.tty"
[ $st = 2 ] || bad "a file missing: status $st, not 2"
erased_at_end screen || bad "the line is not erased at an error end: $(cat -A screen)"
plain --lang=en slow.c missing.c > out.plain
cmp -s out.tty out.plain || bad "the error end's output differs with the line on the terminal"
rm -f slow.c && mkfifo slow.c
NRXT_PROGRESS_AFTER_MS=0 script -qefc 'echo $$ > nrxt.pid; exec ./nrxt --lang=en slow.c a.c > out.tty' /dev/null > screen 2>&1 < /dev/null &
pid=$!
waits_for "registration pass:" screen || bad "the stopped run never drew its line"
kill -TERM "$(cat nrxt.pid)"
wait $pid
st=$?
[ $st = 143 ] || bad "SIGTERM: status $st, not 143"
erased_at_end screen || bad "the line is not erased at a stop: $(cat -A screen)"

# By default: nothing in the first second, the line after it; a run
# shorter than a second draws nothing at all.
rm -f slow.c && mkfifo slow.c
script -qefc "./nrxt --lang=en slow.c a.c > out.tty" /dev/null > screen 2>&1 < /dev/null &
pid=$!
sleep 0.3
[ -s screen ] && bad "drawn in the first second: $(cat -A screen)"
waits_for "registration pass:" screen || bad "not drawn after a second"
cat slow.src > slow.c
wait $pid
erased_at_end screen || bad "by default: the line is not erased at the end: $(cat -A screen)"
rm -f slow.c && cp slow.src slow.c
script -qefc "./nrxt --lang=en slow.c a.c > out.tty" /dev/null > screen 2>&1 < /dev/null
[ -s screen ] && bad "a short run drew on the terminal: $(cat -A screen)"

exit $fail
