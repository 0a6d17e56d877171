// Open addressing with linear probing, shared by the hash tables of the
// program.  A table is a vector of slots whose size is a power of two,
// kept at most half full, so that a probe always ends at an empty slot.
#pragma once
#include <cstddef>
#include <vector>

// The index of the first slot from start on that is empty or holds what
// is looked for: where it is, or where it goes.
template <class Slot, class IsEmpty, class Holds>
__attribute__((always_inline)) inline size_t OH_Probe(const std::vector<Slot> &slots, size_t start, IsEmpty isEmpty, Holds holds)
{
    size_t mask = slots.size() - 1;
    size_t i = start & mask;
    while (!isEmpty(slots[i]) && !holds(slots[i]))
        i = (i + 1) & mask;
    return i;
}

// Whether a table of size slots must grow before one more entry joins
// the used ones.
inline bool OH_Full(size_t used, size_t size) { return 2 * (used + 1) > size; }

// The table at twice its size (64 slots at first), every entry placed
// again from the start slot of its hash.
template <class Slot, class IsEmpty, class HashOf>
void OH_Grow(std::vector<Slot> &slots, IsEmpty isEmpty, HashOf hashOf)
{
    std::vector<Slot> old(slots.empty() ? 64 : 2 * slots.size());
    old.swap(slots);
    auto never = [](const Slot &) { return false; };
    for (const Slot &s : old)
        if (!isEmpty(s))
            slots[OH_Probe(slots, hashOf(s), isEmpty, never)] = s;
}
