// The names a run asks about: a root of the call tree, the name of a
// callers tree (--callers) or of its use sites (--uses).
#pragma once
#include <string>
#include <vector>

struct SymRec;

struct AskedName {
    std::string name;     // cut as the token reader cuts names
    SymRec *rec = nullptr;   // null: not registered
};

// The name as given, looked up as a name of the sources (traced with -D).
AskedName ASK_Lookup(const char *text);
// The message of a name that names no record, to the message stream; with
// suggest, the registered names nearest to it in spelling follow.
void ASK_TellMissing(const AskedName &asked, bool suggest);
// Up to three registered names nearest to name in spelling, nearest first.
std::vector<const SymRec *> ASK_Nearest(const std::string &name);
