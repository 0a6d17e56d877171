// A number for each record, looked up for every link and use: an open
// hash made once at its full size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/open_hash.h"

struct SymRec;

struct RecordIds {
    struct Slot {
        const SymRec *rec = nullptr;
        int id = 0;
    };
    std::vector<Slot> slots;

    static size_t Hash(const SymRec *r) { return (reinterpret_cast<uintptr_t>(r) >> 4) * 0x9E3779B97F4A7C15ull >> 20; }
    size_t Find(const SymRec *r) const
    {
        return OH_Probe(slots, Hash(r), [](const Slot &s) { return !s.rec; }, [r](const Slot &s) { return s.rec == r; });
    }
    void Size(size_t n)
    {
        size_t size = 64;
        while (OH_Full(n, size))
            size *= 2;
        slots.assign(size, Slot());
    }
    void Add(const SymRec *r, int id) { slots[Find(r)] = {r, id}; }
    int operator[](const SymRec *r) const { return slots[Find(r)].id; }
};
