// The kind of a record as a word, as the database and the JSON answers
// name it (and the language server reads it back).
#pragma once
#include "scan/scan_state.h"

inline const char *KIND_Word(SymKind kind)
{
    switch (kind) {
    case SymKind::FUNCTION: return "function";
    case SymKind::PROTOTYPE: return "prototype";
    case SymKind::VARIABLE: return "variable";
    case SymKind::MACRO: return "macro";
    case SymKind::COMMENT: return "comment";
    default: return "other";
    }
}
