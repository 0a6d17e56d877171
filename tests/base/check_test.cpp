#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/encoding.h"
#include "base/instream.h"
#include "base/output_set.h"
#include "base/report_file.h"
#include "base/path.h"
#include "scan/source.h"
#include "unit_support.h"

namespace {

struct PathCase {
    const char *path;
    const char *base;
};

TEST(PathBase, FindsTheByteAfterTheLastSeparator)
{
    const PathCase cases[] = {
        {"C:\\src\\main.c", "main.c"},
        {"a:b.c", "b.c"},
        {"src/", ""},
        {"plain.c", "plain.c"},
        // 0x95 0x5C is one Shift_JIS character: its 0x5C is no separator.
        {"dir\x95\\x\\name.c", "name.c"},
        {"dir\x95\\name.c", "dir\x95\\name.c"},
        // A lead byte before the end counts as a byte of its own.
        {"a/b\x95", "b\x95"},
    };
    for (const PathCase &c : cases) {
        std::string p = c.path;
        EXPECT_EQ(p.substr(PATH_Base(p)), c.base) << c.path;
    }
}

struct ExtCase {
    const char *path;
    const char *ext;
    const char *set;   // after PATH_SetExt
    const char *add;   // after PATH_AddExt
};

TEST(PathExt, ReplacesOrAddsTheExtensionOfTheBaseNameOnly)
{
    const ExtCase cases[] = {
        {"PROG.EXE", "cfg", "PROG.cfg", "PROG.EXE"},
        {"C:\\x.d\\PROG", "cfg", "C:\\x.d\\PROG.cfg", "C:\\x.d\\PROG.cfg"},
        {"a.b.c", "cfg", "a.b.cfg", "a.b.c"},
        {"name.", "cfg", "name.cfg", "name."},
        {"out.T01", "T01", "out.T01", "out.T01"},
        {"out.T01", "T02", "out.T02", "out.T01"},
        {"list", "nrx", "list.nrx", "list.nrx"},
        {"list.txt", "nrx", "list.nrx", "list.txt"},
        {"dir.x\\list", "nrx", "dir.x\\list.nrx", "dir.x\\list.nrx"},
        {"dir.x/list", "nrx", "dir.x/list.nrx", "dir.x/list.nrx"},
        {".nrx", "nrx", ".nrx", ".nrx"},
    };
    for (const ExtCase &c : cases) {
        std::string set = c.path, add = c.path;
        EXPECT_EQ(PATH_SetExt(set, c.ext), c.set) << c.path;
        EXPECT_EQ(PATH_AddExt(add, c.ext), c.add) << c.path;
    }
}

std::string ReadAll(InStream *in)
{
    std::string s;
    for (int c; (c = IN_Getc(in)) >= 0;)
        s += static_cast<char>(c);
    return s;
}

TEST(TextModeReader, DropsCarriageReturnsAndEndsAtCtrlZ)
{
    UT_Reset();
    UT_OpenSource("a\r\nb\r\r\nc\x1A" "after");
    EXPECT_EQ(ReadAll(scan.inFp), "a\nb\nc");
    UT_CloseSource();
}

TEST(TextModeReader, CarriageReturnsAcrossBufferBoundaries)
{
    UT_Reset();
    std::string text;
    for (int i = 0; i < 5000; i++)
        text += "x\r\n";
    UT_OpenSource(text);
    std::string want;
    for (int i = 0; i < 5000; i++)
        want += "x\n";
    EXPECT_EQ(ReadAll(scan.inFp), want);
    UT_CloseSource();
}

TEST(TextModeReader, GetsReadsLongLinesInPieces)
{
    UT_Reset();
    UT_OpenSource(std::string(300, 'a') + "\nb\n");
    char buf[256];
    ASSERT_TRUE(IN_Gets(scan.inFp, buf, sizeof buf));
    EXPECT_EQ(std::string(buf), std::string(255, 'a'));
    ASSERT_TRUE(IN_Gets(scan.inFp, buf, sizeof buf));
    EXPECT_EQ(std::string(buf), std::string(45, 'a') + "\n");
    ASSERT_TRUE(IN_Gets(scan.inFp, buf, sizeof buf));
    EXPECT_EQ(std::string(buf), "b\n");
    EXPECT_FALSE(IN_Gets(scan.inFp, buf, sizeof buf));
    UT_CloseSource();
}

struct AutoCase {
    std::string bytes;
    bool utf8;
};

// The auto rule on whole files: read as UTF-8 only when valid UTF-8 that
// holds non-ASCII; the stream is still at its first byte afterwards.
TEST(InputEncodingAuto, TakesValidUtf8WithNonAsciiAsUtf8)
{
    std::string longAscii(100000, 'a');
    const AutoCase cases[] = {
        {"int x;\n", false},                            // ASCII alone stays code page 932
        {"/* \xE4\xBA\x88*/\n", true},                  // a kanji in UTF-8
        {"char *s = \"\x97\\\";\n", false},             // the same kanji in code page 932
        {"\xC3\xA9\xF0\x9F\x98\x80\n", true},           // two and four bytes
        {"\xC0\xAF", false},                            // overlong
        {"\xE0\x80\xAF", false},                        // overlong in three bytes
        {"\xED\xA0\x80", false},                        // a surrogate
        {"\xF4\x90\x80\x80", false},                    // above U+10FFFF
        {"ok \xE4\xBA", false},                         // cut at the end of the file
        {"\xE4\xBA\x88\x1A\xFF", true},                 // nothing after a Ctrl-Z counts
        {longAscii + "\xE4\xBA\x88", true},             // past the first piece read
        {longAscii + "\x97\\", false},
    };
    for (const AutoCase &c : cases) {
        UT_Reset();
        UT_OpenSource(c.bytes);
        EXPECT_EQ(IN_LooksUtf8(scan.inFp), c.utf8) << c.bytes.substr(0, 20);
        EXPECT_EQ(IN_Getc(scan.inFp), static_cast<unsigned char>(c.bytes[0]));
        UT_CloseSource();
    }

}

// A source's bytes in UTF-8 for the site: code page 932 converted (ASCII
// as it is, a kanji, a half-width katakana), UTF-8 kept; a byte that makes
// no character, or a sequence cut by the end, becomes U+FFFD.
TEST(SourceToUtf8, ConvertsOrMendsEveryByte)
{
    const struct {
        std::string bytes;
        bool utf8;
        std::string want;
    } cases[] = {
        {"int x;\n", false, "int x;\n"},
        {"/* \x97\\ */", false, "/* \xE4\xBA\x88 */"},
        {"\xB1", false, "\xEF\xBD\xB1"},
        {"a\x81", false, "a\xEF\xBF\xBD"},
        {std::string("a\0b", 3), false, std::string("a\0b", 3)},
        {"\xE4\xBA\x88!", true, "\xE4\xBA\x88!"},
        {"\xC0\xAF", true, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"ok \xE4\xBA", true, "ok \xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string("\xE4\0\x88", 3), true, std::string("\xEF\xBF\xBD\0\xEF\xBF\xBD", 7)},
    };
    for (const auto &c : cases) {
        std::string out;
        ENC_AppendUtf8(out, c.bytes.data(), c.bytes.size(), c.utf8);
        EXPECT_EQ(out, c.want) << c.bytes;
    }
}

std::string Printed(const char *fmt, const char *s, int d, const char *t)
{
    char buf[256] = {};
    FILE *fp = fmemopen(buf, sizeof buf - 1, "w");
    CHK_Printf(fp, fmt, s, d, t);
    fclose(fp);
    return buf;
}

TEST(MessagePrintf, WritesWhatPrintfWrites)
{
    const int numbers[] = {0, 7, -7, 1234567, INT_MAX, INT_MIN};
    for (int d : numbers) {
        char want[128];
        snprintf(want, sizeof want, "  %s %d : %sが重複定義です\n", "a.c", d, "name");
        EXPECT_EQ(Printed("  %s %d : %sが重複定義です\n", "a.c", d, "name"), want) << d;
    }
    EXPECT_EQ(Printed("%s=%d%% %s", "x", 5, "y"), "x=5% y");
}

// The files of a set are installed whole, or not at all: an old report
// keeps every byte until the new one replaces it, however the run ends.
class OutputFiles : public ::testing::Test {
protected:
    std::string dir, final, lock;

    void SetUp() override
    {
        char name[] = "/tmp/nrxt-out.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        final = dir + "/r.T01";
        lock = dir + "/r.nrxt-lock";
        std::ofstream(final) << std::string(64, 'o');
    }
    void TearDown() override { EXPECT_EQ(system(("rm -rf " + dir).c_str()), 0); }

    std::string Contents() const
    {
        std::stringstream s;
        s << std::ifstream(final).rdbuf();
        return s.str();
    }
    // The names in the folder, sorted; a temporary name's unique part
    // shown as "*".
    std::string Names() const
    {
        std::string out;
        FILE *ls = popen(("ls -A " + dir + " | sed 's/\\.nrxt-tmp\\.[^.]\\{6\\}$/.nrxt-tmp.*/'").c_str(), "r");
        for (int c; (c = fgetc(ls)) != EOF;)
            out += c == '\n' ? ' ' : static_cast<char>(c);
        pclose(ls);
        return out;
    }
};

TEST_F(OutputFiles, AreInstalledWhenAllAreWritten)
{
    OutputSet set;
    set.Lock(lock, {final});
    FILE *fp = set.Create(final);
    fputs("new\n", fp);
    EXPECT_EQ(Names(), "r.T01 r.T01.nrxt-tmp.* r.nrxt-lock ");
    set.Close(fp, final);
    EXPECT_EQ(Contents(), std::string(64, 'o'));
    set.Install();
    EXPECT_EQ(Contents(), "new\n");
    EXPECT_EQ(Names(), "r.T01 ");
}

TEST_F(OutputFiles, AreLeftAsTheyWereWhenTheRunEndsEarly)
{
    {
        OutputSet set;
        set.Lock(lock, {final});
        fputs("partial", set.Create(final));
        set.Discard();
    }
    EXPECT_EQ(Contents(), std::string(64, 'o'));
    EXPECT_EQ(Names(), "r.T01 ");
}

TEST_F(OutputFiles, AreLeftAsTheyWereWhenAStoppingSignalComes)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                OUTSET_CatchStops("stopped\n", 2);
                OutputSet set;
                set.Lock(lock, {final});
                FILE *fp = set.Create(final);
                fputs("written", fp);
                fflush(fp);
                raise(sig);
            },
            ::testing::ExitedWithCode(128 + sig), "stopped");
        EXPECT_EQ(Contents(), std::string(64, 'o')) << sig;
        EXPECT_EQ(Names(), "r.T01 ") << sig;
    }
}

