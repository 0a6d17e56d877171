#include "names/pointers.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "decl/macros.h"
#include "names/tree.h"

namespace {
// The struct bodies and typedef names of the program.  Where the inputs
// hold several programs a name may have several (redis-benchmark's client
// is not the server's): a member is looked for in each, in file order.
struct TypeTable {
    std::unordered_map<std::string, std::vector<std::string>> aliases;
    std::unordered_map<std::string, std::vector<const StructBody *>> bodies;

    // The type a name stands for: its own struct where it has one, else
    // what its first typedef names.
    std::string Canon(std::string type) const
    {
        for (int hops = 0; hops < 4 && !bodies.count(type); hops++) {
            auto a = aliases.find(type);
            if (a == aliases.end() || a->second.front() == type)
                break;
            type = a->second.front();
        }
        return type;
    }
    // The bodies a type name may stand for: its own, then those of what
    // its typedefs name, two steps deep.
    std::vector<const StructBody *> Bodies(const std::string &type) const
    {
        std::vector<const StructBody *> out;
        std::vector<std::string> names{type};
        for (int depth = 0; depth < 2; depth++) {
            size_t n = names.size();
            for (size_t i = 0; i < n; i++) {
                auto a = aliases.find(names[i]);
                if (a != aliases.end())
                    for (const std::string &t : a->second)
                        if (std::find(names.begin(), names.end(), t) == names.end())
                            names.push_back(t);
            }
        }
        for (const std::string &t : names) {
            auto b = bodies.find(t);
            if (b != bodies.end())
                out.insert(out.end(), b->second.begin(), b->second.end());
        }
        return out;
    }
    const StructBody *Body(const std::string &type) const
    {
        std::vector<const StructBody *> b = Bodies(type);
        return b.empty() ? nullptr : b.front();
    }
    static int Index(const StructBody &b, const std::string &member)
    {
        for (size_t i = 0; i < b.members.size(); i++)
            if (b.members[i].first == member)
                return static_cast<int>(i);
        return -1;
    }
    // The type of the last member of a chain read from a base of type:
    // each member before it names the struct of the next.
    std::string OfChain(std::string type, const std::vector<std::string> &members) const
    {
        for (size_t i = 0; i + 1 < members.size() && !type.empty(); i++) {
            std::string next;
            for (const StructBody *b : Bodies(type)) {
                int at = Index(*b, members[i]);
                if (at >= 0) {
                    next = b->members[static_cast<size_t>(at)].second;
                    break;
                }
            }
            type = next;
        }
        return type.empty() ? type : Canon(type);
    }
};

void ReadTypes(const std::vector<PtrFacts> &facts, TypeTable &t)
{
    for (const PtrFacts &f : facts) {
        for (const auto &a : f.aliases)
            t.aliases[a.first].push_back(a.second);
        for (const StructBody &b : f.bodies)
            if (!b.tag.empty())
                t.bodies[b.tag].push_back(&b);
    }
}

// The types of the global variables: each file's own declarations (a
// static of its own comes first), and the program's, where every file
// that declares the name gives it the same type.  An empty type: files
// disagree.
struct GlobalTable {
    std::vector<std::unordered_map<std::string, std::string>> own;
    std::unordered_map<std::string, std::string> program;

    static void Add(std::unordered_map<std::string, std::string> &m, const std::string &name, const std::string &type)
    {
        auto at = m.emplace(name, type);
        if (!at.second && at.first->second != type)
            at.first->second.clear();
    }
    std::string Type(size_t file, const std::string &name) const
    {
        auto o = own[file].find(name);
        if (o != own[file].end())
            return o->second;
        auto p = program.find(name);
        return p == program.end() ? std::string() : p->second;
    }
};

void ReadGlobals(const std::vector<PtrFacts> &facts, const TypeTable &t, GlobalTable &g)
{
    g.own.resize(facts.size());
    for (size_t i = 0; i < facts.size(); i++)
        for (const auto &v : facts[i].globals) {
            std::string type = t.Canon(v.second);
            GlobalTable::Add(g.own[i], v.first, type);
            GlobalTable::Add(g.program, v.first, type);
        }
}

// An object-like macro's body read as a chain from a name,
// the_repository->hash_algo or (init_task.fs): the name and the members;
// false for any other expression.
bool MacroChain(std::string_view body, std::string &base, std::vector<std::string> &members)
{
    size_t at = 0, opened = 0;
    auto blank = [&] {
        while (at < body.size() && (body[at] == ' ' || body[at] == '\t'))
            at++;
    };
    auto name = [&] {
        blank();
        size_t from = at;
        while (at < body.size() && (isalnum(static_cast<unsigned char>(body[at])) || body[at] == '_'))
            at++;
        return std::string(body.substr(from, at - from));
    };
    for (blank(); at < body.size() && body[at] == '('; blank())
        at++, opened++;
    base = name();
    if (base.empty() || isdigit(static_cast<unsigned char>(base[0])))
        return false;
    members.clear();
    for (blank(); at < body.size(); blank()) {
        if (body.compare(at, 2, "->") == 0)
            at += 2;
        else if (body[at] == '.')
            at++;
        else
            break;
        members.push_back(name());
        if (members.back().empty())
            return false;
    }
    for (; opened > 0 && at < body.size() && body[at] == ')'; blank())
        at++, opened--;
    return opened == 0 && at == body.size();
}

// The struct type of a chain's base that is no local: a global's declared
// type, else, for an object-like macro that reads a chain from a name,
// that name's, the macro's members then first in the chain (git's
// the_hash_algo is the_repository->hash_algo).  A call's result tells
// none (the kernel's current is get_current()).
struct BaseTypes {
    const GlobalTable &globals;
    const MacroTable *macros;

