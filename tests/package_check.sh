#!/bin/bash
# The Debian package of the build: made by CPack, its contents listed (in
# the test log) and checked, its dependencies as dpkg-shlibdeps computed
# them; then installed by dpkg into a fresh root that holds only those
# dependencies, copied from this machine's installed packages, where the
# installed nrxt runs --help and the bundled example and the installed
# completion reads the example's database.  Where the machine cannot
# change root, the package is unpacked with dpkg -x and run from there.
# Skipped without CPack's DEB tools (dpkg-deb, dpkg-shlibdeps from
# dpkg-dev), unless NRXT_NEED_DPKG=1, as run-tests sets.
#
# package_check.sh CPACK BUILD_DIR SOURCE_DIR
set -u
cpack=$1 build=$(cd "$2" && pwd) src=$(cd "$3" && pwd)
missing=
for tool in dpkg-deb dpkg-shlibdeps dpkg-query dpkg; do
  command -v $tool > /dev/null || missing+=" $tool"
done
if [ -n "$missing" ]; then
  [ "${NRXT_NEED_DPKG:-0}" = 1 ] && { echo "FAIL: missing$missing (apt-get install dpkg-dev)"; exit 1; }
  echo "skipped: missing$missing (apt-get install dpkg-dev)"
  exit 0
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail=0
report() { echo "FAIL: $*"; fail=1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" > "$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; echo "FAIL: cpack"; exit 1; }
debs=("$tmp"/pkg/nrxt_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { cat "$tmp/cpack.log"; echo "FAIL: no one package"; exit 1; }
deb=${debs[0]}
echo "== $(basename "$deb")"
dpkg-deb -f "$deb"
dpkg-deb -c "$deb"

# What it holds: the program with nrxt.cfg beside it, the man page, the
# completions where bash-completion and Debian's zsh look, the license.
want="./usr/bin/nrxt
./usr/bin/nrxt.cfg
./usr/share/bash-completion/completions/nrxt
./usr/share/man/man1/nrxt.1
./usr/share/zsh/vendor-completions/_nrxt"
[ -f "$src/LICENSE" ] && want+=$'\n'./usr/share/doc/nrxt/copyright
got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
[ "$got" = "$(LC_ALL=C sort <<< "$want")" ] || report "contents: got [$(echo $got)], expected [$(echo $want)]"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print }' | grep -q . && report "a file not owned by root"

