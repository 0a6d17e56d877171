/*
 * Tests the macro table from reading #define lines to expanding a call. Load turns a text into a
 * MacroFile and takes that into a MacroTable, which the tests then ask. The tests compare
 * expansions token by token, sort expanded texts into those that make definitions and those that
 * do not, look up function-like names by hash, and require an expansion that grows too large to
 * fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "decl/macros.h"

namespace {

// The table of the #define lines of text, as one file gives them.
void Load(MacroTable &table, const std::string &text)
{
    // One call of Load stands for one source file: its macros are gathered here first, and the
    // table learns them from MACRO_Take afterwards.
    MacroFile file;
    MACRO_Read(text, file);
    MACRO_Take(table, file);
}

struct ExpandCase {
    // Shown when a row fails; a leading "..." carries on the sentence of the row before.
    const char *what;
    const char *defines;
    const char *name;
    // The text between the call's parentheses, without them. In "g, 1, (2, 3)" the comma inside
    // the inner pair separates nothing, so V gets g and the rest 1, (2, 3).
    const char *args;
    // False where no expansion may come out: a wrong number of arguments, an object-like macro, or
    // a name that was never defined.
    bool made;
    const char *out;   // the tokens, one blank between each two
};

// Each expected text follows from the preprocessor's rules by hand.
const ExpandCase cases[] = {
    {"a parameter replaced", "#define F(x) int x;\n", "F", "a", true, "int a ;"},
    {"# makes a string", "#define S(x) char *s = #x;\n", "S", "a + b", true, "char * s = \"a + b\" ;"},
    {"## joins two tokens", "#define J(n) int made_##n(void);\n", "J", "one", true, "int made_one ( void ) ;"},
    {"## on both sides", "#define J3(a, b) int a##_##b;\n", "J3", "x, y", true, "int x_y ;"},
    {"__VA_ARGS__ takes the rest", "#define V(f, ...) f(__VA_ARGS__)\n", "V", "g, 1, (2, 3)", true, "g ( 1 , ( 2 , 3 ) )"},
    {"a named rest", "#define N(f, args...) f(args)\n", "N", "g, 1, 2", true, "g ( 1 , 2 )"},
    {", ## __VA_ARGS__ drops its comma when empty", "#define E(f, ...) f(0, ## __VA_ARGS__)\n", "E", "g", true, "g ( 0 )"},
    {"nested macros", "#define A(n) B(n, int)\n#define B(n, t) t n##_at(void);\n", "A", "slab", true,
     "int slab_at ( void ) ;"},
    {"an object-like macro in the body", "#define T long\n#define D(n) T n;\n", "D", "v", true, "long v ;"},
    {"an argument expanded before it replaces", "#define T long\n#define D(n) int n;\n", "D", "T", true, "int long ;"},
    {"... but not next to ##", "#define T long\n#define P(n) int n##_x;\n", "P", "T", true, "int T_x ;"},
    {"a macro never expands inside itself", "#define R(x) R(x) + 1\n", "R", "2", true, "R ( 2 ) + 1"},
    {"too few arguments", "#define F2(a, b) a b\n", "F2", "x", false, ""},
    {"too many arguments", "#define F1(a) a\n", "F1", "x, y", false, ""},
    {"no arguments where none are taken", "#define Z() int z;\n", "Z", "", true, "int z ;"},
    {"an object-like macro is not invoked", "#define O int o;\n", "O", "", false, ""},
    {"the first definition stands", "#define F(x) first x\n#define F(x) second x\n", "F", "a", true, "first a"},
    {"... but one under #ifndef of its name gives way", "#ifndef F\n#define F(x) default x\n#endif\n#define F(x) arch x\n", "F",
     "a", true, "arch a"},
    {"... as under #if !defined(NAME)", "#if !defined(F)\n#define F(x) default x\n#endif\n#define F(x) arch x\n", "F", "a",
     true, "arch a"},
    {"... not in its #else", "#ifndef F\n#else\n#define F(x) other x\n#endif\n#define F(x) later x\n", "F", "a", true, "other a"},
    {"a continued line", "#define L(x) int \\\n x;\n", "L", "a", true, "int a ;"},
    {"a #define in a comment is none", "/* #define C(x) x */\n", "C", "a", false, ""},
    {"M (a) has the body (a)", "#define M (a) x\n", "M", "", false, ""},
};