    std::string Type(size_t file, const std::string &base, std::vector<std::string> &members, int depth = 0) const
    {
        std::string type = globals.Type(file, base);
        if (!type.empty() || !macros || depth >= 4)
            return type;
        auto m = macros->defs.find(base);
        std::string inner;
        std::vector<std::string> more;
        if (m == macros->defs.end() || m->second.functionLike || !MacroChain(m->second.body, inner, more))
            return type;
        type = Type(file, inner, more, depth + 1);
        if (!type.empty())
            members.insert(members.begin(), more.begin(), more.end());
        return type;
    }
};

// The functions that only stop the program: a body that is one call of a
// function declared not to return, or of a macro that calls one first
// (git's unknown hash algorithm: { BUG("trying to init unknown hash"); },
// BUG(...) being BUG_fl(__FILE__, __LINE__, __VA_ARGS__)).  A call
// through a pointer that reaches one is a fault of the program, not a
// call it makes.
struct Stoppers {
    std::unordered_set<std::string> noreturn;
    std::unordered_map<const SymRec *, std::string> onlyCall;
    const MacroTable *macros;

    bool Stops(const std::string &called, int depth = 0) const
    {
        if (noreturn.count(called))
            return true;
        if (!macros || depth >= 4)
            return false;
        auto m = macros->defs.find(called);
        if (m == macros->defs.end() || !m->second.functionLike)
            return false;
        std::string_view body = m->second.body;
        size_t from = body.find_first_not_of(" \t"), to = from;
        while (to < body.size() && (isalnum(static_cast<unsigned char>(body[to])) || body[to] == '_'))
            to++;
        size_t open = body.find_first_not_of(" \t", to);
        return to > from && open != std::string_view::npos && body[open] == '('
               && Stops(std::string(body.substr(from, to - from)), depth + 1);
    }
    bool OnlyStops(const SymRec *fn) const
    {
        auto c = onlyCall.find(fn);
        return c != onlyCall.end() && Stops(c->second);
    }
};

// The member a function is registered as, and its type; false where the
// place names no member.
bool Registered(const TypeTable &t, const PtrFact &f, std::string &member, std::string &type)
{
    if (f.kind == PtrFact::MEMBER) {
        member = f.members.back();
        type = t.OfChain(f.type, f.members);
        return true;
    }
    if (f.array) {
        if (t.Body(f.type) || !f.user)
            return false;
        member = f.user->name;
        type = "[]";
        return true;
    }
    const StructBody *b = t.Body(f.type);
    if (!b || f.at < 0)
        return false;
    int from = f.members.empty() ? 0 : TypeTable::Index(*b, f.members[0]);
    if (from < 0)
        return false;
    size_t at = static_cast<size_t>(from + f.at);
    if (at >= b->members.size())
        return false;
    member = b->members[at].first;
    type = t.Canon(f.type);
    return true;
}

// The functions a global struct variable's own initializer names, by the
// variable's name and the member: a call through that member of that
// variable (clocksource_wdtest_ktime.read(...), CT_Socket.connect(...))
// reaches them alone, unless the member is also stored through the
// variable's name (g.m = f), which may put any function there.
struct OwnMembers {
    std::unordered_map<std::string, std::vector<size_t>> named;
    std::unordered_set<std::string> stored;