# The libraries the program links, found by dpkg-shlibdeps; SQLite's where
# the build has it, as --version says.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6; do
  [[ ", $depends," = *", $lib "[\(,]* ]] || report "Depends lacks $lib: $depends"
done
if "$build/nrxt" --version | grep -q ', SQLite '; then
  [[ $depends = *libsqlite3-0* ]] || report "Depends lacks libsqlite3-0: $depends"
  sqlite=1
else
  sqlite=0
fi

# The packages that a list of dependencies names, installed here, and all
# theirs: of alternatives the first installed.
closure() {
  local -A seen=()
  local -a todo=()
  mapfile -t todo < <(names_of "$1")
  while [ ${#todo[@]} -gt 0 ]; do
    local p=${todo[0]}
    todo=("${todo[@]:1}")
    [ -n "${seen[$p]:-}" ] && continue
    seen[$p]=1
    echo "$p"
    mapfile -t -O ${#todo[@]} todo < <(names_of "$(dpkg-query -W -f='${Pre-Depends}, ${Depends}' "$p")")
  done
}
names_of() {
  local alt p
  tr ',' '\n' <<< "$1" | while read -r alt; do
    [ -n "$alt" ] || continue
    for p in ${alt//|/ }; do
      p=${p%%[ (]*}; p=${p%:any}
      [[ $p = *[a-z0-9]* && $p != \(* ]] || continue
      if dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q 'ok installed'; then
        echo "$p"; break
      fi
    done
  done
}

# The example's reports, as the build's own nrxt writes them.
(cd "$src/examples/hello" && "$build/nrxt" --utf8 -Y -G @hello) > "$tmp/example.want" 2>&1

# The fresh root: the files and the status of those packages alone, laid
# out as here (/lib a link to usr/lib where /usr is merged).
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/tmp"
for d in bin sbin lib lib32 lib64 libx32; do
  [ -L /$d ] && mkdir -p "$root/usr/$d" && ln -s usr/$d "$root/$d"
done
: > "$root/var/lib/dpkg/status"
deps=$(closure "$depends")
for p in $deps; do
  dpkg-query -L "$p" | while IFS= read -r f; do
    [ -f "$f" ] || [ -L "$f" ] && echo "${f#/}"
  done
  { dpkg-query -s "$p"; echo; } >> "$root/var/lib/dpkg/status"
  dpkg-query -L "$p" > "$root/var/lib/dpkg/info/$(dpkg-query -W -f='${binary:Package}' "$p").list"
done > "$tmp/files"
tar -C / -cf - -T "$tmp/files" | tar -C "$root" -xf - || report "the fresh root cannot be made"
echo "== fresh root: $(echo $deps)"
# A run in the root has a /proc of its own: nrxt finds its nrxt.cfg
# through /proc/self/exe, and a sanitizer's runtime reads its maps.
mkdir -p "$root/proc"
in_root() { local wd=$1; shift; unshare --mount --pid --fork --mount-proc=/proc --root="$root" --wd="$wd" "$@"; }
# Whether this machine lets a run change its root: the root's own dynamic
# loader is asked its version there.
loader=$(cd "$root" && ls lib*/ld-linux*.so.* usr/lib*/ld-linux*.so.* 2> /dev/null | head -1)
if [ -n "$loader" ] && in_root / "/$loader" --version > /dev/null 2>&1; then
  # dpkg installs it there, checking its dependencies against the root's
  # own status file, then checks its files against their sums.
  dpkg --root="$root" -i "$deb" || report "dpkg -i into the fresh root"
  status=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' nrxt)
  [ "$status" = "install ok installed" ] || report "nrxt in the fresh root: $status"
  dpkg --root="$root" --verify nrxt || report "dpkg --verify in the fresh root"
  where="installed in a fresh root"
else
  echo "== no fresh root on this machine (cannot change root): unpacked with dpkg -x"
  dpkg -x "$deb" "$root"
  in_root() { local wd=$1; shift; local prog=$1; shift; (cd "$root$wd" && "$root$prog" "$@"); }
  where="unpacked"
fi
cp -r "$src/examples/hello" "$root/tmp/hello"
in_root /tmp /usr/bin/nrxt --lang=en --help > "$tmp/help" 2>&1 || report "--help $where: status $?"
grep -q '^usage: nrxt' "$tmp/help" || report "--help $where: no usage line"
grep -qx 'configuration: /usr/bin/nrxt.cfg' "$tmp/help" || {
  [ "$where" = unpacked ] || report "--help $where does not read /usr/bin/nrxt.cfg:"
  tail -2 "$tmp/help"
}
if [ $sqlite = 1 ]; then
  in_root /tmp/hello /usr/bin/nrxt --utf8 -Y -G --db=hello.db @hello > "$tmp/example.got" 2>&1
else
  in_root /tmp/hello /usr/bin/nrxt --utf8 -Y -G @hello > "$tmp/example.got" 2>&1
fi
cmp -s "$tmp/example.want" "$tmp/example.got" || { report "the example $where writes other reports:"; diff "$tmp/example.want" "$tmp/example.got" | head; }

# The installed bash completion offers the example's names from its
# database (main, a function, greet, greeted and report among them).
if [ $sqlite = 1 ] && command -v sqlite3 > /dev/null; then
  got=$(cd "$root/tmp/hello" && bash -c 'source "$1"; COMP_LINE="nrxt --db=hello.db --callers=gr"
        COMP_POINT=${#COMP_LINE}; _nrxt; echo "${COMPREPLY[*]}"' - "$root/usr/share/bash-completion/completions/nrxt")
  [ "$got" = "greet greeted" ] || report "installed completion of --callers=gr: [$got]"
fi
[ $fail = 0 ] && echo "package: $(basename "$deb") built, $where, --help and the example run"
exit $fail
