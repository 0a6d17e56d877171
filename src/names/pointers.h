// --real: the calls through pointers.  The reference pass notes, per file,
// the functions stored in struct members and arrays (registrations) and
// the calls through members (dispatch sites); once every file is read
// they are linked here: a dispatch site of member m links its function to
// every function registered as m, of the same struct type where both ends
// tell it, and by the member's name alone only where m has at most
// PTR_NAME_ONLY_MAX functions registered, and then only those of the
// site's near folders: its own and those of its function's direct
// callers.  A struct type's member with more than that links only the
// registrations in the near folders; so does a site of a told type for
// the registrations of no type told.  A global variable's declaration,
// in any file, tells the type of a base that is no local, and an
// object-like macro the global it reads.  A call through a member of a
// global object that its initializer names, or of a parameter of a
// table's own function, reaches that object's functions alone; no call
// reaches its own function, or a function that only stops the program.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "decl/real.h"

constexpr size_t PTR_NAME_ONLY_MAX = 16;

struct SymRec;
struct MacroTable;

struct PtrRegistration {
    SymRec *fn;
    SymRec *user;        // the variable or function it is written in
    std::string member;  // an array's own name for an array of functions
    std::string type;    // the struct ("[]" for an array), empty where not told
    const char *file;
    int line;
    bool initializer = false;   // named in an initializer, not assigned
};

struct PtrDispatch {
    SymRec *user;
    std::string member;
    std::string type;
    const char *file;
    int line;
};

struct PtrCall {
    SymRec *caller, *callee;
    size_t dispatch, registration;   // in PointerCalls' lists
};

struct PointerCalls {
    std::vector<PtrRegistration> registrations;
    std::vector<PtrDispatch> dispatches;
    std::vector<PtrCall> calls;   // in file order of the dispatch sites
};

// The facts of every file, in file order (files: each one's name), made
// into registrations, dispatch sites and the calls between them; macros
// (may be none) tell the types of chains read from a macro.
void PTR_Resolve(std::vector<PtrFacts> &facts, const std::vector<const char *> &files, const MacroTable *macros,
                 PointerCalls &out);
