// The names a run asks about: a root of the call tree, the name of a
// callers tree (--callers) or of its use sites (--uses).
#pragma once
#include <string>

struct SymRec;

struct AskedName {
    std::string name;     // cut as the token reader cuts names
    SymRec *rec = nullptr;   // null: not registered
};

// The name as given, looked up as a name of the sources (traced with -D).
AskedName ASK_Lookup(const char *text);
// The message of a name that names no record, to the message stream.
void ASK_TellMissing(const AskedName &asked);
