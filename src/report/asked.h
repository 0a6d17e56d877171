// The names a run asks about: a root of the call tree, the name of a
// callers tree (--callers) or of its use sites (--uses).  A name may be
// qualified by the file of one of its definitions, "file.c:name", where
// the program defines it more than once (the mains of its tools).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct JsonMissing;
struct ReportInput;
struct SymRec;

struct AskedName {
    enum Found { FOUND, MISSING, NOT_IN_FILE, SEVERAL_FILES };
    Found found = MISSING;
    std::string name;        // cut as the token reader cuts names
    std::string file;        // the file it was qualified by, "" for none
    SymRec *rec = nullptr;   // FOUND: its record
    // A qualified name found: the definition chosen, its file (the input
    // file's own name) and line.
    const char *defFile = nullptr;
    int defLine = 0;
    // NOT_IN_FILE: the files that define it; SEVERAL_FILES: those that fit.
    std::vector<const char *> files;
};

// Whether text names a file before the name.
bool ASK_Qualified(const char *text);
// The name of a text that may be qualified.
const char *ASK_NameOf(const char *text);
// The name as given, looked up as a name of the sources (traced with -D).
AskedName ASK_Lookup(const char *text, FILE *notFoundTo);   // notFoundTo: see TREE_Find
// The same, untraced: the call tree's roots are looked up as it is
// numbered, and traced as T01 is written, where the lookup stands in it.
AskedName ASK_Find(const char *text);
void ASK_TraceMissing(const AskedName &asked, FILE *notFoundTo);
// Whether a use made in file is one of the definition asked for: every
// use where the name is not qualified; else a use in the file of that
// definition, or in a file that defines none of the name.
bool ASK_UseOf(const AskedName &asked, const char *file);
// The message of a name not found, to the message stream; with suggest,
// a name not registered is followed by those nearest in spelling.
void ASK_TellMissing(const ReportInput &in, const AskedName &asked, bool suggest);
// What a name not found was not, for the JSON answers (with suggest, the
// names nearest to one not registered); empty for a name found.
JsonMissing ASK_WhyMissing(const ReportInput &in, const AskedName &asked, bool suggest);
// Up to three registered names nearest to name in spelling, nearest first.
std::vector<const SymRec *> ASK_Nearest(const ReportInput &in, const std::string &name);
