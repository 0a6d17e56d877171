#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/texts.h"

namespace {

// The texts reach the output as code page 932 bytes.
TEST(Texts, AreCodePage932Bytes)
{
    EXPECT_EQ(std::string(TXT_NO_MEMORY), "\n\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n");
    EXPECT_EQ(std::string(TXT_KIND_MARK[1]), "\xcc");          // half-width fu: one byte
    EXPECT_EQ(std::string(TXT_CHILD_MARK[3]), "\x81\x9d\x8e\xc0\x82\xcc");
    EXPECT_EQ(std::string(TXT_CROSS_REL), "\xb8\xde");
    // The wave dash of the #if warning.
    std::string mismatch = TXT_BRACE_MISMATCH;
    EXPECT_NE(mismatch.find("%d \x81\x60 %d"), std::string::npos);
}

TEST(Texts, ReportPiecesHaveTheirWidths)
{
    for (int kind = 0; kind < 6; kind++)
        EXPECT_EQ(std::string(TXT_KIND_MARK[kind]).size(), 1u);
    for (int code = 0; code < 4; code++)
        EXPECT_EQ(std::string(TXT_CHILD_MARK[code]).size(), 6u);
    EXPECT_EQ(std::string(TXT_MOTHER).size(), 2u);
    EXPECT_EQ(std::string(TXT_SON).size(), 2u);
}

// The conversions of a printf text, in order: both languages of a text
// must take the same arguments.
std::string Conversions(const char *text)
{
    std::string out;
    for (const char *p = text; *p; p++) {
        if (*p != '%')
            continue;
        p++;
        while (*p && !strchr("sdc%", *p))
            p++;
        if (!*p)
            break;
        out += *p;
    }
    return out;
}

// Every text has an English column: plain ASCII, with the conversions of
// the Japanese one.
TEST(Texts, EveryTextHasBothLanguages)
{
    for (int i = 0; i < TXT_COUNT; i++) {
        ASSERT_NE(txtEn[i], nullptr) << i;
        for (const char *p = txtEn[i]; *p; p++)
            EXPECT_LT(static_cast<unsigned char>(*p), 0x80) << i << ": " << txtEn[i];
        EXPECT_EQ(Conversions(txtEn[i]), Conversions(txtCp932[i])) << i << ": " << txtEn[i];
        EXPECT_EQ(Conversions(txtUtf8[i]), Conversions(txtCp932[i])) << i << ": " << txtUtf8[i];
    }
}

// The English pieces that stand in columns take the columns of the
// Japanese ones, so that the reports keep their layout.
TEST(Texts, EnglishReportPiecesTakeTheJapaneseColumns)
{
    TXT_Select(false, LANG_EN);
    for (int kind = 0; kind < 6; kind++)
        EXPECT_EQ(std::string(TXT_KIND_MARK[kind]).size(), 1u);
    EXPECT_EQ(std::string(TXT_CROSS_REL).size(), 2u);
    char buf[64];
    for (const char *word : {TXT_MOTHER, TXT_FATHER}) {
        snprintf(buf, sizeof buf, TXT_PARENT_LEAD, word);
        EXPECT_EQ(strlen(buf), 13u) << buf;
    }
    for (int code = 0; code < 4; code++)
        for (const char *word : {TXT_DAUGHTER, TXT_SON}) {
            snprintf(buf, sizeof buf, TXT_CHILD_LEAD, TXT_CHILD_MARK[code], word);
            EXPECT_EQ(strlen(buf), 13u) << buf;
        }
    TXT_Select(false);
    snprintf(buf, sizeof buf, TXT_PARENT_LEAD, TXT_MOTHER);
    EXPECT_EQ(strlen(buf), 13u);
}

} // namespace
