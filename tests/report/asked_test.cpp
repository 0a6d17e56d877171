/*
 * Checks how a name the user asks for is resolved: which known names are offered for a misspelt
 * one, and how a file before a colon picks one of several functions of the same name. Both tests
 * reset the shared state, add sources, run the passes and prepare the records, in that order,
 * before they ask.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "names/tree.h"
#include "report/asked.h"
#include "report/primitives.h"
#include "unit_support.h"

namespace {

// Joins the names with single blanks in the order given, so one comparison checks the names, their
// order and their number. An empty list gives an empty string.
std::string Names(const std::vector<const SymRec *> &recs)
{
    std::string s;
    for (const SymRec *r : recs)
        s += (s.empty() ? "" : " ") + std::string(r->name);
    return s;
}

TEST(AskedNames, NearestInSpelling)
{
    UT_Reset();
    // abcd4 is defined before abcd3, so the cases can tell name order from definition order, which
    // would give abcd1 abcd2 abcd4.
    UT_AddFile("int luaD_call(void) { return 0; }\n"
               "int luaD_callnoyield(void) { return 0; }\n"
               "int luaD_rawcall(void) { return 0; }\n"
               "int count_words(void) { return 0; }\n"
               "int count_lines(void) { return 0; }\n"
               "int counter;\n"
               "#define abcd1 1\n"
               "#define abcd2 2\n"
               "#define abcd4 4\n"
               "#define abcd3 3\n"
               "int main(void) { return 0; }\n");
    UT_RunPasses();
    PrepareRecords(UT_Reports(), nameDb.treeRoot);
    struct Case {
        const char *asked, *near;
    };
    const Case cases[] = {
        {"luaD_cal", "luaD_call"},          // a letter left out
        {"coutn_words", "count_words"},     // two swapped
        {"mian", "main"},
        {"countr", "counter"},
        {"abcd", "abcd1 abcd2 abcd3"},      // as near: three, in name order
        {"abcd9", "abcd1 abcd2 abcd3"},
        {"nosuch", ""},                     // nothing within a third of its length
        {"luaD_xxxxxxxxx", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Names(ASK_Nearest(UT_Reports(), c.asked)), c.near) << c.asked;
}

TEST(AskedNames, QualifiedByTheFile)
{
    UT_Reset();
    // The first two sources each have a static helper, and the third calls one it does not define.
    const char *one = UT_AddFile("static int helper(void) { return 1; }\n"
                                 "int main(void) { return helper(); }\n");
    const char *two = UT_AddFile("int other(void) { return 0; }\n"
                                 "static int helper(void) { return 2; }\n");
    const char *three = UT_AddFile("int user(void) { return helper(); }\n");
    UT_RunPasses();
    PrepareRecords(UT_Reports(), nameDb.treeRoot);
    // strrchr gives null when there is no slash, so the path must contain one.
    const char *tail = strrchr(two, '/') + 1;

    AskedName whole = ASK_Lookup((std::string(two) + ":helper").c_str(), nullptr);
    ASSERT_EQ(whole.found, AskedName::FOUND);
    EXPECT_STREQ(whole.defFile, two);
    EXPECT_EQ(whole.defLine, 2);
    EXPECT_EQ(whole.name, "helper");
    EXPECT_TRUE(ASK_UseOf(whole, two));
    EXPECT_TRUE(ASK_UseOf(whole, three));   // defines none of its own
    EXPECT_FALSE(ASK_UseOf(whole, one));    // its own is another

    AskedName byTail = ASK_Lookup((std::string(tail) + ":helper").c_str(), nullptr);
    ASSERT_EQ(byTail.found, AskedName::FOUND);
    EXPECT_STREQ(byTail.defFile, two);

    // main exists, but in the first source: the answer has no record and lists the file that does
    // define it.
    AskedName elsewhere = ASK_Lookup((std::string(tail) + ":main").c_str(), nullptr);
    EXPECT_EQ(elsewhere.found, AskedName::NOT_IN_FILE);
    EXPECT_EQ(elsewhere.rec, nullptr);
    ASSERT_EQ(elsewhere.files.size(), 1u);
    EXPECT_STREQ(elsewhere.files[0], one);

    // Without a file, the name is tied to no definition, so the use in the first source counts
    // here although it was rejected above.
    AskedName plain = ASK_Lookup("helper", nullptr);
    ASSERT_EQ(plain.found, AskedName::FOUND);
    EXPECT_EQ(plain.defFile, nullptr);
    EXPECT_TRUE(ASK_UseOf(plain, one));

    EXPECT_EQ(ASK_Lookup("x.c:nosuch", nullptr).found, AskedName::MISSING);
    // No file before the colon, or no name after it: no qualifier.
    EXPECT_FALSE(ASK_Qualified(":helper"));
    EXPECT_FALSE(ASK_Qualified("a.c:"));
    EXPECT_STREQ(ASK_NameOf("dir/a.c:helper"), "helper");
}

} // namespace
