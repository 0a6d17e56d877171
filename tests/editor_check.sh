#!/bin/bash
# nrxt --lsp as Neovim's language server (editor/nvim_check.lua), headless,
# on a copy of tests/lsp/ws.  Skipped where Neovim is missing, unless
# NRXT_NEED_EDITOR=1 (run-tests installs it and sets that), or where nrxt is
# built without --lsp (unless NRXT_NEED_LSP=1).
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v nvim > /dev/null; then
  if [ "${NRXT_NEED_EDITOR:-0}" = 1 ]; then
    echo "FAIL: nvim is not installed"
    exit 1
  fi
  echo "skipped: nvim is not installed (apt-get install neovim)"
  exit 0
fi
if "$bin" --lang=en --lsp < /dev/null 2>&1 | grep -q -- "--lsp is not available"; then
  [ "${NRXT_NEED_LSP:-0}" = 1 ] && { echo "FAIL: nrxt is built without --lsp"; exit 1; }
  echo "skipped: nrxt is built without --lsp"
  exit 0
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-editor.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp -r "$here/lsp/ws" "$tmp/ws"
iconv -f UTF-8 -t CP932 "$tmp/ws/sjis.c.utf8" > "$tmp/ws/sjis.c" && rm "$tmp/ws/sjis.c.utf8"
export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state XDG_CACHE_HOME=$tmp/cache
NRXT_BIN=$bin NRXT_WS=$tmp/ws NRXT_OUT=$tmp/verdict timeout 60 \
  nvim --headless --clean -n -c "luafile $here/editor/nvim_check.lua" < /dev/null > "$tmp/nvim.log" 2>&1
status=$?
if [ "$(cat "$tmp/verdict" 2> /dev/null)" != ok ]; then
  echo "FAIL: Neovim's client (status $status):"
  cat "$tmp/verdict" 2> /dev/null
  cat "$tmp/nvim.log"
  exit 1
fi
echo "editor_check: ok"
