#!/bin/bash
# The shell completion of completion/: sourced in bash, asked for the
# candidates of a line as readline would (COMP_LINE up to the cursor), on a
# small program's database; every option and fixed value that --help names
# must be offered.  zsh is asked the same through a pseudo-terminal where
# it is installed.
#
# completion_check.sh NRXT SOURCE_DIR
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-completion.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail=0
report() { echo "FAIL: $*"; fail=1; }

# A program whose names start with lua: two functions, a static one, a
# variable, a prototype and a macro; the database beside it is the one the
# completion reads by default.
mkdir -p "$tmp/work/sub" "$tmp/other"
cd "$tmp/work"
cat > lua.c << 'EOF'
#define LUAI_MAX 10
int lua_state;
int lua_proto(int n);
int lua_open(void) { return lua_state + LUAI_MAX; }
int luaL_check(int x) { return x; }
static int luaD_call(void) { return lua_open(); }
int main(void) { return luaD_call() + luaL_check(1); }
EOF
echo lua.c > lua.nrx
: > sfile
echo 'int lua_other(void) { return 0; }' > "$tmp/other/o.c"
names=1
if ! "$bin" --utf8 -Y --db=nrxt.db lua.c > /dev/null 2>&1 ||
   ! "$bin" --utf8 -Y --db="$tmp/other/o.db" "$tmp/other/o.c" > /dev/null 2>&1; then
  echo "no names checked: this nrxt has no --db"; names=0
elif ! command -v sqlite3 > /dev/null; then
  echo "no names checked: no sqlite3 shell"; names=0
fi

# The candidates bash's completion gives for a line, sorted, one a line.
cat > "$tmp/ask.bash" << EOF
source "$src/completion/nrxt.bash"
COMP_LINE=\$1 COMP_POINT=\${#1}
_nrxt
printf '%s\n' "\${COMPREPLY[@]}" | LC_ALL=C sort
EOF
ask() { bash "$tmp/ask.bash" "$1"; }

# check LINE CANDIDATES...: exactly those, in any order.
check() {
  local line=$1; shift
  local want got
  want=$(printf '%s\n' "$@" | LC_ALL=C sort)
  got=$(ask "$line")
  [ "$got" = "$want" ] || report "bash '$line': got [$(echo $got)], expected [$(echo $want)]"
}

check 'nrxt --inp' --input-encoding=
check 'nrxt --input-encoding=' cp932 utf-8 auto
check 'nrxt --input-encoding=u' utf-8
check 'nrxt --input-encoding ' cp932 utf-8 auto
check 'nrxt --dot-cluster=' group file none
check 'nrxt --lang=e' en
check 'nrxt --d' --depth= --dot= --dot-cluster= --db=
check 'nrxt -t' -t1 -t2 -t3
check 'nrxt -A' -A -A1
check 'nrxt -ol' -olua.c -olua.nrx
check 'nrxt @lu' @lua.c @lua.nrx
check 'nrxt --html=s' sub/
check 'nrxt --dot=s' sfile sub/
check 'nrxt -Y s' sfile sub/
if [ $names = 1 ]; then
  # --callers and --uses take any name, -r a function; the prefix is
  # matched as typed, so LUAI_MAX is not among them.
  check 'nrxt --callers=lua' luaD_call luaL_check lua_open lua_proto lua_state
  check 'nrxt --uses=lua_' lua_open lua_proto lua_state
  check 'nrxt --callers lua_o' lua_open
  check 'nrxt -rlua' -rluaD_call -rluaL_check -rlua_open
  check 'nrxt -Rlua_' -Rlua_open
  check 'nrxt -Y --callers=luaX' 
  # The database that --db names earlier on the line.
  check "nrxt --db=$tmp/other/o.db --callers=lua" lua_other
  check "nrxt --db $tmp/other/o.db -rlua" -rlua_other
  (cd "$tmp" && [ -z "$(ask 'nrxt --callers=lua')" ]) || report "names offered where there is no nrxt.db"
fi

# Every option of --help is offered after a dash, and every fixed set of
# values ("--name=a|b|c") after its '='.
"$bin" --lang=en --help > "$tmp/help" 2>&1
offered=$(ask 'nrxt -')
listed=0 help_opts=()
while IFS= read -r line; do
  form=${line# }
  form=${form%%  *}
  for word in ${form//,/ }; do
    [[ $word = -* ]] || continue   # the second name of --path=<A>,<B>
    opt=${word%%[<=]*}
    [[ $word = *[=\<]* && $opt = --* ]] && opt+==
    listed=$((listed + 1))
    help_opts+=("$opt")
    grep -qxF -- "$opt" <<< "$offered" || report "--help lists $opt, the completion does not"
    if [[ $word = --*=*'|'* ]]; then
      values=${word#*=}
      check "nrxt $opt" ${values//|/ }
    fi
  done
done < <(grep -E '^ -' "$tmp/help")
[ $listed -gt 30 ] || report "only $listed options read from --help"

# zsh, where it is installed: the same lines typed in an interactive zsh.
if command -v zsh > /dev/null; then
  zask() { zsh -f "$src/tests/completion_zsh.zsh" "$src/completion" "$1"; }
  zcheck() {
    local line=$1; shift
    local want got
    want=$(printf '%s\n' "$@" | LC_ALL=C sort)
    got=$(zask "$line" | LC_ALL=C sort)
    [ "$got" = "$want" ] || report "zsh '$line': got [$(echo $got)], expected [$(echo $want)]"
  }
  zoffered=$(zask 'nrxt -' | tr -d '\\')   # -? comes quoted, as it is typed
  for opt in "${help_opts[@]}"; do
    grep -qxF -- "${opt%=}" <<< "$zoffered" || report "--help lists $opt, the zsh completion does not"
  done
  zcheck 'nrxt --inp' --input-encoding   # zsh adds the '=' itself
  zcheck 'nrxt --input-encoding=' cp932 utf-8 auto
  zcheck 'nrxt --dot-cluster=' group file none
  zcheck 'nrxt -t' -t1 -t2 -t3
  zcheck 'nrxt @lu' lua.c lua.nrx
  if [ $names = 1 ]; then
    zcheck 'nrxt --callers=lua' luaD_call luaL_check lua_open lua_proto lua_state
    zcheck 'nrxt -rlua' luaD_call luaL_check lua_open
    zcheck "nrxt --db=$tmp/other/o.db --uses=lua" lua_other
  fi
else
  echo "zsh not installed: its completion is not checked"
fi

[ $fail = 0 ] && echo "completion: $listed options of --help offered; all checks passed"
exit $fail
