// Generates a tree of C sources for the benchmark.
//
//   gen -s MB -o DIR [-r SEED]
//
// Writes modules (AREA/NAME.h and AREA/NAME.c), util.h/util.c with the
// helpers that every function uses, and main.c, into DIR, together with
// DIR/files.nrx: the names of the files, relative to DIR, one a line.
// The same size and seed always give the same bytes.
//
// What the sources hold: functions calling each other across files,
// globals, #define macros (plain, function-like, continued lines),
// prototypes, typedefs, structures, unions and enumerations, block and
// line comments, strings and character constants with escapes, nested
// #if/#ifdef/#else blocks inside and outside functions, and a few helpers
// (xmalloc, log_msg, ...) used tens of thousands of times at 20 MB.
//
// Every file is read whole by nrxt: it ends with a newline after a
// complete declaration; at top level no string stands inside parentheses
// or brackets; a character constant holds one character or one escape;
// every #if branch has as many '{' as '}'; #if nesting stays at 4 or less.
// The call graph has levels: main is level 0, a function of level L only
// calls functions of a higher level, and the helpers call nothing, so no
// call chain is longer than LEVELS + 2.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Levels run from 1 to this number. A function calls only strictly higher levels, so the call
// graph has no cycles, and functions at the last level call no other planned function. Callee and
// the per-level lists in Plan both depend on this bound.
constexpr int LEVELS = 7;   // function levels 1..LEVELS

// splitmix64: fixed across compilers and libraries, unlike <random>'s
// distributions.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t next()
    {
        // The state takes only the addition, which wraps modulo 2^64. The mixing works on the copy
        // z, so the output never feeds back into the state.
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1 and needs n > 0, since zero would divide by zero. It uses up one draw, so
    // adding, dropping or reordering a call shifts every later choice from the same Rng.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // With percent 20 the values 0 to 19 of 0 to 99 count as true.
    bool chance(int percent) { return below(100) < percent; }
    // The vector must not be empty. The result refers to the element inside v and is valid only as
    // long as that element is.
    template <class T> const T &pick(const std::vector<T> &v) { return v[below(static_cast<int>(v.size()))]; }
};

// Entries are chosen by position modulo the list's length, so adding or reordering entries in this
// or the next lists changes the output of existing seeds.
const std::vector<std::string> areas = {"core", "net", "fs", "drivers", "lib", "mm", "sound", "crypto"};
// No stem ends in a digit, so a stem with the module number appended is unique even when the stem
// is picked twice: tcp3 and tcp13.
const std::vector<std::string> stems = {
    "sock", "tcp", "udp", "route", "inode", "dentry", "journal", "extent", "usb", "pci", "gpu",
    "mixer", "pcm", "codec", "hash", "cipher", "digest", "slab", "vmap", "page", "sched",
    "timer", "irq", "clock", "tty", "serial", "input", "hid", "block", "queue", "cache",
    "table", "parser", "lexer", "config", "trace", "stats", "ring", "pool", "event"};
const std::vector<std::string> verbs = {
    "init", "open", "close", "read", "write", "get", "set", "find", "add", "remove",
    "update", "check", "parse", "emit", "flush", "reset", "alloc", "release", "copy", "map",
    "scan", "lookup", "attach", "detach", "start", "stop", "load", "store", "sync", "wait",
    "probe", "submit", "complete", "encode", "decode", "verify", "merge", "split", "walk", "count"};
// These end function names and, in upper case, CONFIG_ macro names, so each must be usable inside
// a C identifier.
const std::vector<std::string> nouns = {
    "buffer", "entry", "node", "queue", "table", "page", "block", "header", "packet", "frame",
    "slot", "key", "value", "state", "config", "device", "port", "chan", "event", "timer",
    "stream", "range", "list", "record", "cache", "path", "token", "index", "item", "group"};
// These go unescaped into string constants and into both kinds of comment, so no entry may hold a
// quote, a backslash or a comment delimiter.
const std::vector<std::string> words = {
    "the", "value", "is", "out", "of", "range", "for", "this", "device", "while", "waiting",
    "on", "queue", "retry", "later", "invalid", "state", "buffer", "full", "empty", "entry",
    "not", "found", "in", "table", "request", "timed", "failed", "with", "error", "done",
    "skipping", "stale", "lock", "held", "by", "another", "owner", "page", "reclaimed"};

// The helpers of util.c: called from nearly every function.
const std::vector<std::string> hot = {"xmalloc", "xfree", "log_msg", "assert_fail", "lock_take", "lock_drop"};

// What callers and prototypes need to know about a function. Its body is not kept here but made
// when the module's source is written.
struct Func {
    std::string name;
    // Index into Plan::mods.
    int module;
    int level;
    bool isStatic;
    // From 0 to 3. The value 3 is special: the first parameter is then a pointer to the module's
    // state structure instead of a count.
    int nparams;
};

