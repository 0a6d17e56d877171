-- Neovim's own LSP client against nrxt --lsp on the workspace of
-- tests/lsp/ws: definition, references, incoming and outgoing calls and
-- workspace symbols, through vim.lsp.buf_request_sync, the locations
-- turned into quickfix items by Neovim itself (its column conversion).
-- The environment names nrxt (NRXT_BIN), the workspace (NRXT_WS) and the
-- file the verdict goes to (NRXT_OUT).
local nrxt, ws, out = os.getenv("NRXT_BIN"), os.getenv("NRXT_WS"), os.getenv("NRXT_OUT")
local failures = {}

local function check(what, got, want)
  if vim.inspect(got) ~= vim.inspect(want) then
    table.insert(failures, what .. "\n  got:  " .. vim.inspect(got) .. "\n  want: " .. vim.inspect(want))
  end
end

vim.cmd("edit " .. ws .. "/main.c")
local buf = vim.api.nvim_get_current_buf()
local id = vim.lsp.start_client({name = "nrxt", cmd = {nrxt, "--lsp", "--lang=en"}, root_dir = ws})
vim.lsp.buf_attach_client(buf, id)
local client
vim.wait(10000, function()
  client = vim.lsp.get_client_by_id(id)
  return client ~= nil and client.initialized
end, 20)

local function request(method, params)
  local answers, err = vim.lsp.buf_request_sync(buf, method, params, 10000)
  if not answers or not answers[id] then
    table.insert(failures, method .. ": no answer (" .. tostring(err) .. ")")
    return nil
  end
  if answers[id].error then
    table.insert(failures, method .. ": " .. vim.inspect(answers[id].error))
  end
  return answers[id].result
end

local function at(file, line, character)
  return {textDocument = {uri = vim.uri_from_fname(ws .. "/" .. file)}, position = {line = line, character = character}}
end

-- Quickfix items as Neovim makes them: file from the workspace, line and
-- byte column from 1.
local function items(locations)
  local got = {}
  for _, item in ipairs(vim.lsp.util.locations_to_items(locations, client.offset_encoding)) do
    table.insert(got, string.format("%s:%d:%d", item.filename:sub(#ws + 2), item.lnum, item.col))
  end
  return got
end

local function names(calls, side)
  local got = {}
  for _, call in ipairs(calls or {}) do
    table.insert(got, call[side].name)
  end
  return got
end

-- add, used on lines 7 and 9 of main.c, is defined on line 3 of util.c.
check("definition", items(request("textDocument/definition", at("main.c", 6, 12)) or {}), {"util.c:3:5"})
-- print_it is called after a comment of two kanji in util.c: UTF-16
-- column 13 is byte 17, Neovim's column 18.
local refs = request("textDocument/references", vim.tbl_extend("force", at("lib/print.c", 2, 6),
  {context = {includeDeclaration = true}}))
check("references", items(refs or {}), {"lib/print.c:3:6", "util.c:10:18"})

local add = request("textDocument/prepareCallHierarchy", at("main.c", 6, 12))
check("prepare", add and add[1].name, "add")
check("incoming calls", names(add and request("callHierarchy/incomingCalls", {item = add[1]}), "from"),
  {"main", "sjis_user"})
-- In the order of their first use in main.
local main = request("textDocument/prepareCallHierarchy", at("main.c", 4, 5))
check("outgoing calls", names(main and request("callHierarchy/outgoingCalls", {item = main[1]}), "to"),
  {"total", "add", "show", "TWICE"})

local symbols = {}
for _, s in ipairs(request("workspace/symbol", {query = "sh"}) or {}) do
  table.insert(symbols, s.name)
end
check("workspace symbols", symbols, {"show"})

vim.lsp.stop_client(id)
vim.wait(5000, function() return vim.lsp.get_client_by_id(id) == nil end, 20)
local f = io.open(out, "w")
f:write(#failures == 0 and "ok\n" or table.concat(failures, "\n") .. "\n")
f:close()
vim.cmd("qall!")
