#!/bin/bash
# Makes docs/nvim-call-hierarchy.png, the picture in README's "Using nrxt in
# your editor": Neovim's incoming calls of luaD_call on Lua 5.4's sources,
# nrxt --lsp --real its language server (docs/nvim-call-hierarchy.lua), in
# an xterm on a virtual X display, taken with ImageMagick's import.
# Needs xvfb, xterm, xfonts-base, imagemagick and neovim (apt-get install).
# usage: docs/nvim-call-hierarchy.sh NRXT LUA_SRC_FOLDER [OUT.png]
set -eu
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
out=${3:-$here/nvim-call-hierarchy.png}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-picture.XXXXXX")
trap 'kill $xterm $xvfb 2> /dev/null; rm -rf "$tmp"' EXIT
mkdir "$tmp/lua"
cp "$2"/*.c "$2"/*.h "$tmp/lua/"
export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state XDG_CACHE_HOME=$tmp/cache
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1200x800x24 -nolisten tcp > "$tmp/xvfb.log" 2>&1 &
xvfb=$!
sleep 1
DISPLAY=$display NRXT_BIN=$bin NRXT_WS=$tmp/lua NRXT_READY=$tmp/ready \
  xterm -geometry 112x30+0+0 -fn 9x15 -bg '#1c1c1c' -fg '#d0d0d0' -tn xterm-256color \
  -e nvim --clean -n -c "luafile $here/nvim-call-hierarchy.lua" &
xterm=$!
for _ in $(seq 100); do
  [ -e "$tmp/ready" ] && break
  sleep 0.2
done
[ -e "$tmp/ready" ] || { echo "Neovim showed no calls"; exit 1; }
sleep 1
# The xterm's window alone: 112 x 30 cells of 9 x 15 pixels and its border.
DISPLAY=$display import -window root -crop 1012x454+0+0 +repage -colors 64 "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