    void Add(const PtrFact &f, const std::string &member, size_t r)
    {
        if (f.kind == PtrFact::MEMBER && !f.base.empty()) {
            stored.insert(f.base + '\0' + member);
            return;
        }
        // Of the variable itself, not of a struct inside it or of an
        // element of an array.
        if (f.user && f.user->kind == SymKind::VARIABLE && !f.array && f.members.size() <= 1 && !f.type.empty())
            named[std::string(f.user->name) + '\0' + member].push_back(r);
    }
    // The registrations for object.member, those of the site's file first;
    // none where the rule does not apply.
    std::vector<size_t> Find(const std::string &object, const std::string &member, const char *file,
                             const std::vector<PtrRegistration> &regs) const
    {
        const std::string key = object + '\0' + member;
        auto n = named.find(key);
        if (object.empty() || n == named.end() || stored.count(key))
            return {};
        std::vector<size_t> here;
        for (size_t r : n->second)
            if (regs[r].file == file)
                here.push_back(r);
        return here.empty() ? n->second : here;
    }
};

// The tables a function is registered in, by their struct type: a
// function of a table that calls a member of its own parameter of that
// type (a tracer's selftest(struct tracer *trace, ...) calling
// trace->reset(tr)) is handed the table it is in, and reaches that
// table's functions alone.  A table is an initializer, told apart by
// the name it is written in and its file: a function stored by an
// assignment (bio->bi_end_io = f) may be handed any object, one whose
// member was stored again since.
struct OwnTables {
    using Table = std::pair<const SymRec *, const char *>;
    struct TableHash {
        size_t operator()(const Table &t) const
        {
            return std::hash<const void *>()(t.first) * 31 + std::hash<const void *>()(t.second);
        }
    };
    // The registrations of each function in initializers, and those of
    // each initializer.
    std::unordered_map<const SymRec *, std::vector<size_t>> ofFunction;
    std::unordered_map<Table, std::vector<size_t>, TableHash> inTable;

    explicit OwnTables(const std::vector<PtrRegistration> &regs)
    {
        for (size_t r = 0; r < regs.size(); r++)
            if (regs[r].initializer && regs[r].user) {
                ofFunction[regs[r].fn].push_back(r);
                inTable[{regs[r].user, regs[r].file}].push_back(r);
            }
    }
    // Whether fn is named in a table of type; the registrations of member
    // in those tables.
    bool Find(const SymRec *fn, const std::string &type, const std::string &member,
              const std::vector<PtrRegistration> &regs, std::vector<size_t> &out) const
    {
        auto f = ofFunction.find(fn);
        if (f == ofFunction.end())
            return false;
        std::unordered_set<Table, TableHash> tables;
        for (size_t r : f->second)
            if (regs[r].type == type && tables.insert({regs[r].user, regs[r].file}).second)
                for (size_t t : inTable.at({regs[r].user, regs[r].file}))
                    if (regs[t].member == member && regs[t].type == type)
                        out.push_back(t);
        return !tables.empty();
    }
};

// Of a dispatch site: the global it reads (g.m(...)), and whether its
// base is a parameter (p->m(...)).
struct Site {
    std::string object;
    bool param;
};

// The registrations a site reaches by its object's own: the initializer
// of the global it reads, or the table its function is in for a
// parameter; false where neither tells.
bool OwnObject(const Site &site, const PtrDispatch &s, const OwnMembers &members, const OwnTables &tables,
               const std::vector<PtrRegistration> &regs, std::vector<size_t> &out)
{
    out = members.Find(site.object, s.member, s.file, regs);
    return !out.empty() || (site.param && tables.Find(s.user, s.type, s.member, regs, out));
}

// A file's folder: its name up to the last '/', empty for none.
std::string_view Folder(const char *file)
{
    std::string_view name(file ? file : "");
    size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}

// The folders a crowded member's dispatch site may reach: its own, and
// those of the files defining its function's direct callers.  A generic
// helper (fs/buffer.c's generic_cont_expand_simple) dispatches to the
// operations of the code that calls it (fs/fat/), not to every
// filesystem's that registers the member.
std::unordered_set<std::string_view> NearFolders(const PtrDispatch &s)
{
    std::unordered_set<std::string_view> near{Folder(s.file)};
    for (const LinkNode *l = s.user->callers; l; l = l->next)
        if (!l->ref && !l->ptr && l->rec->file && l->rec->kind == SymKind::FUNCTION)
            near.insert(Folder(l->rec->file));
    return near;
}
}

