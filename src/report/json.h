// The answers of --format=json: gathered as the trees and the use sites
// are made, then written as one JSON document (UTF-8) by a JSON library
// (nlohmann-json).  Built without it, --format=json ends the run.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct FileNode;
struct SymRec;

// One line of a tree, in the order written: its level places it.
struct JsonLine {
    const SymRec *rec;
    const char *file;    // the place the line shows: the record's, or the
    int line;            // definition asked for
    int level;
    int group, seq;      // the number the line shows; group 0: none
    bool expanded;       // its children are given here
    const char *mark;    // a callers tree's line met again: "above", "below", "cycle"
    bool more;           // --depth left out its children
    bool namedOnly;      // --real: it only names the name above it
};

// What a name asked for was not: "suggestions" (names nearest to one not
// registered), "definedIn" (a file that fits no definition), "fits" (a
// file that fits several); empty for a name found.
struct JsonMissing {
    std::string why;
    std::vector<std::string> names;
};

struct JsonTree {
    std::string asked;   // as given
    JsonMissing missing;
    std::vector<JsonLine> lines;   // none for a name not found
};

struct JsonGroup {
    int number;
    std::string title;
    std::vector<JsonTree> roots;
};

struct JsonUse {
    const FileNode *file;
    int line;
    const SymRec *user;
    std::string text;    // the line's, in UTF-8
    bool calls;
};

struct JsonUses {
    std::string asked;
    JsonMissing missing;
    const SymRec *rec = nullptr;   // the name, at the place of the
    const char *file = nullptr;    // definition asked for
    int line = 0;
    std::vector<JsonUse> sites;
};

// A step of a chain of --path: the name reached, and whether the step
// before reaches it through a pointer only (--real).
struct JsonStep {
    const SymRec *rec;
    bool ptr;
};

// One end of --path, as asked.
struct JsonEnd {
    std::string asked;
    JsonMissing missing;
};

struct JsonPath {
    JsonEnd from, to;
    std::vector<std::vector<JsonStep>> chains;   // shortest first
};

struct JsonAnswers {
    bool treeAsked = false;   // the call tree is one of the answers
    std::vector<JsonGroup> groups;
    std::vector<JsonTree> callers;
    std::vector<JsonUses> uses;
    bool pathAsked = false;   // --path: the document has its key
    JsonPath path;
};

// Whether this nrxt was built with the JSON library.
bool JSON_Available();
// The document; real says whether the uses tell a call from a name.
void JSON_Write(FILE *fp, const JsonAnswers &answers, bool real);
