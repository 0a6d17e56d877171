#include <gtest/gtest.h>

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

} // namespace