void PTR_Resolve(std::vector<PtrFacts> &facts, const std::vector<const char *> &files, const MacroTable *macros,
                 PointerCalls &out)
{
    TypeTable types;
    ReadTypes(facts, types);
    GlobalTable globals;
    ReadGlobals(facts, types, globals);
    const BaseTypes bases{globals, macros};
    Stoppers stoppers{{}, {}, macros};
    OwnMembers members;
    // Of each dispatch site: the global read (g.m(...)), and whether the
    // base is a parameter (p->m(...)).
    std::vector<Site> sites;
    for (size_t i = 0; i < facts.size(); i++) {
        stoppers.noreturn.insert(facts[i].noreturn.begin(), facts[i].noreturn.end());
        for (PtrFact &f : facts[i].facts) {
            if (f.kind == PtrFact::ONLY_CALL) {
                if (f.user)
                    stoppers.onlyCall[f.user] = f.members[0];
                continue;
            }
            // dbg_io_ops->flush(): the declaration of the global tells
            // the type (extern struct kgdb_io *dbg_io_ops;).
            if (f.type.empty() && !f.base.empty())
                f.type = bases.Type(i, f.base, f.members);
            if (f.kind == PtrFact::DISPATCH) {
                if (!f.user)
                    continue;
                bool table = f.type == "[]";
                out.dispatches.push_back({f.user, f.members.back(), table ? f.type : types.OfChain(f.type, f.members),
                                          files[i], f.line});
                sites.push_back({f.members.size() == 1 ? f.base : std::string(), f.param});
                continue;
            }
            std::string member, type;
            if (f.fn && Registered(types, f, member, type)) {
                out.registrations.push_back({f.fn, f.user, member, type, files[i], f.line, f.initializer});
                members.Add(f, member, out.registrations.size() - 1);
            }
        }
    }
    // The registrations by member, and by member and type; the functions
    // of each member counted once.
    std::unordered_map<std::string, std::vector<size_t>> byMember, byType;
    std::unordered_map<std::string, std::unordered_set<const SymRec *>> fns, typeFns;
    for (size_t r = 0; r < out.registrations.size(); r++) {
        const PtrRegistration &g = out.registrations[r];
        byMember[g.member].push_back(r);
        if (!g.type.empty()) {
            byType[g.member + '\0' + g.type].push_back(r);
            typeFns[g.member + '\0' + g.type].insert(g.fn);
        }
        fns[g.member].insert(g.fn);
    }
    static const std::vector<size_t> none;
    auto list = [](const std::unordered_map<std::string, std::vector<size_t>> &m, const std::string &key)
        -> const std::vector<size_t> & {
        auto it = m.find(key);
        return it == m.end() ? none : it->second;
    };
    const OwnTables tables(out.registrations);
    std::unordered_set<const SymRec *> linked;
    for (size_t d = 0; d < out.dispatches.size(); d++) {
        const PtrDispatch &s = out.dispatches[d];
        bool few = fns.count(s.member) && fns[s.member].size() <= PTR_NAME_ONLY_MAX;
        linked.clear();
        // A function that calls its own member through a pointer is a
        // wrapper reaching what it wraps (ecryptfs's lower file, debugfs's
        // real operations, git's debug ref store): never itself.
        auto link = [&](size_t r) {
            const PtrRegistration &g = out.registrations[r];
            if (g.fn != s.user && !stoppers.OnlyStops(g.fn) && linked.insert(g.fn).second)
                out.calls.push_back({s.user, g.fn, d, r});
        };
        std::vector<size_t> own;
        if (OwnObject(sites[d], s, members, tables, out.registrations, own)) {
            for (size_t r : own)
                link(r);
            continue;
        }
        // By the member's name alone a small member may be any struct's:
        // only those registered in a folder near the site are linked (a
        // filesystem's server->ops->close reaches its own operations, not
        // another's vm_operations_struct.close).
        if (s.type.empty()) {
            if (!few)
                continue;
            std::unordered_set<std::string_view> near = NearFolders(s);
            for (size_t r : list(byMember, s.member))
                if (near.count(Folder(out.registrations[r].file)))
                    link(r);
            continue;
        }
        // The type told: the registrations of it, and those of no type
        // told where the member's functions are few.  Where more than
        // PTR_NAME_ONLY_MAX functions are registered as the type's member,
        // only those registered in a folder near the site.  A registration
        // of no type told (midQ[i]->callback = f) may be of any struct
        // with the member: it too is linked only from a near folder.
        const std::string key = s.member + '\0' + s.type;
        const std::vector<size_t> &typed = list(byType, key);
        std::unordered_set<std::string_view> near = NearFolders(s);
        bool crowded = typeFns[key].size() > PTR_NAME_ONLY_MAX;
        for (size_t r : typed)
            if (!crowded || near.count(Folder(out.registrations[r].file)))
                link(r);
        if (few)
            for (size_t r : list(byMember, s.member))
                if (out.registrations[r].type.empty() && near.count(Folder(out.registrations[r].file)))
                    link(r);
    }
}
