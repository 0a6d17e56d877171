// The call tree as the site shows it, gathered as T01 is written: every
// line shown, in the order written, with its level.  A numbered line's
// children are the lines one level below it up to its next sibling.
#pragma once
#include <cstdint>
#include <vector>

struct SymRec;

struct SiteTree {
    enum : uint8_t { NUMBERED = 1, MORE = 2, POINTER = 4 };   // POINTER: --real, T01 marks it
    struct Line {
        const SymRec *rec;
        int level;
        int seq;         // the number the line shows: its own, or the one it refers to
        int16_t group;   // 0: no number
        uint8_t flags;
    };
    std::vector<Line> lines;
    // For each root entry, the index of its line, or MISSING (no such
    // name) or HIDDEN (-f shows no line of it).
    enum : int { MISSING = -1, HIDDEN = -2 };
    std::vector<int> rootLine;

    void Add(const SymRec *r, int level, int group, int seq, uint8_t flags)
    {
        lines.push_back({r, level, seq, static_cast<int16_t>(group), flags});
    }
};
