// nrxt --lsp: the language server.  It reads the editor's requests on
// standard input and answers on standard output, from the index that a
// run of nrxt with --db makes over the workspace's files.
#pragma once
#include <string>
#include <vector>

struct LspStart {
    std::string program;               // this nrxt, run to make the index
    std::vector<std::string> options;  // the arguments besides --lsp, for each such run
    bool (*valueOption)(const char *); // a long option that takes the next word as its value
};

// Serves until the editor says exit, or its stream ends; the exit status.
// A build without nlohmann-json or SQLite ends with a Fatal that says so.
int LSP_Serve(const LspStart &start);
