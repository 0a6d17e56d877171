#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "decl/symbol.h"
#include "base/arena.h"
#include "driver/driver.h"
#include "base/texts.h"
#include "names/passes.h"
#include "names/tree.h"
#include "scan/token.h"
#include "unit_support.h"

namespace {

// Registers a name as the registration pass hands it on from SYM_Get
// (pass 1: as the reference pass would).
void Register(const char *name, const char *file, int line, int kind, int braces = 0,
              int pass = 0)
{
    RecordPlace &at = UT_Place();
    at.file = file;
    at.reference = pass == 1;
    REC_Register(UT_Found(name, kind, line, braces > 0), at);
}

// The tree in order, each subtree in parentheses, each name followed by
// its balance: "((a0)b0(c0))".
std::string Shape(const SymRec *r)
{
    if (!r)
        return "";
    return "(" + Shape(r->left) + r->name + std::to_string(r->balance) + Shape(r->right) + ")";
}

void InOrder(const SymRec *r, std::vector<std::string> &out)
{
    if (!r)
        return;
    InOrder(r->left, out);
    out.push_back(r->name);
    InOrder(r->right, out);
}

TEST(NameTree, FirstInsertionCreatesTheRootAndReportsTheGrowth)
{
    UT_Reset();
    const char *file = CHK_Strdup("a.c");
    SymRec holder = {};
    LinkNode head = {};
    nameDb.fileRecTail = &head;
    RecordPlace &at = UT_Place();
    at.file = file;
    at.regionLine = 4;
    char name[] = "main";
    EXPECT_EQ(InsertNode(&holder, 0, UT_Found(name, 1, 10), at), 3);
    SymRec *r = holder.left;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(nameDb.lastAdded, r);
    EXPECT_STREQ(r->name, "main");
    EXPECT_NE(r->name, name);
    EXPECT_EQ(r->file, file);   // the very pointer, not a copy
    EXPECT_EQ(r->line, 10);
    EXPECT_EQ(r->kind, SymKind::FUNCTION);
    EXPECT_EQ(r->region, 4);
    EXPECT_EQ(at.regionLine, 0);
    ASSERT_NE(head.next, nullptr);
    EXPECT_EQ(head.next->rec, r);
    EXPECT_EQ(nameDb.fileRecTail, head.next);

    // A higher name below the root: the subtree grew on its right.
    EXPECT_EQ(InsertNode(&holder, 0, UT_Found("sub", 1, 10), at), 2);
    // A lower one evens it out.
    EXPECT_EQ(InsertNode(&holder, 0, UT_Found("abc", 1, 10), at), 0);
    EXPECT_EQ(Shape(holder.left), "((abc0)main0(sub0))");
    EXPECT_EQ(InsertNode(nullptr, 0, UT_Found("abc", 1, 10), at), 0);
}

TEST(NameTree, StaysBalancedThroughRotations)
{
    // Ascending names, shape after each insertion.
    UT_Reset();
    const char *file = CHK_Strdup("a.c");
    const char *ascending[] = {
        "(a0)",
        "(a2(b0))",
        "((a0)b0(c0))",
        "((a0)b2(c2(d0)))",
        "((a0)b2((c0)d0(e0)))",
        "(((a0)b0(c0))d0(e2(f0)))",
        "(((a0)b0(c0))d0((e0)f0(g0)))",
    };
    char name[2] = "a";
    for (const char *shape : ascending) {
        Register(name, file, 1, 3);
        EXPECT_EQ(Shape(nameDb.treeRoot), shape) << "after " << name;
        name[0]++;
    }

    struct OrderCase {
        const char *order;   // one-letter names, inserted in this order
        const char *shape;
    };
    const OrderCase orders[] = {
        {"cab", "((a0)b0(c0))"},
        {"acb", "((a0)b0(c0))"},
        // Double rotations where the rising node had a child of its own:
        // its balance decides which of the two others leans.
        {"mftcig", "(((c0)f0(g0))i0(m2(t0)))"},
        {"mftcij", "(((c0)f1)i0((j0)m0(t0)))"},
        {"mtfwqs", "(((f0)m1)q0((s0)t0(w0)))"},
        {"mtfwqp", "(((f0)m0(p0))q0(t2(w0)))"},
    };
    for (const OrderCase &c : orders) {
        UT_Reset();
        for (const char *p = c.order; *p; p++) {
            char one[2] = {*p, 0};
            Register(one, file, 1, 3);
        }
        EXPECT_EQ(Shape(nameDb.treeRoot), c.shape) << c.order;
    }
}

// Records made while the tree is deferred are built into it in byte order,
// next to those it had, balanced, and further names go in as usual.
TEST(NameTree, DeferredRecordsAreBuiltInOrder)
{
    UT_Reset();
    const char *file = CHK_Strdup("a.c");
    Register("m", file, 1, 3);
    TREE_Defer();
    const char *names[] = {"\x95\x5c", "b", "a", "ab", "_", "z", "a", "Z"};
    // Sorted: Z _ a ab b m z 95.5C; the middle one of each run is the root.
    for (const char *n : names) {
        Register(n, file, 2, 3);
    }
    EXPECT_EQ(nameDb.treeRoot->left, nullptr);   // nothing placed yet
    TREE_Build();
    EXPECT_EQ(Shape(nameDb.treeRoot), "((((Z0)_1)a1(ab0))b1((m0)z0(\x95\x5c" "0)))");
    Register("c", file, 3, 3);
    EXPECT_EQ(Shape(nameDb.treeRoot), "((((Z0)_1)a1(ab0))b0(((c0)m1)z1(\x95\x5c" "0)))");
    EXPECT_NE(TREE_Find("c", nullptr), nullptr);
}

TEST(NameTree, OrdersNamesAsUnsignedBytes)
{
    UT_Reset();
    const char *file = CHK_Strdup("a.c");
    for (const char *n : {"alpha", "\x82\xa0", "_tmp", "abcd", "Zeta", "abc"})
        Register(n, file, 1, 3);
    std::vector<std::string> names;
    InOrder(nameDb.treeRoot, names);
    const std::vector<std::string> want = {"Zeta", "_tmp", "abc", "abcd", "alpha", "\x82\xa0"};
    EXPECT_EQ(names, want);

    for (const std::string &n : want) {
        const SymRec *r = TREE_Find(n, nullptr);
        ASSERT_NE(r, nullptr) << n;
        EXPECT_EQ(r->name, n);
    }
    EXPECT_EQ(TREE_Find("ab", nullptr), nullptr);
}

// Places a name can be registered from.
enum Place { A, B, C, NONE };   // NONE: an @comment line, no file

struct Reg {
    Place file;
    int line;
    int kind;
    int braces = 0;   // brace depth at the name
    int pass = 0;     // 1: the reference pass
};

struct RepeatCase {
    const char *what;
    std::vector<Reg> regs;   // registrations of the name f, in order
    const char *file;        // what the record ends with: "A", "B", "C", "null" or "----"
    int line;
    int kind;
    const char *dups;        // newest first
    std::vector<std::pair<Place, int>> messages;   // place and line of each message
};

TEST(NameTree, RepeatedRegistrations)
{
    const RepeatCase cases[] = {
        {"prototype, then definition", {{A, 3, 2}, {A, 10, 1}}, "A", 10, 1, "A:3", {}},
        {"prototype twice", {{A, 3, 2}, {B, 4, 2}}, "B", 4, 2, "A:3", {}},
        {"definition, then prototype", {{A, 10, 1}, {B, 20, 2}}, "A", 10, 1, "B:20", {{B, 20}}},
        {"two definitions", {{A, 10, 1}, {B, 20, 1}}, "A", 10, 1, "B:20", {{B, 20}}},
        {"variable, then function", {{A, 5, 3}, {B, 8, 1}}, "B", 8, 1, "A:5", {}},
        {"macro, then function", {{A, 5, 4}, {B, 8, 1}}, "B", 8, 1, "A:5", {}},
        {"function, then variable", {{A, 8, 1}, {B, 5, 3}}, "A", 8, 1, "B:5", {{B, 5}}},
        {"variable twice", {{A, 5, 3}, {A, 6, 3}}, "A", 5, 3, "A:6", {{A, 6}}},
        {"@comment, then definition", {{NONE, 0, 5}, {A, 10, 1}}, "A", 10, 1, "null:0", {}},
        {"@comment, then variable", {{NONE, 0, 5}, {A, 4, 3}}, "A", 4, 3, "null:0", {}},
        {"inside braces, then definition", {{A, 7, 1, 1}, {B, 10, 1}}, "B", 10, 1, "----:0", {}},
        {"inside braces, then variable", {{A, 7, 3, 1}, {B, 2, 3}}, "B", 2, 3, "----:0", {}},
        {"three places, the first kept",
         {{A, 10, 1}, {B, 20, 1}, {C, 30, 1}}, "A", 10, 1, "C:30,B:20", {{B, 20}, {C, 30}}},
        {"again inside braces", {{A, 10, 1}, {B, 20, 3, 1}}, "A", 10, 1, "", {}},
        {"again in the reference pass", {{A, 10, 1}, {B, 20, 1, 0, 1}}, "A", 10, 1, "", {}},
    };
    for (const RepeatCase &c : cases) {
        UT_Reset();
        const char *files[] = {CHK_Strdup("a.c"), CHK_Strdup("b.c"), CHK_Strdup("c.c"), nullptr};
        auto placeName = [&](const char *f) -> std::string {
            for (int i = 0; i < 3; i++)
                if (f == files[i])
                    return std::string(1, static_cast<char>('A' + i));
            if (!f)
                return "null";
            return f;   // "----"
        };
        std::string messages;
        SymRec *rec = nullptr;
        int region = 0;
        for (const Reg &r : c.regs) {
            // The list-file reader inserts while regionLine is still 0.
            UT_Place().regionLine = r.file == NONE ? 0 : 5;
            Register("f", files[r.file], r.line, r.kind, r.braces, r.pass);
            if (!rec) {
                rec = nameDb.lastAdded;
                ASSERT_NE(rec, nullptr) << c.what;
                region = r.braces || r.file == NONE ? 0 : 5;
                EXPECT_EQ(rec->region, region) << c.what;
                rec->comment = "note";
                continue;
            }
            EXPECT_EQ(nameDb.lastAdded, nullptr) << c.what;
            // A take-over neither uses nor resets regionLine.
            EXPECT_EQ(UT_Place().regionLine, r.file == NONE ? 0 : 5) << c.what;
        }
        for (const auto &m : c.messages) {
            char buf[128];
            snprintf(buf, sizeof buf, TXT_DUPLICATE, files[m.first], m.second, "f");
            messages += buf;
        }
        ASSERT_EQ(nameDb.treeRoot, rec) << c.what;
        EXPECT_EQ(rec->left, nullptr);
        EXPECT_EQ(rec->right, nullptr);
        EXPECT_EQ(placeName(rec->file), c.file) << c.what;
        EXPECT_EQ(rec->line, c.line) << c.what;
        EXPECT_EQ(static_cast<int>(rec->kind), c.kind) << c.what;
        EXPECT_EQ(rec->region, region) << c.what;
        EXPECT_STREQ(rec->comment, "note") << c.what;
        std::string dups;
        for (const DupNode *d = rec->dups; d; d = d->next)
            dups += (dups.empty() ? "" : ",") + placeName(d->file) + ":" + std::to_string(d->line);
        EXPECT_EQ(dups, c.dups) << c.what;
        EXPECT_EQ(UT_Messages(), messages) << c.what;
    }
}

} // namespace