// Only what has the form of a run's temporary name goes, and never an
// input of the run.
TEST_F(OutputFiles, WhatAKilledRunLeftIsRemovedByTheNext)
{
    for (const char *name : {".nrxt-tmp.k1lled", ".nrxt-tmp", ".nrxt-tmp.input1", ".nrxt-tmp.longer1", "x.nrxt-tmp.k1lled"})
        std::ofstream(final + name) << "stray";
    ASSERT_EQ(mkdir((final + ".nrxt-tmp.folder").c_str(), 0777), 0);
    std::ofstream(final + ".nrxt-tmp.folder/page") << "stray";
    std::ofstream(lock) << "";
    OutputSet set;
    set.spare = {final + ".nrxt-tmp.input1"};
    set.Lock(lock, {final});
    EXPECT_EQ(Names(), "r.T01 r.T01.nrxt-tmp r.T01.nrxt-tmp.* r.T01.nrxt-tmp.longer1 r.T01x.nrxt-tmp.* r.nrxt-lock ");
    set.Discard();
    EXPECT_EQ(Names(), "r.T01 r.T01.nrxt-tmp r.T01.nrxt-tmp.* r.T01.nrxt-tmp.longer1 r.T01x.nrxt-tmp.* ");
}

// A replaced file keeps its mode and group; a new one has the mode that
// the umask leaves.
TEST_F(OutputFiles, KeepTheModeOfTheFileTheyReplace)
{
    ASSERT_EQ(chmod(final.c_str(), 0640), 0);
    mode_t was = umask(077);
    OUTSET_CatchStops("stopped\n", 2);
    umask(was);
    OutputSet set;
    set.Lock(lock, {final});
    std::string other = dir + "/r.T02";
    for (const std::string &f : {final, other})
        set.Close(set.Create(f), f);
    set.Install();
    struct stat st;
    ASSERT_EQ(stat(final.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(OutputFiles, AreWrittenByOneRunAtATime)
{
    OutputSet first;
    first.Lock(lock, {final});
    OutputSet second;
    try {
        second.Lock(lock, {final});
        ADD_FAILURE() << "a second writer took the lock";
    } catch (const Fatal &end) {
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.text.find("r.nrxt-lock"), std::string::npos) << end.text;
    }
    first.Install();
    second.Lock(lock, {final});   // free again
}

// A device is written straight, and a symbolic link stays one.
TEST_F(OutputFiles, DevicesAreWrittenStraightAndLinksStay)
{
    OutputSet set;
    FILE *fp = set.Create("/dev/null");
    fputs("gone", fp);
    set.Close(fp, "/dev/null");
    std::string link = dir + "/link.T01";
    ASSERT_EQ(symlink(final.c_str(), link.c_str()), 0);
    fp = set.Create(link);
    fputs("through\n", fp);
    set.Close(fp, link);
    set.Install();
    EXPECT_EQ(Contents(), "through\n");
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

} // namespace
