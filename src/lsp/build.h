// The index made: nrxt itself is run over the workspace with --db into a
// temporary file, which the server then reads.  The passes keep their
// state for one run in one process; a run of their own keeps the server
// free of it, and a run that fails leaves the last index standing.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "lsp/index.h"
#include "lsp/workspace.h"

namespace lsp {

struct BuildPlan {
    std::string program;               // this nrxt
    std::vector<std::string> options;  // the server's own arguments, passed on
    Workspace workspace;
    std::string tempDir;               // the server's, for the runs' files
    bool (*valueOption)(const char *) = nullptr;
};

struct Built {
    std::unique_ptr<Index> index;   // null when the run failed
    int status = 0;                 // the run's exit status
    std::string failure;            // its messages, UTF-8, when it failed
    int files = 0;
    int ms = 0;
};

// One run over the workspace as it is now; serial names its files.
Built BuildIndex(const BuildPlan &plan, int serial);
// A run under way is stopped (the server ends).
void StopBuild();

} // namespace lsp