struct Module {
    // The area is the directory, the prefix (stem plus module number) starts the module's C names
    // and is its file name, and upper is the prefix in capitals for macros.
    std::string area, stem, prefix, upper;
    int first = 0, count = 0;   // functions [first, first + count) of funcs
};

// Modules and functions refer to each other by index, not by pointer, so the vectors can grow
// while the plan is built.
struct Plan {
    std::vector<Module> mods;
    std::vector<Func> funcs;
    std::vector<std::vector<int>> publicByLevel;   // non-static functions per level
};

// Changes only ASCII a to z and leaves digits and underscores alone, so tcp3 becomes TCP3 whatever
// the locale.
std::string Upper(const std::string &s)
{
    std::string u = s;
    for (char &c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

// Settles every name, level and parameter count before any text is made, so that a body can call a
// function of a module written later. One Rng runs through the modules in order, so a larger nmods
// with the same seed keeps the earlier modules and appends new ones.
Plan MakePlan(int nmods, uint64_t seed)
{
    Plan p;
    Rng r(seed);
    // Lets a level serve directly as an index. Slot 0 and the last slot stay empty.
    p.publicByLevel.resize(LEVELS + 2);
    std::set<std::string> used;
    for (int m = 0; m < nmods; m++) {
        Module md;
        md.area = r.pick(areas);
        md.stem = r.pick(stems);
        md.prefix = md.stem + std::to_string(m);
        md.upper = Upper(md.prefix);
        // Taken before the module's functions are added, so it is the index of the first of them.
        md.first = static_cast<int>(p.funcs.size());
        // Between 24 and 63 functions. The integer division below cuts them into seven runs of
        // nearly equal length: of 24 functions, j = 0 to 3 get level 1 and j = 21 to 23 get level
        // 7.
        md.count = 24 + r.below(40);
        for (int j = 0; j < md.count; j++) {
            Func f;
            f.module = m;
            // Levels 1..LEVELS, more functions on the deeper levels.
            f.level = 1 + (j * LEVELS) / md.count;
            // The first function of a module is never static, so level 1 has at least one public
            // function per module for main to choose from.
            f.isStatic = j > 0 && r.chance(20);
            f.nparams = r.below(4);
            std::string base = md.prefix + "_" + r.pick(verbs) + "_" + r.pick(nouns);
            f.name = base;
            // A repeated name gets the first free number from 2 on: tcp3_get_node, then
            // tcp3_get_node2, then tcp3_get_node3.
            for (int k = 2; used.count(f.name); k++)
                f.name = base + std::to_string(k);
            used.insert(f.name);
            // The size before the push_back below is the index this function is about to get, so
            // the two steps must stay in this order.
            if (!f.isStatic)
                p.publicByLevel[f.level].push_back(static_cast<int>(p.funcs.size()));
            p.funcs.push_back(f);
        }
        p.mods.push_back(md);
    }
    return p;
}

// One file's text, built with small appenders.
struct Out {
    std::string s;
    Out &operator<<(const std::string &t) { s += t; return *this; }
    Out &operator<<(const char *t) { s += t; return *this; }
    Out &operator<<(int v) { s += std::to_string(v); return *this; }
};

// Puts a space before each word but the first; n = 0 gives an empty string.
std::string Sentence(Rng &r, int n)
{
    std::string t;
    for (int i = 0; i < n; i++) {
        if (i)
            t += ' ';
        t += r.pick(words);
    }
    return t;
}

// Text of a string constant (without the quotes): words, a conversion,
// and now and then escapes and parentheses.
std::string StringText(Rng &r)
{
    // The escapes are doubled because this is source text: "\\n" here puts a backslash and an n
    // into the generated file, where the C compiler turns them into a newline.
    std::string t = Sentence(r, 2 + r.below(5));
    // Values 4 and 5 both reach the default, so a plain %d ends a third of the strings.
    switch (r.below(6)) {
    case 0: t += ": %d (limit %d)"; break;
    case 1: t += " \\\"%s\\\" [%u]"; break;
    case 2: t += "\\t%ld\\\\"; break;
    case 3: t += " {%p}"; break;
    default: t += " %d"; break;
    }
    if (r.chance(70))
        t += "\\n";
    return t;
}

// Callers index this with below(10), so a change in the number of entries must be made there too.
// Some entries hold a lone brace, parenthesis or quote, which a reader has to recognise as part of
// a constant and not as structure.
const char *const charConsts[] = {"'\\n'", "'\\''", "'\\\\'", "'\\0'", "'x'", "'{'", "'('", "'\\x41'", "'\"'", "' '"};

const char *const types[] = {"int", "long", "unsigned int", "size_t", "void *", "const char *"};

// Turns a Plan into file texts without changing it. Each method that needs random choices starts
// its own Rng from the seed and, for a module, its number, so the texts do not depend on the order
// in which the methods are called.
class Gen {
public:
    // Keeps a reference to the plan, which must outlive this object. In seed(seed) the member is
    // set from the parameter of the same name.
    Gen(const Plan &plan, uint64_t seed) : p(plan), seed(seed) {}

    std::string Header(int m);
    std::string Source(int m);
    std::string UtilHeader();
    std::string UtilSource();
    std::string MainSource();

private:
    const Plan &p;
    uint64_t seed;

    int Callee(Rng &r, const Func &f);
    std::string Args(Rng &r, const Func &callee, const std::vector<std::string> &vars);
    std::string Signature(const Func &f);
    // vars holds expressions that are in scope in the generated function. budget is shared by
    // reference through all the nesting, so it limits the statements of the whole function, not of
    // one block.
    void Statements(Out &o, Rng &r, const Func &f, const Module &md, std::vector<std::string> &vars, int depth, int ifDepth, int &budget);
    void Function(Out &o, Rng &r, const Func &f, const Module &md);
};

// A function of a higher level: most often one of the same module, else a
// public one from anywhere.
int Gen::Callee(Rng &r, const Func &f)
{
    const Module &md = p.mods[f.module];
    // Besides ending the call chains, this keeps below() from being called with 0 further down.
    if (f.level >= LEVELS)
        return -1;
    if (r.chance(55)) {
        // Four draws at most. One fails when it hits a function at the same or a lower level;
        // after four failures the choice falls to the public functions. Static functions are
        // allowed here because caller and callee share a file.
        for (int tries = 0; tries < 4; tries++) {
            int j = md.first + r.below(md.count);
            if (p.funcs[j].level > f.level)
                return j;
        }
    }
    // Picks evenly among the deeper levels: from level 5, 6 + below(2) gives 6 or 7.
    int lv = f.level + 1 + r.below(LEVELS - f.level);
    const std::vector<int> &pool = p.publicByLevel[lv];
    // A small plan may have no public function at a level. The caller then gets -1 and must write
    // something other than a call.
    if (pool.empty())
        return -1;
    return pool[r.below(static_cast<int>(pool.size()))];
}

// Writes exactly as many arguments as the callee has parameters. vars must not be empty. Two of
// the five outcomes reach the default, a plain variable.
std::string Gen::Args(Rng &r, const Func &callee, const std::vector<std::string> &vars)
{
    std::string a;
    for (int i = 0; i < callee.nparams; i++) {
        if (i)
            a += ", ";
        switch (r.below(5)) {
        case 0: a += std::to_string(r.below(4096)); break;
        case 1: a += "(" + r.pick(vars) + " + 1)"; break;
        case 2: a += p.mods[callee.module].upper + "_LIMIT"; break;
        default: a += r.pick(vars); break;
        }
    }
    return a;
}

// Prototypes, definitions and stubs all take their text from here, which keeps them in agreement.
// In module tcp3, one parameter gives (long count), and three give (struct tcp3_state *st,
// unsigned long flags, long len).
std::string Gen::Signature(const Func &f)
{
    const Module &md = p.mods[f.module];
    std::string s = "int " + f.name + "(";
    static const char *const pn[] = {"count", "flags", "len"};
    // An empty list would not be a prototype in older C, so it is spelled out.
    if (f.nparams == 0)
        s += "void";
    for (int i = 0; i < f.nparams; i++) {
        if (i)
            s += ", ";
        if (i == 0 && f.nparams == 3)
            s += "struct " + md.prefix + "_state *st";
        else
            s += std::string(i == 1 ? "unsigned long " : "long ") + pn[i];
    }
    return s + ")";
}

// Writes one block's statements and calls itself for nested blocks. depth is the number of tabs
// and limits brace nesting; ifDepth counts the open preprocessor conditionals of this function.
void Gen::Statements(Out &o, Rng &r, const Func &f, const Module &md, std::vector<std::string> &vars, int depth, int ifDepth, int &budget)
{
    std::string ind(depth, '\t');
    int n = 2 + r.below(4);
    // Nested calls spend the same budget, so this loop may stop before n. A nested block may even
    // come out empty, but its closing brace is still written.
    for (int i = 0; i < n && budget > 0; i++) {
        budget--;
        // Drawn on every round, even when the statement turns out not to be a call, so moving it
        // into the cases would change the output of every seed.
        int c = Callee(r, f);
        // Three of fourteen outcomes ask for a call; only 13 reaches the default.
        switch (r.below(14)) {
        case 0:
        case 1:
        case 2:
            if (c >= 0) {
                o << ind << "ret += " << p.funcs[c].name << "(" << Args(r, p.funcs[c], vars) << ");\n";
                break;
            }
            // No callee was found, as for every function at the last level, so a log line takes
            // the place of the call.
            [[fallthrough]];
        case 3:
            o << ind << "log_msg(LOG_" << (r.chance(50) ? "DEBUG" : "INFO") << ", \"" << f.name << ": " << StringText(r) << "\", ret);\n";
            break;
        case 4:
            // The goto needs the out label that Function writes after the statements.
            o << ind << "if (unlikely(ret < 0)) {\n";
            o << ind << "\tassert_fail(__FILE__, __LINE__, \"" << Sentence(r, 3) << " (ret < 0)\");\n";
            o << ind << "\tgoto out;\n" << ind << "}\n";
            break;
        case 5:
            // The buffer is allocated, filled and freed within this one group, so no later
            // statement depends on buf.
            o << ind << "buf = xmalloc(" << md.upper << "_BUFSZ * sizeof(*buf));\n";
            o << ind << "if (buf == NULL)\n" << ind << "\treturn -ENOMEM;\n";
            o << ind << "memset(buf, " << charConsts[r.below(10)] << ", " << md.upper << "_BUFSZ);\n";
            o << ind << "xfree(buf);\n";
            break;
        case 6:
            // Taking and dropping the lock are written together with no return or goto between
            // them, so no generated path leaves it held.
            o << ind << "lock_take(&" << md.prefix << "_lock);\n";
            o << ind << md.prefix << "_calls++;\n";
            o << ind << "g_stats.ops[" << md.upper << "_SLOT] += " << md.upper << "_GET(ret, " << r.below(8) << ");\n";
            o << ind << "lock_drop(&" << md.prefix << "_lock);\n";
            break;
        case 7:
            // Bodies start at depth 1, so blocks nest three deep at most. At depth 4 nothing is
            // written, yet the budget has been spent, which is why a function can have fewer
            // statements than its budget.
            if (depth < 4) {
                o << ind << "for (i = 0; i < ARRAY_SIZE(" << md.prefix << "_names); i++) {\n";
                o << ind << "\tif (strcmp(" << md.prefix << "_names[i], \"" << r.pick(words) << "\") == 0)\n";
                o << ind << "\t\tret |= 1 << i;\n";
                Statements(o, r, f, md, vars, depth + 1, ifDepth, budget);
                o << ind << "}\n";
            }
            break;
        case 8:
            if (depth < 4) {
                o << ind << "if (ret > " << md.upper << "_LIMIT && g_debug_level > " << r.below(4) << ") {\n";
                // The first branch may use up the budget and leave the else branch empty, which is
                // still valid C.
                Statements(o, r, f, md, vars, depth + 1, ifDepth, budget);
                o << ind << "} else {\n";
                Statements(o, r, f, md, vars, depth + 1, ifDepth, budget);
                o << ind << "}\n";
            }
            break;
        case 9:
            // Allows three nested conditionals in a body. Source may wrap the whole function in
            // one more, which makes the limit of 4.
            if (ifDepth < 3) {
                // Conditional code: each branch keeps its braces balanced.
                std::string cfg = "CONFIG_" + md.upper + "_" + Upper(r.pick(nouns));
                if (r.chance(50))
                    o << "#ifdef " << cfg << "\n";
                else
                    o << "#if defined(" << cfg << ") && " << md.upper << "_LIMIT > " << r.below(1000) << "\n";
                // The tab depth stays the same because a conditional opens no brace; only ifDepth
                // grows.
                Statements(o, r, f, md, vars, depth, ifDepth + 1, budget);
                if (r.chance(50)) {
                    o << "#else\n";
                    o << ind << "ret = -" << md.upper << "_ENOSYS; /* " << Sentence(r, 4) << " */\n";
                }
                o << "#endif\n";
            }
            break;
        case 10:
            o << ind << "switch (ret & 3) {\n";
            o << ind << "case " << md.upper << "_MODE_OFF:\n" << ind << "\tbreak;\n";
            o << ind << "case " << md.upper << "_MODE_ON:\n" << ind << "\tret = " << md.prefix << "_default_mode;\n" << ind << "\tbreak;\n";
            o << ind << "default:\n" << ind << "\tret = -EINVAL;\n" << ind << "}\n";
            break;
        case 11:
            o << ind << "/* " << Sentence(r, 5 + r.below(6)) << ". */\n";
            o << ind << "tag = \"" << StringText(r) << "\";\n";
            break;
        case 12:
            o << ind << "ret = (ret << 1) ^ " << charConsts[r.below(10)] << "; // " << Sentence(r, 4) << "\n";
            break;
        default:
            o << ind << "ret = " << md.prefix << "_table[(ret + " << r.below(64) << ") % " << md.upper << "_TABLE_SIZE].value;\n";
            break;
        }
    }
}

// Writes a whole definition. The locals and the out label are written every time because any
// statement may use them.
void Gen::Function(Out &o, Rng &r, const Func &f, const Module &md)
{
    if (r.chance(60)) {
        o << "/*\n * " << f.name << " - " << Sentence(r, 6) << "\n";
        if (r.chance(50))
            o << " * @count: " << Sentence(r, 4) << "\n";
        o << " *\n * Returns 0 on success, a negative error otherwise.\n */\n";
    }
    o << (f.isStatic ? "static " : "") << Signature(f) << "\n{\n";
    o << "\tint ret = 0;\n\tsize_t i;\n\tchar *buf;\n\tconst char *tag = \"" << f.name << "\";\n\n";
    // The names that Args may pass on. They must match the locals above, the globals and the
    // parameter names from Signature, so a change in one place needs the other.
    std::vector<std::string> vars = {"ret", "i", "g_debug_level", md.prefix + "_calls"};
    // With three parameters there is no count parameter, so the count is reached through the state
    // pointer.
    if (f.nparams >= 1)
        vars.push_back(f.nparams == 3 ? "st->count" : "count");
    if (f.nparams >= 2)
        vars.push_back("flags");
    // From 6 to 15 statements for the whole body, nested ones included.
    int budget = 6 + r.below(10);
    Statements(o, r, f, md, vars, 1, 0, budget);
    o << "out:\n";
    if (r.chance(50))
        o << "\tlog_msg(LOG_DEBUG, \"%s: %d\\n\", tag, ret);\n";
    // These statements also give the out label something to stand before when the log line is left
    // out, and they count as a use of buf.
    o << "\t(void)buf;\n\treturn ret;\n}\n";
    if (!f.isStatic && r.chance(25))
        o << "EXPORT_SYMBOL(" << f.name << ");\n";
    o << "\n";
}

// Makes no random choice, so util.h is the same for every seed and size, as is util.c.
std::string Gen::UtilHeader()
{
    Out o;
    o << "/* util.h - helpers shared by every module. */\n#ifndef UTIL_H\n#define UTIL_H\n\n";
    o << "#include <stddef.h>\n#include <string.h>\n\n";
    o << "#define LOG_DEBUG 0\n#define LOG_INFO 1\n#define EINVAL 22\n#define ENOMEM 12\n";
    o << "#define ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))\n";
    o << "#define unlikely(x) __builtin_expect(!!(x), 0)\n";
    o << "#define EXPORT_SYMBOL(sym) extern int __export_##sym\n\n";
    o << "typedef struct lock {\n\tvolatile int held;\n\tint owner;\n} lock_t;\n\n";
    o << "typedef int (*handler_fn)(void *ctx, int event);\n\n";
    o << "struct stats {\n\tunsigned long ops[64];\n\tunsigned long errors;\n};\n\n";
    o << "extern int g_debug_level;\nextern struct stats g_stats;\n\n";
    o << "void *xmalloc(size_t size);\nvoid xfree(void *p);\n";
    o << "void log_msg(int level, const char *fmt, ...);\n";
    o << "void assert_fail(const char *file, int line, const char *what);\n";
    o << "void lock_take(lock_t *l);\nvoid lock_drop(lock_t *l);\n\n";
    o << "#endif /* UTIL_H */\n";
    return o.s;
}

std::string Gen::UtilSource()
{
    Out o;
    o << "/* util.c - helpers shared by every module. */\n#include <stdio.h>\n#include <stdlib.h>\n#include <stdarg.h>\n#include \"util.h\"\n\n";
    o << "int g_debug_level = 1;\nstruct stats g_stats;\n\n";
    // A request for 0 bytes becomes 1, because malloc(0) may return NULL without having failed and
    // would then cause an abort.
    o << "void *xmalloc(size_t size)\n{\n\tvoid *p = malloc(size ? size : 1);\n\n\tif (p == NULL)\n\t\tabort();\n\treturn p;\n}\n\n";
    o << "void xfree(void *p)\n{\n\tfree(p);\n}\n\n";
    // Messages below g_debug_level are dropped. It starts at 1, so LOG_DEBUG (0) is silent until
    // main's -v sets it to 0.
    o << "void log_msg(int level, const char *fmt, ...)\n{\n\tva_list ap;\n\n\tif (level < g_debug_level)\n\t\treturn;\n"
         "\tva_start(ap, fmt);\n\tvfprintf(stderr, fmt, ap);\n\tva_end(ap);\n}\n\n";
    o << "void assert_fail(const char *file, int line, const char *what)\n{\n"
         "\tfprintf(stderr, \"%s:%d: assertion failed (%s)\\n\", file, line, what);\n\tabort();\n}\n\n";
    o << "void lock_take(lock_t *l)\n{\n\twhile (l->held)\n\t\t;\n\tl->held = 1;\n}\n\n";
    o << "void lock_drop(lock_t *l)\n{\n\tl->held = 0;\n}\n";
    return o.s;
}

std::string Gen::Header(int m)
{
    const Module &md = p.mods[m];
    // Headers take the odd offsets and sources the even ones: module 3 uses 7 here and 6 in
    // Source, so the two files of a module get different streams.
    Rng r(seed * 1000003u + static_cast<uint64_t>(m) * 2 + 1);
    Out o;
    const std::string &P = md.prefix, &U = md.upper;
    o << "/*\n * " << P << ".h - " << Sentence(r, 7) << ".\n */\n";
    o << "#ifndef " << U << "_H\n#define " << U << "_H\n\n#include \"util.h\"\n\n";
    // The addition binds tighter than <<, so one number from 64 to 4063 is written.
    o << "#define " << U << "_LIMIT " << 64 + r.below(4000) << "\n";
    o << "#define " << U << "_BUFSZ " << 256 << "\n";
    o << "#define " << U << "_TABLE_SIZE " << 16 + r.below(48) << "\n";
    // From 0 to 63, which fits the 64 elements of ops in struct stats.
    o << "#define " << U << "_SLOT " << r.below(64) << "\n";
    o << "#define " << U << "_ENOSYS 38\n";
    o << "#define " << U << "_GET(v, n) \\\n\t(((v) >> (n)) & \\\n\t 0xff)\n\n";
    // Exactly one of the three definitions of the macro is active, whichever way the CONFIG_ name
    // is set.
    o << "#ifdef CONFIG_" << U << "_DEBUG\n#if CONFIG_" << U << "_DEBUG > 1\n";
    o << "#define " << U << "_DBG(fmt, x) log_msg(LOG_DEBUG, fmt, x)\n#else\n";
    o << "#define " << U << "_DBG(fmt, x) do { } while (0)\n#endif\n#else\n";
    o << "#define " << U << "_DBG(fmt, x) ((void)0)\n#endif\n\n";
    // The last mode gets 2 to 6, clear of the values 0 and 1 that the first two receive by
    // default.
    o << "enum " << P << "_mode {\n\t" << U << "_MODE_OFF,\n\t" << U << "_MODE_ON,\n\t" << U << "_MODE_AUTO = " << 2 + r.below(5) << ",\n};\n\n";
    o << "struct " << P << "_state {\n\tint count;\n\tunsigned long flags;\n\tchar name[32];\n\tstruct " << P << "_state *next;\n};\n\n";
    o << "typedef struct " << P << "_entry{\n\tconst char *key;\n\tlong value;\n} " << P << "_entry_t;\n\n";
    o << "typedef union " << P << "_word {\n\tunsigned int u;\n\tint i;\n\tunsigned char b[4];\n} " << P << "_word_t;\n\n";
    o << "typedef void (*" << P << "_cb_t)(struct " << P << "_state *, int);\n\n";
    o << "struct " << P << "_ops {\n\tint (*open)(struct " << P << "_state *);\n\tvoid (*close)(struct " << P << "_state *);\n\t" << P << "_cb_t notify;\n};\n\n";
    o << "extern int " << P << "_calls;\nextern lock_t " << P << "_lock;\nextern enum " << P << "_mode " << P << "_default_mode;\n\n";
    int k = 0;
    for (int j = md.first; j < md.first + md.count; j++) {
        const Func &f = p.funcs[j];
        // Static functions are declared in the module's own source instead.
        if (f.isStatic)
            continue;
        // k counts only the public functions, so a comment comes before the 12th, the 24th and so
        // on.
        if (k++ % 12 == 11)
            o << "/* " << Sentence(r, 5) << " */\n";
        o << "extern " << Signature(f) << ";\n";
    }
    o << "\n#endif /* " << U << "_H */\n";
    return o.s;
}

std::string Gen::Source(int m)
{
    const Module &md = p.mods[m];
    Rng r(seed * 1000003u + static_cast<uint64_t>(m) * 2);
    Out o;
    const std::string &P = md.prefix, &U = md.upper;
    o << "// SPDX-License-Identifier: GPL-2.0\n/*\n * " << md.area << "/" << P << ".c - " << Sentence(r, 8) << ".\n *\n * "
      << Sentence(r, 10) << ".\n */\n\n";
    o << "#include <stdio.h>\n#include <string.h>\n#include \"util.h\"\n#include \"" << P << ".h\"\n";
    // Headers of the modules that this one calls are not named one by
    // one: nrxt and cflow read prototypes from every file anyway.
    o << "\n#define " << U << "_MAGIC 0x" << std::to_string(1000 + r.below(9000)) << "\n";
    o << "#define " << U << "_NAME \"" << P << "\"\n\n";
    o << "int " << P << "_calls;\nlock_t " << P << "_lock;\nenum " << P << "_mode " << P << "_default_mode = " << U << "_MODE_AUTO;\n";
    o << "static const char *const " << P << "_names[] = {\n";
    // n is drawn once, in the loop's initialiser, and gives 3 to 8 names. The generated loops take
    // the length from ARRAY_SIZE, so the number is not needed elsewhere.
    for (int i = 0, n = 3 + r.below(6); i < n; i++)
        o << "\t\"" << r.pick(words) << "\",\n";
    o << "};\n";
    // Two entries are filled in and the rest are zero. The table size is at least 16, so they
    // always fit.
    o << "static " << P << "_entry_t " << P << "_table[" << U << "_TABLE_SIZE] = {\n\t{ \"" << r.pick(words) << "\", " << r.below(100)
      << " },\n\t{ \"" << StringText(r) << "\", " << r.below(100) << " },\n};\n\n";
    // Static functions are declared before their first use.
    for (int j = md.first; j < md.first + md.count; j++)
        if (p.funcs[j].isStatic)
            o << "static " << Signature(p.funcs[j]) << ";\n";
    o << "\n";
    // Functions follow in plan order, lowest level first, so callers stand before the callees of
    // their own module.
    for (int j = md.first; j < md.first + md.count; j++) {
        const Func &f = p.funcs[j];
        // The chance is tested first, so a draw is made for the last function too, though that one
        // is never wrapped.
        if (r.chance(6) && j + 1 < md.first + md.count) {
            // A function with a stub in the other branch, and nesting.
            o << "#ifdef CONFIG_" << U << "_" << Upper(r.pick(nouns)) << "\n";
            // This inner conditional holds only a comment and is closed before the function
            // begins, so it adds nothing to the nesting inside the body.
            if (r.chance(50))
                o << "#if " << U << "_LIMIT > " << r.below(2000) << "\n/* " << Sentence(r, 4) << " */\n#endif\n";
            Function(o, r, f, md);
            // The stub repeats the signature, so the function is defined whichever branch is
            // taken.
            o << "#else\n" << (f.isStatic ? "static " : "") << Signature(f) << "\n{\n\treturn -" << U << "_ENOSYS;\n}\n#endif\n\n";
        } else {
            Function(o, r, f, md);
        }
    }
    // The operations table refers to functions by name.
    o << "static int " << P << "_op_open(struct " << P << "_state *st)\n{\n\treturn st ? st->count : -EINVAL;\n}\n\n";
    o << "static void " << P << "_op_close(struct " << P << "_state *st)\n{\n\tif (st)\n\t\tst->count = 0;\n}\n\n";
    o << "const struct " << P << "_ops " << P << "_ops = {\n\t.open = " << P << "_op_open,\n\t.close = " << P << "_op_close,\n\t.notify = NULL,\n};\n";
    return o.s;
}

std::string Gen::MainSource()
{
    Out o;
    Rng r(seed * 7 + 3);
    o << "/* main.c - runs every module once. */\n#include <stdio.h>\n#include <stdlib.h>\n#include \"util.h\"\n\n";
    o << "static const char usage_text[] = \"usage: prog [-v] [-n count]\\n\";\n\n";
    o << "static void usage(void)\n{\n\tfputs(usage_text, stderr);\n\texit(2);\n}\n\n";
    o << "int main(int argc, char **argv)\n{\n\tint ret = 0;\n\tlong count = 1;\n\tunsigned long flags = 0;\n\n";
    o << "\tif (argc > 1 && argv[1][0] == '-') {\n\t\tif (argv[1][1] == 'v')\n\t\t\tg_debug_level = 0;\n\t\telse\n\t\t\tusage();\n\t}\n";
    const std::vector<int> &first = p.publicByLevel[1];
    // At most 120 level 1 functions are considered; those with three parameters are skipped below,
    // so there may be fewer calls.
    int n = static_cast<int>(first.size()) < 120 ? static_cast<int>(first.size()) : 120;
    for (int i = 0; i < n; i++) {
        // Steps through the list by a prime to spread the choices over the modules. With 500
        // entries the first picks are 0, 419 and 338. No entry repeats unless the list's length is
        // a multiple of 7919.
        const Func &f = p.funcs[first[(i * 7919) % first.size()]];
        if (f.nparams == 3)
            continue;   // those take a state
        o << "\tret |= " << f.name << "(";
        if (f.nparams >= 1)
            o << "count";
        if (f.nparams >= 2)
            o << ", flags";
        o << ");\n";
    }
    o << "\tlog_msg(LOG_INFO, \"done: %d\\n\", ret);\n\treturn ret ? 1 : 0;\n}\n";
    (void)r;
    return o.s;
}

void MakeDirs(const std::string &path)
{
    // Makes each leading part in turn: "a/b" gives "a", then "a/b". Starting at 1 skips the empty
    // part before a leading slash. Results of mkdir are ignored because a directory may already
    // exist; one that could not be made shows up when Write opens its file.
    for (size_t i = 1; i <= path.size(); i++)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0777);
}

void Write(const std::string &path, const std::string &text)
{
    FILE *fp = fopen(path.c_str(), "w");
    // The tests run left to right, so nothing is written to a file that did not open. fclose is
    // checked as well because buffered data may fail only when it is flushed.
    if (!fp || fwrite(text.data(), 1, text.size(), fp) != text.size() || fclose(fp) != 0) {
        perror(path.c_str());
        exit(1);
    }
}

// Builds the whole tree; writes it when dir is not empty, and returns its
// size in bytes.
uint64_t Build(int nmods, uint64_t seed, const std::string &dir)
{
    Plan plan = MakePlan(nmods, seed);
    Gen g(plan, seed);
    uint64_t total = 0;
    std::string list;
    // Counts the size before looking at dir, so a measuring run and a writing run give the same
    // total. The list itself, files.nrx, is not counted.
    auto emit = [&](const std::string &name, const std::string &text) {
        total += text.size();
        list += name + "\n";
        if (!dir.empty()) {
            std::string path = dir + "/" + name;
            MakeDirs(path.substr(0, path.rfind('/')));
            Write(path, text);
        }
    };
    // This order is the order of the names in files.nrx: all headers come before the sources, and
    // main.c is last.
    emit("util.h", g.UtilHeader());
    for (int m = 0; m < nmods; m++)
        emit(plan.mods[m].area + "/" + plan.mods[m].prefix + ".h", g.Header(m));
    emit("util.c", g.UtilSource());
    for (int m = 0; m < nmods; m++)
        emit(plan.mods[m].area + "/" + plan.mods[m].prefix + ".c", g.Source(m));
    emit("main.c", g.MainSource());
    if (!dir.empty())
        Write(dir + "/files.nrx", list);
    return total;
}

}   // namespace

