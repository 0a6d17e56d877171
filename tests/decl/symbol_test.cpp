#include <gtest/gtest.h>

#include <string>

#include "decl/symbol.h"
#include "driver/options.h"
#include "names/passes.h"
#include "names/tree.h"
#include "scan/preproc.h"
#include "scan/token.h"
#include "unit_support.h"

namespace {

// One scan of text with SYM_Get, as a pass does. Every result with a name
// becomes "name/kind/depth/line"; with regions, the depth-0 results become
// "name@regionLine", and regionLine is cleared after each of them as the
// name tree does for a new top-level record.
std::string Scan(const std::string &text, int pass, int var, bool regions = false)
{
    scan.passFlg = pass;
    scan.varFlg = var;
    UT_OpenSource(text);
    scan.braceLvl = 0;
    SRC_Reset(scan);
    UT_Place().regionLine = 1;   // as a file's registration starts
    std::string out;
    while (SYM_Get(scan)) {
        if (!scan.tokBuf[0])
            continue;
        std::string s;
        if (!regions)
            s = std::string(scan.tokBuf) + "/" + std::to_string(static_cast<int>(scan.symKind)) + "/" +
                std::to_string(scan.braceLvl) + "/" + std::to_string(scan.symLine);
        else if (scan.braceLvl == 0)
            s = std::string(scan.tokBuf) + "@" + std::to_string(UT_Place().regionLine);
        else
            continue;
        if (scan.braceLvl == 0)
            UT_Place().regionLine = 0;
        out += (out.empty() ? "" : " ") + s;
    }
    EXPECT_STREQ(scan.tokBuf, "");
    UT_CloseSource();
    return out;
}

struct SymCase {
    const char *text;
    int pass;   // 1: the reference pass, after a registration pass over the same text
    int var;    // varFlg of the registration pass
    const char *want;
};

TEST(SymGet, ReportsNamesWithKindDepthAndLine)
{
    const SymCase cases[] = {
        {"int main(int argc, char *argv[])\n{\n\tint n = f(argc);\n\treturn n;\n}\n", 0, 1,
         "main/1/0/1 n/3/1/3 f/1/1/3 argc/3/1/3 n/3/1/4"},
        {"int f(void);\nextern int g(), h();\nint (*fp)(int);\nint (name)(void) { }\n", 0, 1,
         "f/2/0/1 g/2/0/2 h/2/0/2 fp/2/0/3 name/1/0/4"},
        {"static char buf[MAX];\nint x = y;\n", 0, 1, "buf/3/0/1 x/3/0/2 y/3/0/2"},
        {"int x;\nint f(void);\n", 0, 0, "f/2/0/2"},
        {"int f(a, b)\nint a;\n{\n\treturn a;\n}\n", 0, 1, "f/1/0/1 a/3/0/2 a/3/1/4"},
        // The line of a macro is that of its name; a known name gives kind 0
        // and leaves symLine; a bare #define takes the next line with it.
        {"#define MAX 10\n#define F(x) ((x) + g(y))\nint a;\n#define const\n"
         "#define \\\n  LONG 1\nint b;\n#define\nint c;\nint d;\n",
         0, 1, "MAX/4/0/1 F/4/0/2 a/3/0/3 const/0/0/3 LONG/4/0/6 b/3/0/7 d/3/0/10"},
        {"typedef struct tag { int a; } T;\nT v;\nstruct tag w;\n", 0, 1, "v/3/0/2 w/3/0/3"},
        {"typedef struct tag { int a; } T;\nT v;\nstruct tag w;\n", 1, 1, "a/3/1/1 v/3/0/2 w/3/0/3"},
        // The parameter names of a function pointer type become type names.
        {"typedef int (*cmp)(const void *a, const void *b);\nint a;\nint c;\n", 0, 1, "c/3/0/3"},
        {"typedef int (*cmp)(const void *a, const void *b);\nint a;\nint c;\n", 1, 1, "c/3/0/3"},
        // A tag followed directly by '{' (also across a line end) hides the
        // body; a blank before it does not.
        {"struct s{ int m; };\nint v;\n", 0, 1, "v/3/0/2"},
        {"struct s{ int m; };\nint v;\n", 1, 1, "m/3/1/1 v/3/0/2"},
        {"struct s { int m; };\nint v;\n", 0, 1, "m/3/1/1 v/3/0/2"},
        {"struct t\n  { int m; } x;\n", 0, 1, "x/3/0/2"},
        {"struct t *p;\nstruct t q;\n", 0, 1, "p/3/0/1 q/3/0/2"},
        {"enum color { RED, GREEN };\n", 0, 1, "RED/3/1/1 GREEN/3/1/1"},
        {"void t(void)\n{\n\tfoo(bar);\n\tx = (y)(z);\n}\n", 1, 1,
         "t/1/0/1 foo/1/1/3 bar/3/1/3 x/3/1/4 y/1/1/4 z/3/1/4"},
        // A typedef with a brace group inside a body steps over the group,
        // so the braces stay balanced and its members are not collected.
        {"void f(void)\n{\n\ttypedef struct { int a; } T;\n\tT v;\n\tg(v);\n}\nint z;\nint a;\n", 0, 1,
         "f/1/0/1 v/3/1/4 g/1/1/5 v/3/1/5 z/3/0/7 a/3/0/8"},
    };
    for (const SymCase &c : cases) {
        UT_Reset();
        std::string got = Scan(c.text, 0, c.var);
        if (c.pass == 1)
            got = Scan(c.text, 1, 1);
        EXPECT_EQ(got, c.want) << c.text << " pass " << c.pass;
    }
}

struct RulesCase {
    const char *what;
    ScanRules rules;
    const char *text;
    int pass;
    const char *want;
};

// The --lenient rules, each where it changes what the scan sees.
TEST(SymGet, LenientRules)
{
    const RulesCase cases[] = {
        {"#if 0 text is stepped over, nested groups and all", ScanRules::LENIENT,
         "int f(void)\n{\n#if 0\n    } else if (don't) {\n#ifdef X\n#endif\n#define DEAD 1\n#endif\n    g();\n}\nint h;\n", 0,
         "f/1/0/1 g/1/1/9 h/3/0/11"},
        {"#if 0 ends at its #else", ScanRules::LENIENT, "#if 0\nint a;\n#else\nint b;\n#endif\n", 0, "b/3/0/4"},
        {"#if 00 is no #if 0", ScanRules::LENIENT, "#if 00\nint a;\n#endif\n", 0, "a/3/0/2"},
        {"a parenthesis group split across branches", ScanRules::BRANCHES,
         "int\n#ifdef X\nf (int a,\n#else\nf (a, b,\n#endif\n   int c)\n{\n}\nint h;\n", 0, "f/1/0/3 h/3/0/10"},
        {"#endif takes a first branch's depth below 0", ScanRules::BRANCHES,
         "#if B\n}\n#else\n#endif\nint v;\n{\n", 0, "v/3/-1/5"},
        {"a tag is no type name", ScanRules::LENIENT,
         "struct resize { int w; };\nvoid resize(struct resize *r) { }\nint v;\n", 0, "w/3/1/1 resize/1/0/2 v/3/0/3"},
        {"a tag is not looked up as a use", ScanRules::LENIENT, "void g(void) { struct resize *p; resize(0); }\n", 1,
         "g/1/0/1 p/3/1/1 resize/1/1/1"},
        {"the names of top-level initializers are no definitions", ScanRules::LENIENT,
         "static char *p = NULL;\nint x = FOO, y;\nconst int n = ARRAY_SIZE(t) - 1;\nint t2[] = { a, f(b) };\n"
         "int k = (x == 1);\nM(x = 1) int z;\n",
         0, "p/3/0/1 x/3/0/2 y/3/0/2 n/3/0/3 t2/3/0/4 a/3/1/4 f/1/1/4 b/3/1/4 k/3/0/5 M/1/0/6 z/3/0/6"},
        {"escapes after the second character of a constant", ScanRules::LENIENT,
         "int f(void) { return 'a\\\\' + 'a\\'' + '\\'\\''; }\nint g;\n", 0, "f/1/0/1 g/3/0/2"},
        {"a string in a #define line opens no comment", ScanRules::LENIENT,
         "#define S \"/* x\"\n#error don't\nint a;\n/* */\n", 0, "S/4/0/1 a/3/0/3"},
        {"a constant of one real line end", ScanRules::LENIENT, "int f(void) { return '\n' + 'ab'; }\nint g;\n", 0,
         "f/1/0/1 g/3/0/3"},
    };
    for (const RulesCase &c : cases) {
        UT_Reset();
        SCAN_SetRules(scan, c.rules);
        std::string got = Scan(c.text, 0, 1);
        if (c.pass == 1)
            got = Scan(c.text, 1, 1);
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(SymGet, RegionLineFollowsTheFirstTopLevelCloseAfterANewRecord)
{
    UT_Reset();
    // The '}' of struct s finds regionLine already set and leaves it.
    EXPECT_EQ(Scan("int f(void)\n{\n}\nstruct s { int m; };\nint g(void)\n{\n}\n\nint h;\n", 0, 1, true),
              "f@1 g@4 h@8");
}

} // namespace
