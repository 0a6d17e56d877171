-- The picture of docs/nvim-call-hierarchy.sh: Lua's ldo.c opened at the
-- definition of luaD_call, nrxt --lsp --real as Neovim's language server
-- on the folder, and Neovim's own incoming calls of it in the quickfix
-- window.  The environment names nrxt (NRXT_BIN), the folder (NRXT_WS)
-- and the file written once the calls are shown (NRXT_READY).
local nrxt, ws, ready = os.getenv("NRXT_BIN"), os.getenv("NRXT_WS"), os.getenv("NRXT_READY")

vim.o.number = true
vim.o.laststatus = 2
vim.o.termguicolors = false
vim.cmd("syntax on")
vim.cmd("cd " .. ws)
vim.cmd("edit ldo.c")
local buf = vim.api.nvim_get_current_buf()
local def = vim.fn.search("^void luaD_call (")
vim.fn.search("luaD_call")

local id = vim.lsp.start_client({name = "nrxt", cmd = {nrxt, "--lsp", "--real"}, root_dir = ws})
vim.lsp.buf_attach_client(buf, id)
vim.wait(10000, function()
  local client = vim.lsp.get_client_by_id(id)
  return client ~= nil and client.initialized
end, 20)
-- A request made before the index is ready waits for it.
vim.lsp.buf_request_sync(buf, "workspace/symbol", {query = "luaD_call"}, 10000)

vim.lsp.buf.incoming_calls()
vim.wait(10000, function() return #vim.fn.getqflist() > 0 end, 20)
-- The definition a few lines from the top, its comment above it.
vim.cmd("wincmd p")
vim.fn.winrestview({topline = def - 4})
vim.cmd("redraw")
local f = io.open(ready, "w")
f:write("ok\n")
f:close()
