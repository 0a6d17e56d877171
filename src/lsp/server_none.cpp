// Built without nlohmann-json or without SQLite: --lsp says which and ends.
#include "lsp/server.h"

#include "base/fatal.h"
#include "base/texts.h"

int LSP_Serve(const LspStart &)
{
#ifdef NRXT_HAVE_JSON
    const char *why = "built without SQLite (apt-get install libsqlite3-dev)";
#else
    const char *why = "built without nlohmann-json (apt-get install nlohmann-json3-dev)";
#endif
    FATAL_Throw(1, Fatal::MESSAGES, TXT_LSP_UNAVAILABLE, why);
}
