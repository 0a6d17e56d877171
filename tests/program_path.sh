#!/bin/bash
# The configuration files are found where they are meant to be: nrxt.cfg
# beside the program itself, however it is called (a symbolic link by its
# path or found on PATH), and the user's own; a copy without nrxt.cfg names
# the file it looked for, in the encoding and language the arguments ask for.
set -u
nrxt=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-path.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
tmp=$(cd "$tmp" && pwd -P)
fail=0
bad() { echo "program_path: $*"; fail=1; }
export LC_ALL=C XDG_CONFIG_HOME=$tmp/none
mkdir -p "$tmp/bin" "$tmp/bin2" "$tmp/copy" "$tmp/xdg/nrxt" "$tmp/home/.config/nrxt"
cp "$nrxt" "$tmp/bin/nrxt"
printf -- '-Y\n' > "$tmp/bin/nrxt.cfg"   # read: no progress lines
ln -s ../bin/nrxt "$tmp/bin2/nrxt"
cp "$nrxt" "$tmp/copy/nrxt"
cd "$tmp"
printf 'int main(void) { }\n' > a.c

for how in "bin2/nrxt" "PATH" "$tmp/bin2/nrxt"; do
  if [ "$how" = PATH ]; then out=$(PATH="$tmp/bin2:$PATH" nrxt a.c 2>&1); else out=$("$how" a.c 2>&1); fi
  st=$?
  [ $st = 0 ] || bad "$how: status $st"
  case $out in *"---"*) bad "$how: nrxt.cfg beside the program not read";; esac
done

out=$(copy/nrxt --utf8 a.c 2>&1); st=$?
[ $st = 2 ] || bad "copy --utf8: status $st, not 2 (ENOENT)"
[ "$out" = "$(printf '\nファイル %s/copy/nrxt.cfg をオープンできません' "$tmp")" ] || bad "copy --utf8: message [$out]"
out=$(copy/nrxt --lang en a.c 2>&1)
[ "$out" = "$(printf '\ncannot open file %s/copy/nrxt.cfg' "$tmp")" ] || bad "copy --lang en: message [$out]"
out=$(copy/nrxt a.c 2>&1 | iconv -f CP932 -t UTF-8)
[ "$out" = "$(printf '\nファイル %s/copy/nrxt.cfg をオープンできません' "$tmp")" ] || bad "copy: message [$out]"

# The user's own configuration, under XDG_CONFIG_HOME, or ~/.config.
printf -- '--lang=en\n' > "$tmp/xdg/nrxt/nrxt.cfg"
out=$(XDG_CONFIG_HOME=$tmp/xdg bin/nrxt --help)
case $out in *"configuration: $tmp/xdg/nrxt/nrxt.cfg"*) ;; *) bad "XDG_CONFIG_HOME: not read [$out]";; esac
printf -- '--lang=en\n' > "$tmp/home/.config/nrxt/nrxt.cfg"
out=$(env -u XDG_CONFIG_HOME HOME="$tmp/home" bin/nrxt a.c)
case $out in *"Call tree"*) ;; *) bad "HOME: ~/.config/nrxt/nrxt.cfg not read [$out]";; esac
exit $fail