int main(int argc, char **argv)
{
    double mb = 0;
    uint64_t seed = 1;
    std::string dir;
    for (int i = 1; i < argc; i++) {
        // An option without its value as the last argument matches no branch and ends in the usage
        // message.
        if (!strcmp(argv[i], "-s") && i + 1 < argc)
            mb = atof(argv[++i]);
        else if (!strcmp(argv[i], "-r") && i + 1 < argc)
            seed = strtoull(argv[++i], nullptr, 10);
        else if (!strcmp(argv[i], "-o") && i + 1 < argc)
            dir = argv[++i];
        else {
            fprintf(stderr, "usage: gen -s MB -o DIR [-r SEED]\n");
            return 2;
        }
    }
    // atof gives 0 for text that is no number, so a bad size is caught here as well as a missing
    // one.
    if (mb <= 0 || dir.empty()) {
        fprintf(stderr, "usage: gen -s MB -o DIR [-r SEED]\n");
        return 2;
    }
    // The number of modules that gives the size, found by measuring a
    // first guess and scaling it; a module is about 40 KB.
    uint64_t target = static_cast<uint64_t>(mb * 1e6);
    // For 2 MB this starts at 2000000 / 40000 + 1 = 51 modules.
    int n = static_cast<int>(target / 40000) + 1;
    // The empty directory name makes Build measure without writing. Three rounds at most, so the
    // last estimate is used even if it has not settled.
    for (int round = 0; round < 3; round++) {
        uint64_t got = Build(n, seed, "");
        // Scales in proportion and rounds to the nearest whole number: 51 modules that came to
        // 2550000 bytes against a target of 2000000 give 40.
        int next = static_cast<int>(static_cast<double>(n) * static_cast<double>(target) / static_cast<double>(got) + 0.5);
        if (next < 1)
            next = 1;
        if (next == n)
            break;
        n = next;
    }
    MakeDirs(dir);
    // The size printed is the one really built, which comes near the target but need not equal it,
    // since only whole modules are added.
    uint64_t size = Build(n, seed, dir);
    printf("%d modules, %llu bytes\n", n, static_cast<unsigned long long>(size));
    return 0;
}
