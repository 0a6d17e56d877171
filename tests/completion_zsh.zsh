# The matches zsh's completion offers for a line, one a line: an
# interactive zsh in a pseudo-terminal loads the completion of
# COMPLETION_DIR, is sent the line and a Tab, and prints each match as
# compadd takes it instead of inserting it.
#
# zsh -f completion_zsh.zsh COMPLETION_DIR LINE
zmodload zsh/zpty || exit 1
zpty z zsh -f -i
zpty -w z "PS1= PS2= fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
# The calls of compadd that only ask for matches (-O, -A, -D) go through;
# no comment in what is typed, which an interactive zsh would run.
zpty -w z 'compadd() {
  local a
  for a in "$@"; do
    [[ $a == - || $a == -- ]] && break
    [[ $a == -[OAD]* ]] && { builtin compadd "$@"; return; }
  done
  typeset -a hits
  builtin compadd -A hits "$@"
  (( $#hits )) && builtin printf "\nmatch:%s" "${hits[@]}" && builtin print
}'
# The mark is put together as it is printed: the line that defines it,
# echoed, does not hold it.
zpty -w z 'mark() { builtin print -r -- "@@${:-done}@@"; }; comppostfuncs=(mark exit)'
# Last, as it ends the lines: Tab completes, and Enter never runs one.
zpty -w z 'bindkey "^I" complete-word; bindkey "^M" undefined-key; bindkey "^J" undefined-key'
zpty -w -n z "$2"$'\t'
out=
for (( tries = 0; tries < 100; tries++ )); do
  if zpty -r -t z chunk; then
    out+=$chunk
    [[ $out == *@@done@@* ]] && break
  else
    sleep 0.05
  fi
done
zpty -d z
[[ $out == *@@done@@* ]] || { print -u2 "zsh did not complete the line"; exit 1; }
for l in ${(f)out//$'\r'/}; do
  [[ $l == match:* ]] && print -r -- ${l#match:}
done
