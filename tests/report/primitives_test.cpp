/*
 * Checks the report writers from single lines up to whole reports, comparing the bytes written
 * with text built by hand. The tests share global settings, records and a report buffer, so they
 * begin with UT_Reset. Those that need records add sources, run the passes and call PrepareRecords
 * before they write or ask anything. Out cuts the text of one writer from the buffer, and Sjis
 * brings the expected text into the report's code page.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "decl/symbol.h"
#include "driver/args.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "names/passes.h"
#include "names/tree.h"
#include "report/calltree.h"
#include "report/numbering.h"
#include "report/primitives.h"
#include "report/relations.h"
#include "scan/token.h"
#include "unit_support.h"

namespace {

// Report text is code page 932; expected texts are written in UTF-8 here.
std::string Sjis(const std::string &utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    // Two bytes for each input byte are more than enough: a half-width katakana takes three bytes
    // in UTF-8 and one in CP932.
    std::string out(utf8.size() * 2 + 1, '\0');
    char *in = const_cast<char *>(utf8.data());
    size_t inLeft = utf8.size();
    char *o = &out[0];
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // A failed conversion is reported here, but the test goes on with the part that was converted.
    EXPECT_NE(rc, static_cast<size_t>(-1)) << utf8;
    // outLeft is the room iconv did not use, so this keeps just the bytes written.
    out.resize(out.size() - outLeft);
    return out;
}

// What f writes to the report stream, bound as the driver binds a
// writer's.
template <class F> std::string Out(F f)
{
    // The buffer may already hold text from earlier calls; what f adds begins at this offset.
    size_t before = UT_Report().size();
    {
        // The inner block ends the stream's life before the buffer is read back. The column width
        // is handed over here, so a test must set it before it calls Out.
        OutStream to(UT_ReportStream(), UT_Settings().fileColW);
        f();
    }
    return UT_Report().substr(before);
}

std::string Blanks(int n) { return std::string(n, ' '); }

// An unknown name fails the test but still returns null and lets it run on, so callers that read
// the record rely on the name being there.
SymRec *Find(const char *name)
{
    SymRec *r = TREE_Find(name, nullptr);
    EXPECT_NE(r, nullptr) << name;
    return r;
}

TEST(ReportPrimitives, FileColumn)
{
    struct Case {
        int width;
        const char *file;
        int line;
        std::string want;
    };
    // The name is right-aligned to the width, the number to five places after a blank. For a.c and
    // 10 that is 12 + 1 + 5 and 3 for the colon part, 21 in all. A name or number too long for its
    // place is written whole and pushes the rest along.
    const Case cases[] = {
        {12, "a.c", 10, Blanks(9) + "a.c" + Blanks(4) + "10 : "},   // 21 bytes
        {12, "abcdefghijkl.cp", 3, "abcdefghijkl.cp" + Blanks(5) + "3 : "},   // 15 bytes overflow
        {12, "abcdefghijkl", 7, "abcdefghijkl" + Blanks(5) + "7 : "},
        {12, nullptr, 0, Blanks(17) + "0 : "},
        {0, "a.c", 123456, "a.c 123456 : "},
        {4, "----", 0, "----" + Blanks(5) + "0 : "},
    };
    for (const Case &c : cases) {
        UT_Reset();
        UT_Settings().fileColW = c.width;
        EXPECT_EQ(Out([&] { WriteFileColumn(c.file, c.line); }), c.want) << c.want;
    }
}

TEST(ReportPrimitives, TreeLine)
{
    struct Case {
        const char *name;
        int kind, group, seq, usedCols;
        bool cross, repeats;
        const char *comment;
        std::string want;
    };
    const std::string fu = Sjis("ﾌ");
    // In these cases col and the fill add up to 48, or to 32 when col is below 16: col 15 gets 17
    // blanks, but col 16 gets 32. Group 12 makes the reference number one character longer, which
    // is why usedCols 24 gives col 32 there and 31 for group 1. A seq of -1 is written as four
    // question marks.
    const Case cases[] = {
        // col = 6 + 3 + 9 = 18
        {"sub", 1, 1, 1, 9, true, false, nullptr, fu + " sub" + Blanks(30) + "1.0001" + Sjis(" ｸﾞ") + "\n"},
        // col = 6 + 1 + usedCols
        {"f", 1, 1, 0, 25, false, false, nullptr, fu + " f" + Blanks(16) + "1.0000\n"},   // col 32
        {"f", 1, 1, 0, 24, false, false, nullptr, fu + " f" + Blanks(17) + "1.0000\n"},   // col 31
        {"f", 1, 1, 0, 8, false, false, nullptr, fu + " f" + Blanks(17) + "1.0000\n"},    // col 15
        {"f", 1, 1, 0, 9, false, false, nullptr, fu + " f" + Blanks(32) + "1.0000\n"},    // col 16
        {"f", 1, 1, 0, 40, false, false, nullptr, fu + " f" + Blanks(1) + "1.0000\n"},    // col 47
        {"f", 1, 2, -1, 9, false, false, nullptr, fu + " f" + Blanks(32) + "2.????\n"},
        {"f", 1, 12, 3, 24, false, false, nullptr, fu + " f" + Blanks(16) + "12.0003\n"}, // col 32
        // No reference number: no fill.
        {"main", 1, 0, 0, 6, false, false, nullptr, fu + " main\n"},
        {"x", 0, 0, 0, 9, true, true, "note", "  x" + Sjis(" ｸﾞ ﾀ") + "\t // note\n"},
        {"v", 3, 0, 0, 9, false, true, nullptr, Sjis("ﾍ v ﾀ") + "\n"},
    };
    for (const Case &c : cases) {
        UT_Reset();
        // Clearing the whole record leaves the fields a case does not set at zero or null.
        SymRec r = {};
        r.name = c.name;
        r.kind = static_cast<SymKind>(c.kind);
        r.comment = c.comment;
        EXPECT_EQ(Out([&] { WriteTreeLine(&r, c.group, c.seq, c.usedCols, c.cross, c.repeats); }),
                  c.want)
            << c.name << " usedCols " << c.usedCols;
    }
}

TEST(ReportPrimitives, RelationLine)
{
    struct Case {
        const char *name;
        int kind, group, seq;
        bool cross;
        const char *comment;
        std::string want;
    };
    // The group is right-aligned to three places and seq filled to four digits, so 123 and 45 give
    // 123.0045. Group 0 leaves nine blanks where the number would be, while group -1 drops that
    // place altogether. Without the cross mark, three blanks hold its place, and a null name
    // writes nothing.
    const Case cases[] = {
        {"main", 1, 1, 0, false, nullptr, "  1.0000 " + Sjis("   ﾌ main\n")},
        {"f", 2, 2, -1, false, nullptr, "  2.???? " + Sjis("   ﾗ f\n")},
        {"v", 3, 0, 0, true, nullptr, Blanks(9) + Sjis("ｸﾞ ﾍ v\n")},
        {"M", 4, -1, 0, true, nullptr, Sjis("ｸﾞ ﾏ M\n")},
        {"x", 0, -1, 0, false, "note", "     x\t // note\n"},
        {nullptr, 1, 123, 45, false, nullptr, "123.0045 " + Sjis("   ﾌ \n")},
    };
    for (const Case &c : cases) {
        UT_Reset();
        SymRec r = {};
        r.name = c.name;
        r.kind = static_cast<SymKind>(c.kind);
        r.comment = c.comment;
        EXPECT_EQ(Out([&] { WriteRelationLine(&r, c.group, c.seq, c.cross); }),
                  c.want)
            << (c.name ? c.name : "(null)");
    }
}

// Gives one digit for each link in list order, 1 where IsLastLink holds, so a whole list is
// checked as one string. A null list gives an empty string.
std::string LastMarks(const LinkNode *l)
{
    std::string s;
    for (; l; l = l->next)
        s += IsLastLink(l) ? '1' : '0';
    return s;
}

TEST(ReportPrimitives, LastLinksAndChildMarks)
{
    UT_Reset();
    UT_AddFile("void c0(void) { }\n"
               "void c1(void) { c1(); }\n"
               "void c2(void) { P(); }\n"
               "void c3(void) { P(); }\n"
               "void P(void) { c0(); c1(); c2(); c3(); c3(); }\n"
               "void Q(void) { c0(); c2(); }\n"
               "void A(void) { }\n"
               "void B(void) { }\n"
               "void L(void) { A(); B(); A(); }\n");
    UT_RunPasses();
    PrepareRecords(UT_Reports(), nameDb.treeRoot);

    // A link counts as last when no later link in the list leads to the same record. The first A
    // is followed by another, so it gets 0.
    EXPECT_EQ(LastMarks(Find("L")->callees), "011");   // A, B, A
    EXPECT_EQ(LastMarks(Find("A")->callers), "01");
    // c3 is called twice in a row, so the first of its two links gets 0.
    EXPECT_EQ(LastMarks(Find("P")->callees), "11101");

    // In the cases below, 1 marks a child that nobody but this parent and itself calls, and 2 a
    // child that calls the parent back; the two add up. P is the sole caller of c3 and c3 calls P,
    // which gives 3. c2 also calls P but is called from Q as well, which leaves 2. c1 calls
    // itself, and that does not cost it the 1 below P.
    struct Case {
        const char *parent, *child;
        int mark;
    };
    // Parents alternate, so that nothing worked out for one parent is
    // taken for the next.
    const Case cases[] = {
        {"P", "c0", 0}, {"P", "c1", 1}, {"Q", "c0", 0}, {"P", "c2", 2}, {"Q", "c2", 0},
        {"P", "c3", 3}, {"c1", "c1", 2}, {"c2", "P", 2}, {"c3", "P", 2}, {"P", "c3", 3},
        {"L", "A", 1},  {"L", "B", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChildMark(Find(c.parent), Find(c.child)), c.mark) << c.parent << " " << c.child;
}

TEST(ReportPrimitives, CrossFile)
{
    UT_Reset();
    // c is known from an @comment line before the sources are read.
    REC_Register(UT_Found("c", static_cast<int>(SymKind::COMMENT), 0), UT_Place());
    UT_AddFile("void c(void) { }\n"
               "void d(void) { }\n"
               "void u(void) { }\n"
               "int r;\n"
               "int s;\n"
               "int s;\n"
               "void m(void) { d(); u(); }\n");
    // The second source declares r again and calls u, which is what sets these two apart from s
    // and d.
    UT_AddFile("int r;\n"
               "void n(void) { u(); }\n");
    UT_RunPasses();
    PrepareRecords(UT_Reports(), nameDb.treeRoot);
    struct Case {
        const char *name;
        bool cross;
    };
    const Case cases[] = {
        {"c", true},    // registered before with no file
        {"d", false},   // used only in its own file
        {"u", true},    // also used from the second file
        {"r", true},    // registered again in the second file
        {"s", false},   // registered again in its own file
        {"m", false},
        {"n", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsCrossFile(Find(c.name)), c.cross) << c.name;
}

TEST(ReportPrimitives, ReportFilter)
{
    struct Case {
        int kind, line, group;
        int localOnly, root;
        // The digit at position n is the result for category n.
        const char *pass;   // result for categories 0 to 3
    };
    // Each kind from 1 to 4 passes in one category: 3 in 0, 2 in 1, 1 in 2 and 4 in 3. Kinds 0 and
    // 5 pass in none, whatever the flags.
    const Case cases[] = {
        {3, 5, 0, 0, 0, "1000"}, {2, 5, 0, 0, 0, "0100"}, {1, 5, 0, 0, 0, "0010"},
        {4, 5, 0, 0, 0, "0001"}, {0, 0, 0, 0, 0, "0000"}, {5, 0, 0, 0, 0, "0000"},
        {1, 5, 0, 0, 1, "0010"},   // rootFlg alone changes nothing
        {1, 5, 1, 1, 0, "0000"},   // localOnlyFlg: a definition line rejects
        {1, 0, 0, 1, 0, "0010"},
        {3, 0, 0, 1, 1, "0000"},   // with rootFlg also a missing group number
        {3, 0, 2, 1, 1, "1000"},
        {0, 0, 2, 1, 1, "0000"},
    };
    for (const Case &c : cases) {
        UT_Reset();
        UT_Settings().localOnlyFlg = c.localOnly;
        UT_Settings().rootFlg = c.root;
        SymRec r = {};
        r.kind = static_cast<SymKind>(c.kind);
        r.line = c.line;
        r.group = c.group;
        std::string got;
        // The category reaches ReportFilter through this global and not as an argument, so the
        // loop counts on it directly. It is left at 4 afterwards, and the next case starts it
        // again from 0.
        for (repOut.category = 0; repOut.category < 4; repOut.category++)
            got += ReportFilter(UT_Settings(), &r) ? '1' : '0';
        EXPECT_EQ(got, c.pass) << "kind " << c.kind << " line " << c.line << " group " << c.group
                               << " flags " << c.localOnly << c.root;
    }
}

// One function called 100 times by each of 1,000 callers: the reports must
// stay linear in the number of links.
TEST(ReportPrimitives, ManyUsesOfOneFunction)
{
    const int callers = 1000, calls = 100;
    UT_Reset();
    std::string text = "void callee(void) { }\n";
    char buf[64];
    for (int k = 0; k < callers; k++) {
        // Four digits with leading zeros make name order the same as definition order, so the
        // expected reports can be built by counting k upwards.
        snprintf(buf, sizeof buf, "void c%04d(void) {", k);
        text += buf;
        for (int i = 0; i < calls; i++)
            text += " callee();";
        text += " }\n";
    }
    text += "int main(void) {";
    for (int k = 0; k < callers; k++) {
        snprintf(buf, sizeof buf, " c%04d();", k);
        text += buf;
    }
    text += " }\n";
    const char *file = UT_AddFile(text);
    UT_RunPasses();
    UT_Settings().fileColW = static_cast<int>(strlen(file));   // as the driver widens it
    // main is the only root given, and the expected tree is therefore a single group 1 with main
    // as 1.0000. The roots are read before the tree is numbered.
    UT_Input().rootTbl[0] = "main";
    UT_Input().rootCnt = 1;
    ARG_ReadRoots(UT_Input());
    PrepareRecords(UT_Reports(), nameDb.treeRoot);
    TreeNumbers numbers = NumberCallTree(UT_Reports(), true);
    std::string got = Out([&] { WriteCallTree(UT_Reports(), numbers, UT_ReportStream(), true); });
    MakeSections(UT_Reports());
    got += Out([] { WriteRelationReport(UT_Reports(), UT_ReportStream()); });

    // Repeats the layout checked in FileColumn; with the width equal to the length of the path, no
    // blanks come before it.
    auto column = [&](int line) {
        char col[64];
        snprintf(col, sizeof col, "%s %5d : ", file, line);
        return std::string(col);
    };
    auto caller = [&](int k) {
        char name[8];
        snprintf(name, sizeof name, "c%04d", k);
        return std::string(name);
    };
    const int mainLine = callers + 2;
    const std::string fu = Sjis("ﾌ ");

    // Call tree: callee is numbered below the first caller and is a
    // reference line below every other one.
    std::string want = Sjis("\n呼び出し関係\n") + "\nGroup   1\t\n";
    want += column(mainLine) + " 1.0000 " + fu + "main\n";
    for (int k = 0; k < callers; k++) {
        // Numbers follow the order of the walk: main 0, the first caller 1, callee below it 2. The
        // second caller therefore gets 3, and caller k gets k + 2 from k = 1 on.
        snprintf(buf, sizeof buf, " 1.%04d ", k == 0 ? 1 : k + 2);
        want += column(k + 2) + buf + "|--" + fu + caller(k) + "\n";
        // Below the last caller no sibling follows, so its branch has blanks where the others have
        // a bar.
        const std::string prefix = k < callers - 1 ? "|  |--" : "   |--";
        if (k == 0)
            want += column(1) + " 1.0002 " + prefix + fu + "callee\n";
        else   // col = 6 + 6 + 12 = 24
            want += column(1) + Blanks(8) + prefix + fu + "callee" + Blanks(24) + "1.0002\n";
        // A line with just the bar separates two callers. Its indent is the width plus 9 for the
        // rest of the file column and 8 for the number, which makes 17.
        if (k < callers - 1)
            want += Blanks(UT_Settings().fileColW + 17) + "|  \n";
    }
    want += "\n";

    // Relationship report: every parent and child once.
    want += Sjis("\n変数の親子関係\n\n\t\t変数 0 個\n");
    want += Sjis("\n宣言のみ関数の親子関係\n\n\t\t宣言のみ関数 0 個\n");
    want += Sjis("\n関数の親子関係\n\n");
    const std::string parentLead = Sjis("        母親    ") + fu;
    for (int k = 0; k < callers; k++) {
        snprintf(buf, sizeof buf, "  1.%04d    ", k == 0 ? 1 : k + 2);
        want += column(k + 2) + buf + fu + caller(k) + "\n";
        want += column(mainLine) + parentLead + "main\n";
        want += column(1) + Sjis("          娘    ") + fu + "callee\n";
        want += "\n";
    }
    // Entries stand in name order: digits sort before letters, so callee follows c0999, and main
    // comes last.
    want += column(1) + "  1.0002    " + fu + "callee\n";
    for (int k = 0; k < callers; k++)
        want += column(k + 2) + parentLead + caller(k) + "\n";
    want += "\n";
    want += column(mainLine) + "  1.0000    " + fu + "main\n";
    // main is the only caller of each of these, so they carry the stronger child label. callee,
    // with a thousand callers, had the plain one above.
    for (int k = 0; k < callers; k++)
        want += column(k + 2) + Sjis("      実の娘    ") + fu + caller(k) + "\n";
    want += "\n";
    // The 1,000 callers, callee and main.
    want += Sjis("\t\t関数 1002 個\n");
    want += Sjis("\n#defineマクロの親子関係\n\n\t\tマクロ 0 個\n");

    EXPECT_EQ(FirstDifference(got, want), "");
    EXPECT_EQ(got.size(), want.size());
}

// Entries with lists longer than a piece are written in pieces, on the
// worker threads: the text is that of the entries written whole.
TEST(ReportPrimitives, EntriesInPiecesAsWhole)
{
    // One and a half pieces: with an even LINK_CHUNK, the n + 1 callees of fan need two pieces,
    // and the 2n + 1 callers of hub come to one more than three full pieces and need a fourth.
    const int n = 3 * LINK_CHUNK / 2;
    UT_Reset();
    std::string text = "int hub(void) { return 0; }\n";
    char buf[64];
    for (int k = 0; k < n; k++) {
        // Calling hub twice puts two links for each function into its caller list, so a cut
        // between pieces has to cope with repeated callers.
        snprintf(buf, sizeof buf, "int u%d(void) { return hub() + hub(); }\n", k);
        text += buf;
    }
    text += "int fan(void)\n{\n";
    for (int k = 0; k < n; k++) {
        snprintf(buf, sizeof buf, "    u%d();\n", k);
        text += buf;
    }
    text += "    return hub();\n}\n";
    UT_AddFile(text);
    UT_RunPasses();
    PrepareRecords(UT_Reports(), nameDb.treeRoot);
    MakeSections(UT_Reports());
    RelationStyle style(0);
    for (int cat = 0; cat < 4; cat++) {
        repOut.category = cat;
        // Writes the entries one after another as the reference text; the section writer below
        // must give the same bytes from the same records.
        std::string whole = Out([&] {
            for (SymRec *rec : UT_Reports().sections[cat])
                WriteRelationEntry(style, rec);
        });
        std::string pieces = Out([&] { WriteRelationSection(UT_Reports(), style, cat); });
        EXPECT_EQ(FirstDifference(pieces, whole), "") << "section " << cat;
    }
    const SymRec *hub = TREE_Find("hub", nullptr);
    const SymRec *fan = TREE_Find("fan", nullptr);
    // Had the lists not been cut, the comparison above would have shown nothing about pieces, so
    // their presence is checked too. ASSERT stops here on a null pointer, before the sizes are
    // read.
    ASSERT_TRUE(hub && hub->chunks && fan && fan->chunks);
    EXPECT_EQ(hub->chunks->callers.size(), 4u);   // 2n + 1 nodes
    EXPECT_EQ(fan->chunks->callees.size(), 2u);   // n + 1 nodes
}

} // namespace
