#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decl/nametbl.h"
#include "scan/preproc.h"
#include "unit_support.h"

namespace {

const char *const initial[] = {
    "", "auto", "break", "case", "char", "const", "continue", "default", "defined",
    "do", "double", "else", "enum", "extern", "float", "for", "goto", "if", "int",
    "long", "register", "return", "short", "signed", "sizeof", "static", "struct",
    "switch", "typedef", "typeof", "union", "unsigned", "void", "volatile", "while",
};

// A lookup inside braces, as the scan makes it.
bool KnownInBody(const char *name)
{
    size_t len = strlen(name);
    return NAME_KnownInBodyHashed(scan.knownView, name, len, NIDX_Hash(name, len));
}

TEST(NameTable, InitLoadsTheKeywordsInByteOrder)
{
    UT_Reset();
    ASSERT_EQ(known.nameCnt, 35);
    for (int i = 0; i < 35; i++)
        EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, initial[i]), i) << initial[i];
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, "if"), 17);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, "while"), 34);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, ""), 0);
    for (const char *key : {"iff", "i", "inline", "zzz", "Auto", "\x95\x5C"})
        EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, key), -1) << key;
}

TEST(NameTable, FindServesTheDirectiveTable)
{
    const char *const dirs[] = {"elif", "else", "endif", "if", "ifdef", "ifndef"};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(NAME_Find(dirTbl, 6, dirs[i]), i) << dirs[i];
    EXPECT_EQ(NAME_Find(dirTbl, 6, "define"), -1);
    EXPECT_EQ(NAME_Find(dirTbl, 6, "ifdefx"), -1);
}

TEST(NameTable, InsertKeepsTheOrderAndRefusesDuplicates)
{
    UT_Reset();
    // Upper case before '_' before lower case; bytes from 0x80 last; a
    // prefix before the longer name.
    EXPECT_EQ(NAME_Insert(known.nameTbl, known.nameCnt, "FILE"), 0);
    EXPECT_EQ(NAME_Insert(known.nameTbl, known.nameCnt, "_x"), 0);
    EXPECT_EQ(NAME_Insert(known.nameTbl, known.nameCnt, "\x95\x5C"), 0);
    EXPECT_EQ(NAME_Insert(known.nameTbl, known.nameCnt, "i"), 0);
    ASSERT_EQ(known.nameCnt, 39);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, ""), 0);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, "FILE"), 1);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, "_x"), 2);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, "auto"), 3);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, "goto"), 18);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, "i"), 19);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, "if"), 20);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, "while"), 37);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, "\x95\x5C"), 38);
    for (int i = 1; i < known.nameCnt; i++)
        EXPECT_LT(std::string(known.nameTbl[i - 1]), std::string(known.nameTbl[i])) << i;

    // Equal text in another buffer: refused, and the entry keeps its pointer.
    char dupIf[] = "if", dupFile[] = "FILE";
    const char *before = known.nameTbl[20];
    EXPECT_EQ(NAME_Insert(known.nameTbl, known.nameCnt, dupIf), -1);
    EXPECT_EQ(NAME_Insert(known.nameTbl, known.nameCnt, dupFile), -1);
    EXPECT_EQ(NAME_Insert(known.nameTbl, known.nameCnt, ""), -1);
    EXPECT_EQ(known.nameCnt, 39);
    EXPECT_EQ(known.nameTbl[20], before);
    EXPECT_EQ(NAME_Find(known.nameTbl, known.nameCnt, "FILE"), 1);
}

} // namespace

namespace {

// A scan done ahead sees the known names through a view; it stands until a
// name it took for unknown is learned by a file before it.
TEST(NameTable, ViewStandsUntilANameTakenForUnknownIsLearned)
{
    UT_Reset();
    NAME_StartLog();
    KnownView v;
    size_t from = NAME_OpenView(v);
    scan.knownView = &v;
    EXPECT_FALSE(NAME_Known(scan.knownView, "T"));
    EXPECT_TRUE(NAME_Known(scan.knownView, "int"));
    NAME_Learn(scan.knownView, "own");   // learned by the file itself: no note
    EXPECT_TRUE(NAME_Known(scan.knownView, "own"));
    EXPECT_FALSE(KnownInBody("local"));
    scan.knownView = nullptr;
    EXPECT_FALSE(NAME_Known(scan.knownView, "own"));   // not learned for the main thread yet

    EXPECT_TRUE(NAME_ViewStands(v, from));
    NAME_Learn(scan.knownView, "other");
    NAME_Learn(scan.knownView, "local");   // inside braces only: it does not count ...
    EXPECT_TRUE(NAME_ViewStands(v, from));
    NAME_Learn(scan.knownView, "T");
    EXPECT_FALSE(NAME_ViewStands(v, from));
    EXPECT_FALSE(NAME_ViewStands(v, from));   // asked again, the answer stays

    // ... unless a #define of a known name took the line of a name before.
    size_t again = NAME_OpenView(v);
    scan.knownView = &v;
    EXPECT_FALSE(KnownInBody("x"));
    NAME_NoteStaleLine(scan.knownView);
    scan.knownView = nullptr;
    NAME_Learn(scan.knownView, "x");
    EXPECT_FALSE(NAME_ViewStands(v, again));
}

// A name that a file before will learn is taken for known; the scan stands
// only if that file did learn it.
TEST(NameTable, ExpectedNameStandsOnlyOnceLearned)
{
    UT_Reset();
    NAME_StartLog();
    KnownView v;
    size_t from = NAME_OpenView(v);
    v.expected.Add("T");
    scan.knownView = &v;
    EXPECT_TRUE(NAME_Known(scan.knownView, "T"));
    EXPECT_FALSE(NAME_Known(scan.knownView, "U"));
    NAME_Learn(scan.knownView, "T");   // known already: the file does not learn it itself
    scan.knownView = nullptr;
    EXPECT_TRUE(v.own.Empty());
    EXPECT_TRUE(NAME_ViewStands(v, from));
    EXPECT_FALSE(NAME_AssumedLearned(v));
    NAME_Learn(scan.knownView, "T");
    EXPECT_TRUE(NAME_ViewStands(v, from));   // T was not taken for unknown
    EXPECT_TRUE(NAME_AssumedLearned(v));
}

// The hash reads a name's last bytes in pieces; they must make the word
// the bytes make, zero-padded, whatever the length and the bytes beyond.
TEST(NameTable, HashTailIsTheZeroPaddedWord)
{
    const char text[] = "\xff\x01" "abcdefg\x80" "hijklmnop";
    for (size_t at = 0; at < 8; at++)
        for (size_t len = 1; len < 8; len++) {
            uint64_t w = 0;
            memcpy(&w, text + at, len);
            EXPECT_EQ(NIDX_Tail(text + at, len), w) << "at " << at << ", length " << len;
        }
}

} // namespace