// In J3 with "x, y" the two ## join x, _ and y into the single token x_y. With T defined as long,
// D expands its argument to long before placing it, while P keeps T because it stands beside ##,
// giving T_x.
TEST(Macros, ExpandAsThePreprocessor)
{
    for (const ExpandCase &c : cases) {
        // Rows reuse names such as F, and the first definition stands, so a shared table would
        // answer with an earlier row's macro.
        MacroTable table;
        Load(table, c.defines);
        std::string out;
        bool made = MACRO_Expand(table, c.name, c.args, out);
        EXPECT_EQ(made, c.made) << c.what;
        // The text is compared only when success was both expected and reported; a wrong result is
        // already noted above.
        if (made && c.made) {
            EXPECT_EQ(out, c.out) << c.what;
        }
    }
}

// An empty text passes, and so does a function header whose body is still to come. A brace left
// open or a closing parenthesis without its partner makes the answer false, even if the text
// starts like a declaration.
TEST(Macros, OnlyDeclarationsMakeDefinitions)
{
    const struct {
        // Spelled as the expansions above are, with one blank between tokens.
        const char *text;
        bool makes;
    } texts[] = {
        {"", true},                                        // it stands for nothing
        {"long sys_read ( long a ) { return 0 ; }", true},
        {"static long do_sys_read ( long a )", true},       // a header, its body follows
        {"static int ( * init_f ) ( void ) = f ;", true},
        {"int made_x ;", true},
        {"__attribute__ ( ( format ( printf , 1 , 2 ) ) )", true},
        {"do { } while ( 0 )", false},                     // a statement
        {"( wrapped_impl ( x ) , 0 )", false},             // an expression
        {"__raw_spin_lock ( lock )", false},               // a call
        {"if ( x ) f ( )", false},
        {"struct s x = {", false},                         // another macro closes it
        {"int a ) ;", false},
    };
    for (const auto &c : texts)
        EXPECT_EQ(MACRO_MakesDefinitions(c.text), c.makes) << c.text;
}

TEST(Macros, FunctionLikeNamesAreAskedAtOneLook)
{
    MacroTable table;
    // The blank after P makes (x) its body, so P is object-like just as O is; Q is left undefined
    // to test a miss.
    Load(table, "#define F(x) x\n#define O 1\n#define P (x)\n");
    auto like = [&](const char *name) {
        std::string n(name);
        // The length and the hash must come from the same bytes as the name, since the lookup is
        // handed all three.
        return MACRO_IsFunctionLike(table, n.c_str(), n.size(), NIDX_Hash(n.data(), n.size()));
    };
    EXPECT_TRUE(like("F"));
    EXPECT_FALSE(like("O"));
    EXPECT_FALSE(like("P"));
    EXPECT_FALSE(like("Q"));
}

// The macros here do not recurse, so the rule that a macro never expands inside itself cannot stop
// them; the size of the result has to.
TEST(Macros, AnExpansionThatGrowsWithoutEndIsGivenUp)
{
    MacroTable table;
    std::string defs;
    // Each level doubles: 2^40 tokens at the top.
    for (int i = 0; i < 40; i++)
        defs += "#define L" + std::to_string(i) + "(x) L" + std::to_string(i + 1) + "(x) L" + std::to_string(i + 1) + "(x)\n";
    // Ends the chain: L0(a) becomes two calls of L1, then four of L2, and so on to 2^40 copies of
    // a.
    defs += "#define L40(x) x\n";
    Load(table, defs);
    std::string out;
    // Only the false result is checked; what out holds after giving up is left open.
    EXPECT_FALSE(MACRO_Expand(table, "L0", "a", out));
}

}
