#!/bin/bash
# The language server of --lsp through the protocol, on copies of the
# fixtures in tests/lsp/ (sjis.c made in code page 932 on the way): see
# lsp_check.py.  Skipped where nrxt is built without --lsp, unless
# NRXT_NEED_LSP=1 (run-tests sets it, having installed what it needs).
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-lsp-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
if "$bin" --lang=en --lsp < /dev/null 2>&1 | grep -q -- "--lsp is not available"; then
  [ "${NRXT_NEED_LSP:-0}" = 1 ] && { echo "FAIL: nrxt is built without --lsp"; exit 1; }
  echo "skipped: nrxt is built without --lsp"
  exit 0
fi
cp -r "$here/lsp/ws" "$tmp/ws"
cp -r "$here/lsp/listed" "$tmp/listed"
iconv -f UTF-8 -t CP932 "$tmp/ws/sjis.c.utf8" > "$tmp/ws/sjis.c" && rm "$tmp/ws/sjis.c.utf8"
# Each run of the server makes its index with this configuration only.
export XDG_CONFIG_HOME=$tmp/config
TMPDIR=$tmp python3 "$here/lsp_check.py" "$bin" "$tmp/ws" "$tmp/listed" || exit 1
# The server's temporary files are gone with it.
if ls -d "$tmp"/nrxt-lsp.* > /dev/null 2>&1; then
  echo "FAIL: the server left $(ls -d "$tmp"/nrxt-lsp.*)"
  exit 1
fi
