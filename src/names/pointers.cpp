#include "names/pointers.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "names/tree.h"

namespace {
// The struct bodies and typedef names of the program: the first of each
// name stands.
struct TypeTable {
    std::unordered_map<std::string, std::string> aliases;
    std::unordered_map<std::string, const StructBody *> bodies;

    std::string Canon(std::string type) const
    {
        for (int hops = 0; hops < 4; hops++) {
            auto a = aliases.find(type);
            if (a == aliases.end() || a->second == type)
                break;
            type = a->second;
        }
        return type;
    }
    const StructBody *Body(const std::string &type) const
    {
        auto b = bodies.find(Canon(type));
        return b == bodies.end() ? nullptr : b->second;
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
            const StructBody *b = Body(type);
            int at = b ? Index(*b, members[i]) : -1;
            type = at < 0 ? std::string() : b->members[static_cast<size_t>(at)].second;
        }
        return type.empty() ? type : Canon(type);
    }
};

void ReadTypes(const std::vector<PtrFacts> &facts, TypeTable &t)
{
    for (const PtrFacts &f : facts) {
        for (const auto &a : f.aliases)
            t.aliases.emplace(a.first, a.second);
        for (const StructBody &b : f.bodies)
            if (!b.tag.empty())
                t.bodies.emplace(b.tag, &b);
    }
}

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
}

void PTR_Resolve(std::vector<PtrFacts> &facts, const std::vector<const char *> &files, PointerCalls &out)
{
    TypeTable types;
    ReadTypes(facts, types);
    for (size_t i = 0; i < facts.size(); i++) {
        for (const PtrFact &f : facts[i].facts) {
            if (f.kind == PtrFact::DISPATCH) {
                if (!f.user)
                    continue;
                bool table = f.type == "[]";
                out.dispatches.push_back({f.user, f.members.back(), table ? f.type : types.OfChain(f.type, f.members),
                                          files[i], f.line});
                continue;
            }
            std::string member, type;
            if (f.fn && Registered(types, f, member, type))
                out.registrations.push_back({f.fn, f.user, member, type, files[i], f.line});
        }
    }
    // The registrations by member, and by member and type; the functions
    // of each member counted once.
    std::unordered_map<std::string, std::vector<size_t>> byMember, byType;
    std::unordered_map<std::string, std::unordered_set<const SymRec *>> fns;
    for (size_t r = 0; r < out.registrations.size(); r++) {
        const PtrRegistration &g = out.registrations[r];
        byMember[g.member].push_back(r);
        if (!g.type.empty())
            byType[g.member + '\0' + g.type].push_back(r);
        fns[g.member].insert(g.fn);
    }
    static const std::vector<size_t> none;
    auto list = [](const std::unordered_map<std::string, std::vector<size_t>> &m, const std::string &key)
        -> const std::vector<size_t> & {
        auto it = m.find(key);
        return it == m.end() ? none : it->second;
    };
    std::unordered_set<const SymRec *> linked;
    for (size_t d = 0; d < out.dispatches.size(); d++) {
        const PtrDispatch &s = out.dispatches[d];
        bool few = fns.count(s.member) && fns[s.member].size() <= PTR_NAME_ONLY_MAX;
        linked.clear();
        auto link = [&](size_t r) {
            const PtrRegistration &g = out.registrations[r];
            if (linked.insert(g.fn).second)
                out.calls.push_back({s.user, g.fn, d, r});
        };
        if (s.type.empty()) {
            if (few)
                for (size_t r : list(byMember, s.member))
                    link(r);
            continue;
        }
        // The type told: the registrations of it, and those of no type
        // told where the member's functions are few.
        for (size_t r : list(byType, s.member + '\0' + s.type))
            link(r);
        if (few)
            for (size_t r : list(byMember, s.member))
                if (out.registrations[r].type.empty())
                    link(r);
    }
}
