// The C reading rules of --real: what the declaration recognizer does
// beyond its default rules when a real program is read as C.  Included by
// decl/ and by the passes, which own the scope of the reference pass.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "decl/nametbl.h"
#include "decl/recognizer.h"

// The classes of the tokens the rules look back at, beyond the characters.
enum RealWord : int {
    RW_NAME = 0x100,   // a name that is no keyword: a use, a declarator, an unknown type
    RW_TYPE,           // a type, qualifier or storage-class word, or a name learned as one
    RW_EXTERN,
    RW_TAG,            // struct, union, enum
    RW_GOTO,
    RW_WORD,           // any other keyword: return, if, sizeof, case ...
    RW_GROUP,          // a word followed by a group stepped over: __attribute__((...)), asm(...)
    RW_TYPEOF,         // typeof(...): a group, then a type
    RW_HASHES,         // ## in a #define's body
    RW_LEARNED,        // a name the scan learned: a type name, a tag, a qualifier macro, an @word word
};

struct SymRec;

// --real: what the reference pass notes of the calls through pointers in
// one file, linked by names/pointers.cpp once every file is read.  A type
// is a struct, union or typedef name as the declarations wrote it, empty
// where none told it.
struct PtrFact {
    enum Kind : unsigned char {
        DISPATCH,   // x->m(...): the call through members, the last called
        MEMBER,     // .m = f, x->m = f: f stored in the last of members
        POSITION,   // { ..., f, ... }: f at its place in an initializer
        ONLY_CALL,  // the user's body is one call, of members[0]: { BUG("..."); }
    } kind;
    // DISPATCH, MEMBER: the type of the base (x) the members are read
    // from.  POSITION: the struct of the element f stands in.
    std::string type;
    // POSITION: the designator the place counts from (none: the start).
    std::vector<std::string> members;
    int at;       // POSITION: places after it; negative: not known
    bool array;   // POSITION: an element of an array the user is, not of a struct
    int line;
    SymRec *user;   // the function or variable it is read in
    SymRec *fn;     // MEMBER, POSITION: the function stored
    // DISPATCH, MEMBER: the base's name where its type was not told and
    // it is no local, parameter or macro parameter: a global variable's
    // type, declared in any file, may tell it, or the global an
    // object-like macro reads (the_hash_algo: the_repository->hash_algo).
    std::string base = {};
    // DISPATCH: the base is a parameter of the function, a struct's member
    // called through it: trace->reset(tr).
    bool param = false;
    // MEMBER, POSITION: f is named in an initializer (.m = f, { f }), not
    // stored by an assignment.
    bool initializer = false;
};

// A struct or union body: its members in order, each with its type.
struct StructBody {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> members;
};

struct PtrFacts {
    std::vector<PtrFact> facts;
    std::vector<StructBody> bodies;
    std::vector<std::pair<std::string, std::string>> aliases;   // typedef name, the type it names
    std::vector<std::pair<std::string, std::string>> globals;   // a top-level variable, its type
    std::vector<std::string> noreturn;   // the functions declared not to return
};

