// Settings of the run and the option letters that change them.
#pragma once
#include <string>

extern int dbgFlg;        // -D: traces
extern int progFlg;       // -Y clears: progress lines
extern int blankFlg;      // -K clears: blank lines in the call tree
extern int varFlg;        // -B clears: variables are not registered
extern int localFlg;      // -A: register names inside braces too
extern int localOnlyFlg;  // -A1: report only names without a definition line
extern int rootFlg;       // -R
extern int allCallFlg;    // -M, -T1: every repeated call in the call tree
extern int funcOnlyFlg;   // -F, -T2: functions only in the call tree
extern int nameOnlyFlg;   // -N, -T3: names only in .T03 and .T04
extern int relMask;       // -C: which relation lists are shown
extern int splitFlg;      // -G: the per-file function list
extern int fileColW;      // -V: width of the file-name column
extern std::string outPath;   // -O
extern std::string msgPath;   // -E

// Extensions, given as long options (--name or --name=value).
extern int lenientFlg;        // --lenient: take real-world sources in their stride
extern std::string dotPath;   // --dot: the call graph as Graphviz DOT

void OPT_Defaults();
void OPT_Set(const char *text);
[[noreturn]] void OPT_Usage();
