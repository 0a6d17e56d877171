#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/jobs.h"
#include "names/passes.h"
#include "names/tree.h"
#include "scan/scan_state.h"
#include "unit_support.h"

namespace {

// Files are shown by their place in the input file list (1, 2, ...);
// "-" is the text of names registered inside braces, "0" no file.
std::string FileId(const char *file)
{
    int i = 1;
    for (const FileNode *f = UT_Input().fileList; f; f = f->next, i++)
        if (f->name == file)
            return std::to_string(i);
    if (!file)
        return "0";
    return strcmp(file, "----") == 0 ? "-" : "?";
}

std::string Names(const LinkNode *l)
{
    std::string s;
    for (; l; l = l->next)
        s += (s.empty() ? "" : ",") + std::string(l->rec->name);
    return s;
}

// One line per record, in name order:
// name k<kind> <file>:<line> r<region> [>callees] [<callers] [d<dups>]
void Dump(const SymRec *r, std::string &out)
{
    if (!r)
        return;
    Dump(r->left, out);
    out += std::string(r->name) + " k" + std::to_string(static_cast<int>(r->kind)) + " " + FileId(r->file) + ":" +
           std::to_string(r->line) + " r" + std::to_string(r->region);
    if (r->callees)
        out += " >" + Names(r->callees);
    if (r->callers)
        out += " <" + Names(r->callers);
    if (r->dups) {
        out += " d";
        for (const DupNode *d = r->dups; d; d = d->next)
            out += (d == r->dups ? "" : ",") + FileId(d->file) + ":" + std::to_string(d->line);
    }
    out += "\n";
    Dump(r->right, out);
}

// Each file's record list: "<n>: name@region ...".
std::string Lists()
{
    std::string s;
    int i = 1;
    for (const FileNode *f = UT_Input().fileList; f; f = f->next, i++) {
        s += std::to_string(i) + ":";
        for (const LinkNode *l = f->records; l; l = l->next)
            s += " " + std::string(l->rec->name) + "@" + std::to_string(l->rec->region);
        s += "\n";
    }
    return s;
}

struct PassCase {
    const char *what;
    std::vector<const char *> files;
    int local;   // localFlg
    int vars;    // varFlg for the registration pass (0 as with -B)
    const char *records;
    const char *lists;
};

TEST(Passes, RegisterAndLinkNames)
{
    const PassCase cases[] = {
        {"one name used three times",
         {"void g(void) { }\nvoid f(void) { g(); g(); g(); }\n"}, 0, 1,
         "f k1 1:2 r2 >g,g,g\n"
         "g k1 1:1 r1 <f,f,f\n",
         "1: g@1 f@2\n"},
        {"a function that uses itself",
         {"int fact(int n) { return n ? n * fact(n - 1) : 1; }\n"}, 0, 1,
         "fact k1 1:1 r1 >fact <fact\n",
         "1: fact@1\n"},
        {"a table initialised with two functions",
         {"int f1(void) { return 1; }\nint f2(void) { return 2; }\nvoid *tbl[] = { f1, f2 };\n"}, 0, 1,
         "f1 k1 1:1 r1 <tbl\n"
         "f2 k1 1:2 r2 <tbl\n"
         "tbl k3 1:3 r3 >f1,f2\n",
         "1: f1@1 f2@2 tbl@3\n"},
        // The current name of the first file does not carry over.
        {"a use before any top-level name",
         {"void f(void) { }\n", "{ f(); }\n"}, 0, 1,
         "f k1 1:1 r1\n",
         "1: f@1\n2:\n"},
        // v is not registered (-B); its braces link nothing, h's do again.
        // h's region is the line after f's brace: v created no record.
        {"a top-level name not in the tree",
         {"void g(void) { }\nvoid f(void) { g(); }\nint v[] = { g };\nvoid h(void) { g(); }\n"}, 0, 0,
         "f k1 1:2 r2 >g\n"
         "g k1 1:1 r1 <f,h\n"
         "h k1 1:4 r3 >g\n",
         "1: g@1 f@2 h@3\n"},
        // h and x first get records inside f's braces; h's definition takes
        // its record over and leaves regionLine for k.  f, already known,
        // is left alone inside k's braces.
        {"names inside braces registered too",
         {"void f(void) { h(); x = 1; }\nvoid h(void) { }\nvoid k(void) { f(); }\n"}, 1, 1,
         "f k1 1:1 r1 >h,x <k\n"
         "h k1 1:2 r0 <f d-:0\n"
         "k k1 1:3 r2 >f\n"
         "x k0 -:0 r0 <f\n",
         "1: f@1 k@2\n"},
        {"old-style parameters without variables",
         {"void g(void) { }\nint f(a, b) int a; char b; { g(); }\n"}, 0, 0,
         "f k1 1:2 r2\n"
         "g k1 1:1 r1\n",
         "1: g@1 f@2\n"},
        {"old-style parameters with variables",
         {"void g(void) { }\nint f(a, b) int a; char b; { g(); }\n"}, 0, 1,
         "a k3 1:2 r0\n"
         "b k3 1:2 r0 >g\n"
         "f k1 1:2 r2\n"
         "g k1 1:1 r1 <b\n",
         "1: g@1 f@2 a@0 b@0\n"},
        {"a prototype defined in a later file",
         {"int f(void);\n", "int f(void) { }\n"}, 0, 1,
         "f k1 2:1 r1 d1:1\n",
         "1: f@1\n2:\n"},
    };
    for (const PassCase &c : cases) {
        UT_Reset();
        UT_Settings().localFlg = c.local;
        UT_Settings().varFlg = c.vars;
        for (const char *text : c.files)
            UT_AddFile(text);
        UT_RunPasses();
        std::string records;
        Dump(nameDb.treeRoot, records);
        EXPECT_EQ(records, c.records) << c.what;
        EXPECT_EQ(Lists(), c.lists) << c.what;
        EXPECT_EQ(scan.varFlg, 1) << c.what;
        EXPECT_EQ(scan.passFlg, 1) << c.what;
        EXPECT_EQ(UT_Messages(), "") << c.what;
    }
}

// A program of many files whose names tie them together every way the
// registration pass has to get right in file order: a type learned by the
// file before, a macro defined again, a function defined twice, calls back
// and ahead, and a brace count that differs between #if partners.
std::vector<std::string> ManyFiles(int n)
{
    std::vector<std::string> files;
    char buf[512];
    for (int i = 0; i < n; i++) {
        int back = i > 0 ? i - 1 : n - 1, ahead = (i * 7 + 3) % n;
        std::string text;
        snprintf(buf, sizeof buf, "typedef int t%d;\n#define M%d(x) ((x) + %d)\n", i, i % 50, i);
        text += buf;
        if (i > 0) {
            snprintf(buf, sizeof buf, "t%d g%d(t%d a) { return M%d(a); }\n", back, i, back, i % 50);
            text += buf;
        }
        snprintf(buf, sizeof buf,
                 "static int v%d;\nint f%d(void);\nint f%d(void)\n{\n    v%d = f%d() + f%d();\n    return v%d;\n}\n",
                 i, ahead, i, i, back, ahead, i);
        text += buf;
        if (i % 97 == 0)
            text += "int twice(void) { return 0; }\n#if A\n{\n#else\n#endif\n}\n";
        files.push_back(text);
    }
    return files;
}

struct PassResult {
    std::string records, lists, messages;
};

PassResult RunOn(const std::vector<const char *> &names, int threads, int local)
{
    UT_Reset();
    JOB_SetThreads(threads);
    UT_Settings().localFlg = local;
    for (const char *name : names)
        UT_Input().AddFile(name);
    UT_RunListPasses();
    PassResult r;
    Dump(nameDb.treeRoot, r.records);
    r.lists = Lists();
    r.messages = UT_Messages();
    JOB_SetThreads(0);
    return r;
}

// The passes spread over threads give what one thread gives, reading the
// files in turn: enough files for the records to be made on threads of
// their own too.
TEST(Passes, ManyThreadsAgreeWithOne)
{
    UT_Reset();
    std::vector<const char *> names;
    for (const std::string &text : ManyFiles(4500))
        names.push_back(UT_AddFile(text));
    for (int local = 0; local < 2; local++) {
        PassResult one = RunOn(names, 1, local);
        PassResult many = RunOn(names, 8, local);
        EXPECT_NE(one.records.find("twice k1"), std::string::npos);
        EXPECT_NE(one.messages.find("#if"), std::string::npos);
        EXPECT_EQ(FirstDifference(many.records, one.records), "") << "local " << local;
        EXPECT_EQ(FirstDifference(many.lists, one.lists), "") << "local " << local;
        EXPECT_EQ(FirstDifference(many.messages, one.messages), "") << "local " << local;
    }
}

// With --lenient each file is read by the first rules that read it
// through: the braces of a table closed in a later conditional as they
// come, a brace opened in both branches by the branch rule, and a
// parenthesis group with an apostrophe by the default rules alone; the
// reference pass reads each by the same.  On one thread and on eight.
TEST(Passes, LenientReadsEachFileByTheFirstRulesThatReadItThrough)
{
    const char *later = "#if defined(P)\n#define X 1\n#else\nstatic int t[] = {\n#endif\n1, 2,\n"
                        "#if !defined(P)\n};\n#endif\nint f(void) { }\n";
    const char *branches = "int g(void)\n{\n#ifdef A\n    if (a) {\n#else\n    if (b) {\n#endif\n"
                           "        f();\n    }\n}\n";
    const char *strict = "FOO(don't)\nint h(void) { return g(); }\n";
    for (int threads : {1, 8}) {
        UT_Reset();
        JOB_SetThreads(threads);
        UT_Settings().lenientFlg = 1;
        UT_Settings().progFlg = 0;
        for (const char *text : {later, branches, strict})
            UT_AddFile(text);
        UT_RunListPasses();
        std::string records;
        Dump(nameDb.treeRoot, records);
        EXPECT_EQ(records,
                  "FOO k1 3:1 r1\n"
                  "X k4 1:2 r1\n"
                  "f k1 1:10 r9 <g\n"
                  "g k1 2:1 r1 >f <h\n"
                  "h k1 3:2 r0 >g\n"
                  "t k3 1:4 r0\n")
            << threads;
        EXPECT_EQ(Lists(), "1: X@1 t@0 f@9\n2: g@1\n3: FOO@1 h@0\n") << threads;
        std::string rules;
        for (const FileNode *f = UT_Input().fileList; f; f = f->next)
            rules += std::to_string(f->rules);
        EXPECT_EQ(rules, "120") << threads;
        EXPECT_EQ(UT_Messages(), "\n") << threads;
        JOB_SetThreads(0);
    }
}

} // namespace

namespace {

// A scan that ends its file early, in either pass, leaves no file open on
// its thread (a worker may never open another to close it).
TEST(Passes, AScanThatEndsItsFileEarlyClosesIt)
{
    UT_Reset();
    scan.curFile = UT_AddFile("int f(void) { /* never closed");
    EXPECT_THROW(RegisterFile(scan, 0), Fatal);
    EXPECT_EQ(scan.inFp, nullptr);
    EXPECT_THROW(ReferenceFile(scan), Fatal);
    EXPECT_EQ(scan.inFp, nullptr);
}

} // namespace