// What the scan keeps to note them: the member chain being read (x, then
// ->a, then .m), the declared types of the locals, the initializer being
// read and the struct body being read.
struct PtrScan {
    PtrFacts out;
    std::string baseName, baseType;
    bool baseOuter = false;    // baseName may be a global (see PtrFact::base)
    std::vector<std::string> chain;
    bool designator = false;   // the chain began .m in an initializer
    unsigned chainEnd = ~0u;   // the token count at its last name
    unsigned indexEnd = ~0u;   // ... at the ']' of chain[...]
    // Each '[' open: the chain it follows, if it does, kept while the
    // index is read.
    struct Indexed {
        bool follows;
        std::string baseName, baseType;
        bool baseOuter;
        std::vector<std::string> chain;
    };
    std::vector<Indexed> brackets;
    std::unordered_map<std::string, std::string> localTypes, paramTypes;
    std::string declType;      // of the declaration being read
    std::string varType;       // of the top-level variable last named
    bool varArray = false;
    bool inInit = false;       // in its initializer
    struct Place {
        std::string designator;
        int at;
    };
    std::vector<Place> places;   // the initializer's braces open
    bool pending = false;        // the name handed on is stored so:
    PtrFact stored;
    bool inTypedef = false;
    bool typedefTag = false;     // ... and its struct type was read
    std::string typedefType;
    StructBody body;             // the struct body being read
    std::vector<std::string> segment;   // the words of its member being read
    std::string segType, inner;
    int segParens = 0, segBrackets = 0, segGroups = 0;
    bool segTag = false, segBits = false;
    // The top-level declaration being read says its function does not
    // return (_Noreturn, a macro of __attribute__((noreturn))); the name
    // it declares with a parameter list.
    bool noreturn = false;
    std::string topFunction;
    // The function body being read: whether it is one call so far, and
    // the names of its parameters of a struct type.
    enum { NO_BODY, BODY_START, BODY_CALL, BODY_CALLED, BODY_MORE } bodyState = NO_BODY;
    std::string bodyCall;
    std::unordered_set<std::string> params;
};

// The names the reference pass hides inside one function, and the
// parameters of the #define being read.
struct RealScope {
    NameSet locals;   // parameters and locals of the function
    NameSet params;   // the parameters of the last function header, for its body
    NameSet macro;    // the parameters of the #define being read
    PtrScan ptr;
};

// The words --real knows beyond the default keywords, made known once
// before the first scan.
void REAL_AddKeywords();
// The class of a known name (hash: its NIDX_Hash).
int REAL_WordClass(const char *name, size_t len, unsigned hash);

// Called by SYM_Get with --real.
void REAL_StartFile(Recognizer &rd);
void REAL_KnownWord(Recognizer &rd, const char *name, size_t len, unsigned hash);   // a known name was met
bool REAL_Punct(Recognizer &rd, int c);                  // a character token: true when it took it (a brace of extern "C")
// A top-level name, next the character after it, that defines nothing.
// A parameter list written through a macro, f OF((int a)), is read here:
// next is then its '('.
bool REAL_SkipTopName(Recognizer &rd, int &next);
// A name inside a body (or a top-level initializer) that is no use.
bool REAL_HiddenUse(Recognizer &rd, int next, unsigned hash);   // hash: the name's NIDX_Hash
void REAL_NameHanded(Recognizer &rd);   // a name was handed on, or passed over
void REAL_TypeSeen(Recognizer &rd);     // a struct, union or enum type was read
void REAL_Closed(Recognizer &rd);       // the ')' after (name was read by the lookahead
// The reference pass's notes of calls through pointers: a name in a body
// or initializer, its next character read (next), before its token is
// pushed; a top-level name the same; a member declared in a struct body.
void REAL_PointerName(Recognizer &rd, const char *name, size_t len, int next);
void REAL_PointerTop(Recognizer &rd, const char *name, size_t len, int next);
void REAL_BodyWord(Recognizer &rd, const char *name);
// After a struct, union or enum keyword and its tag in the reference
// pass: a body that follows is stepped over.
void REAL_AfterTag(Recognizer &rd, const char *tag);   // tag: empty when none
// A top-level name followed by its parameter list, whose '(' is read:
// the list read and what follows it looked at; what the name is.
// starred: (*name)(...), a pointer to a function.
SymKind REAL_Header(Recognizer &rd, bool starred);
// A top-level invocation name(...) of a function-like macro of the
// program, its '(' read: the expansion is put in front of the text to read
// (true); else the arguments are put back, to be read as a parameter list.
bool REAL_Expand(Recognizer &rd, const char *name);
// After a #define marker in the reference pass: the macro name handed on
// (true), its body to be read by the calls after.
bool REAL_DefineStart(Recognizer &rd);
void REAL_DefineBody(Recognizer &rd);   // the next use in the body, or its end
// The body of a #define in the registration pass, to its line end:
// whether it holds only qualifier words, so that the macro is one.
bool REAL_DefineIsQualifier(Recognizer &rd);
