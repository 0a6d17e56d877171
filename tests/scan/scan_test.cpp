#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

#include "decl/symbol.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "scan/preproc.h"
#include "scan/source.h"
#include "scan/token.h"
#include "unit_support.h"

namespace {

// Expected messages are written in UTF-8 here; the program writes code
// page 932.
std::string Cp932(const std::string &utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string in = utf8, out(utf8.size() * 2 + 1, '\0');
    char *ip = &in[0], *op = &out[0];
    size_t il = in.size(), ol = out.size();
    iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}

std::string Replace(std::string s, const std::string &from, const std::string &to)
{
    for (size_t at; (at = s.find(from)) != std::string::npos;)
        s.replace(at, from.size(), to);
    return s;
}

struct CharCase {
    std::string text;
    std::string want;   // what SRC_Get hands out up to the end of the file
    int lines;          // lineNo at the end
};

TEST(ScanSource, GetRemovesCommentsAndFoldsStarsAndBackslashNewlines)
{
    const CharCase cases[] = {
        {"a*b", "a b", 1},
        {"x/* c */y", "xy", 1},
        {"a/* 1\n2\n3 */b", "ab", 3},
        {"a// c\nb", "a\nb", 2},
        // A backslash-newline continues a line comment.
        {"a// c \\\n d\nb", "a\nb", 3},
        {"a\\\nb", "a b", 2},
        {"a\\qb", "a\\qb", 1},
        {"a/b", "a/b", 1},
        // A backslash right before the closing '*' still ends the comment;
        // one between '*' and '/' keeps it open.
        {"/* \\*/x", "x", 1},
        {"/* *\\/ */x", "x", 1},
        // The 0x5C of a double-byte character is no backslash, so the
        // line comment ends at its newline.
        {"// \x95\x5C\nx\ny", "\nx\ny", 3},
    };
    for (const CharCase &c : cases) {
        UT_Reset();
        UT_OpenSource(c.text);
        std::string got;
        for (int ch; (ch = SRC_Get(scan)) >= 0;)
            got += static_cast<char>(ch);
        EXPECT_EQ(got, c.want) << c.text;
        EXPECT_EQ(scan.lineNo, c.lines) << c.text;
        UT_CloseSource();
    }
}

struct LitCase {
    std::string text;
    int first;          // SRC_GetLit
    std::string rest;   // the raw characters after it
    int lines;          // lineNo at the end
};

TEST(ScanSource, GetLitStepsOverEscapesAndDoubleByteCharacters)
{
    const LitCase cases[] = {
        {"\\q.", 'q', ".", 1},
        {"\\\".", ' ', ".", 1},
        {"\\\\.", ' ', ".", 1},
        {"\\*/", '*', "/", 1},
        {"\\8.", '8', ".", 1},
        {std::string("\\\0z", 3), ' ', "z", 1},
        {"\\\nz", ' ', "z", 2},
        // The first octal digit and up to three more.
        {"\\1234.", ' ', ".", 1},
        {"\\12345", ' ', "5", 1},
        {"\\12x", ' ', "x", 1},
        {"\\0'", ' ', "'", 1},
        // Hexadecimal digits without a limit.
        {"\\x1fG", ' ', "G", 1},
        {"\\X0123456789abcdefABCDEFG", ' ', "G", 1},
        // Double-byte pairs: the second byte is never looked at.
        {"\x95\x5C" "n", ' ', "n", 1},
        {"\xE0\"\"", ' ', "\"", 1},
        {"\x81\x81.", ' ', ".", 1},
        // A newline as second byte is still counted.
        {"\xFC\n.", ' ', ".", 2},
        {"\x9F" "ab", ' ', "b", 1},
        {"\x80" "ab", 0x80, "ab", 1},
        {"\xA0" "ab", 0xA0, "ab", 1},
        {"\xDF" "ab", 0xDF, "ab", 1},
        {"\xFD" "ab", 0xFD, "ab", 1},
        // After a backslash a lead byte is an ordinary character.
        {"\\\x95\x5C", 0x95, "\x5C", 1},
    };
    for (const LitCase &c : cases) {
        UT_Reset();
        UT_OpenSource(c.text);
        EXPECT_EQ(SRC_GetLit(scan), c.first) << c.text;
        std::string rest;
        for (int ch; (ch = SRC_GetRaw(scan)) >= 0;)
            rest += static_cast<char>(ch);
        EXPECT_EQ(rest, c.rest) << c.text;
        EXPECT_EQ(scan.lineNo, c.lines) << c.text;
        UT_CloseSource();
    }
    for (char e : std::string("ntvbrfa?'")) {
        UT_Reset();
        UT_OpenSource(std::string("\\") + e + ".");
        EXPECT_EQ(SRC_GetLit(scan), ' ') << e;
        EXPECT_EQ(SRC_GetRaw(scan), '.') << e;
        UT_CloseSource();
    }
}

TEST(ScanSource, PushbackCountsNewlinesAndKeepsEveryValue)
{
    UT_Reset();
    UT_OpenSource("a\nb");
    EXPECT_EQ(SRC_GetRaw(scan), 'a');
    EXPECT_EQ(SRC_GetRaw(scan), '\n');
    EXPECT_EQ(scan.lineNo, 2);
    SRC_UnGet(scan, '\n');
    EXPECT_EQ(scan.lineNo, 1);
    EXPECT_EQ(SRC_Get(scan), '\n');
    EXPECT_EQ(scan.lineNo, 2);
    // A pushed-back NUL byte comes out again like any other value.
    SRC_UnGet(scan, 0);
    EXPECT_EQ(SRC_GetRaw(scan), 0);
    EXPECT_EQ(SRC_GetRaw(scan), 'b');
    SRC_UnGet(scan, 'x');
    SRC_UnGet(scan, 0);
    SRC_UnGet(scan, TOK_DEFINE);
    EXPECT_EQ(SRC_GetRaw(scan), TOK_DEFINE);
    EXPECT_EQ(SRC_GetRaw(scan), 0);
    EXPECT_EQ(SRC_GetRaw(scan), 'x');
    EXPECT_EQ(SRC_GetRaw(scan), -1);
    SRC_UnGet(scan, -1);
    EXPECT_EQ(SRC_GetRaw(scan), -1);
    EXPECT_EQ(scan.lineNo, 2);
    UT_CloseSource();
}

// Scans text as the recognizer would: line starts after every newline
// token, braces counted. Names as themselves, constants as "0", newlines
// and the end as NL/EOF with lineNo, other bytes as themselves or <n>.
std::string Tokens(const std::string &text)
{
    UT_OpenSource(text);
    scan.braceLvl = 0;
    SRC_Reset(scan);
    std::string out;
    for (;;) {
        int t = TOK_Get(scan);
        std::string s;
        if (t == TOK_NAME) {
            s = scan.tokBuf;
        } else {
            if (t == TOK_CONST)
                s = "0";
            else if (t == '\n')
                s = "NL" + std::to_string(scan.lineNo);
            else if (t < 0)
                s = "EOF" + std::to_string(scan.lineNo);
            else if (t > ' ' && t < 0x7f)
                s = std::string(1, static_cast<char>(t));
            else
                s = "<" + std::to_string(t) + ">";
            if (scan.tokBuf[0])
                s += "(tokBuf " + std::string(scan.tokBuf) + ")";
        }
        out += (out.empty() ? "" : " ") + s;
        if (t < 0)
            break;
        if (t == '{')
            scan.braceLvl++;
        if (t == '}')
            scan.braceLvl--;
        if (t == '\n')
            PP_Line(scan);
    }
    UT_CloseSource();
    return out;
}

struct TokCase {
    std::string text;
    std::string want;
};

TEST(ScanTokens, NamesConstantsAndLineStarts)
{
    const TokCase cases[] = {
        {"a*b\n", "a b NL2 EOF2"},
        // A comment leaves nothing behind, not even a blank.
        {"x/* c */y\n", "xy NL2 EOF2"},
        {"a /* 1\n2 */ b // c\nd\n", "a b NL3 d NL4 EOF4"},
        {"a\\\nb\n", "a b NL3 EOF3"},
        {"1.5e+3 0x1F 10UL 1x_ _x1 $a\n", "0 . 0 + 0 0 0 0 _x1 $ a NL2 EOF2"},
        {"L\"x\" \"a\\\"b\" \"\x95\x5C\" c\n", "L 0 0 0 c NL2 EOF2"},
        {"\"a\nb\" c\n", "0 c NL3 EOF3"},
        {"'\\n' '\\'' '\\0' '\\x41' '\x95\x5C' c\n", "0 0 0 0 0 c NL2 EOF2"},
        {std::string(70, 'n') + "(\n", std::string(64, 'n') + " ( NL2 EOF2"},
        {"\xFE\t \n", "<254> NL2 EOF2"},
        {std::string("a\0b\n", 4), "a <0> b NL2 EOF2"},
        // Preprocessor lines.
        {"#define X 1\n", "<254> X 0 NL2 EOF2"},
        {"  #  ifdef A\n#endif\nx\n", "NL2 NL3 x NL4 EOF4"},
        {"/* c */#ifdef A\n", "# ifdef A NL2 EOF2"},
        {"# 12\n#\nx\n", "NL2 NL3 x NL4 EOF4"},
        {"#include \\\n  <a.h>\nx\n", "NL3 x NL4 EOF4"},
        // Nothing inside an #asm block is scanned.
        {"#asm\n{ \"' /* x\n#endasm\nx\n", "NL3 NL4 x NL5 EOF5"},
        // The line right after #asm is not looked at as a line start.
        {"#asm\n#endasm\n}\n#endasm\nx\n", "NL4 NL5 x NL6 EOF6"},
    };
    for (const TokCase &c : cases) {
        UT_Reset();
        EXPECT_EQ(Tokens(c.text), c.want) << c.text;
        EXPECT_EQ(UT_Messages(), "") << c.text;
    }
}

TEST(ScanTokens, DefineLineLeavesTheMarkerAndAnEmptyTokBuf)
{
    UT_Reset();
    UT_OpenSource("#define X\n");
    EXPECT_EQ(SRC_Reset(scan), 0);
    EXPECT_STREQ(scan.tokBuf, "");
    EXPECT_EQ(TOK_Get(scan), TOK_DEFINE);
    EXPECT_EQ(TOK_Get(scan), TOK_NAME);
    EXPECT_STREQ(scan.tokBuf, "X");
    UT_CloseSource();
}

TEST(ScanTokens, NonBlankRunsLineStartsOnItsWay)
{
    UT_Reset();
    UT_OpenSource("(\t \n#include <x>\n \n  y )");
    SRC_Reset(scan);
    EXPECT_EQ(SRC_NonBlank(scan), '(');
    EXPECT_EQ(SRC_NonBlank(scan), 'y');
    EXPECT_EQ(scan.lineNo, 4);
    EXPECT_EQ(SRC_NonBlank(scan), ')');
    UT_CloseSource();
}

struct NestCase {
    const char *text;
    int dbg;
    const char *want;   // messages, "@" for the file name
};

TEST(ScanNesting, BraceCountsAreComparedBetweenPartners)
{
    const NestCase cases[] = {
        {"#ifdef A\nint f() {\n#else\nint f() {\n#endif\n}\n}\n", 0,
         "   @ 1 ～ 3 : #ifdef～#else 間で'{'と'}'の数があいません\n"
         "   @ 3 ～ 5 : #else～#endif 間で'{'と'}'の数があいません\n"},
        // #elif leaves the stack alone: #else is compared with #if.
        {"#if A\n{\n#elif B\n#else\n}\n#endif\n", 1,
         "   @ 1 : #if があります(ﾚﾍﾞﾙ 0) (Mif_p=0)\n"
         "   @ 4 : #else があります(ﾚﾍﾞﾙ 1) (Mif_p=1)\n"
         "   @ 1 ～ 4 : #if～#else 間で'{'と'}'の数があいません\n"
         "   @ 6 : #endif があります(ﾚﾍﾞﾙ 0) (Mif_p=1)\n"
         "   @ 4 ～ 6 : #else～#endif 間で'{'と'}'の数があいません\n"},
        // The traces name the line after the directive.
        {"#asm\n{\n#endasm\nx\n", 1,
         "  @ 2 : #asm があります\n"
         "  @ 4 : #endasm があります\n"},
        {"#if A\nx\n", 0, ""},
    };
    for (const NestCase &c : cases) {
        UT_Reset();
        UT_Settings().dbgFlg = c.dbg;
        Tokens(c.text);
        EXPECT_EQ(UT_Messages(), Cp932(Replace(c.want, "@", scan.curFile))) << c.text;
    }
}

} // namespace
