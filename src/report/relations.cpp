/*
 * Turns a record into its relation entry: the name's own line, its repeats, a line for each linked
 * parent and child, and a closing blank line. A section is first laid out as a flat list of pieces
 * in output order. OUT_Items then formats these on the worker threads and puts their text back in
 * that order. The pieces of a cut entry must therefore add up to exactly what WriteRelationEntry
 * writes in one go. Both routes share the same head and list writers, and the style passed to them
 * is only read.
 */
#include "report/relations.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/primitives.h"

static void WriteOwnLine(const SymRec *rec)
{
    WriteFileColumn(rec->file, rec->line);
    WriteRelationLine(rec, rec->group, rec->seq, IsCrossFile(rec));
}

// Index 1 of [same] is the same-file wording (mother, daughter), index 0 the other-file one
// (father, son). A lead has to fit in 63 bytes, as snprintf cuts off the rest.
RelationStyle::RelationStyle(int mask) : relMask(mask)
{
    char buf[64];
    for (int same = 0; same < 2; same++) {
        snprintf(buf, sizeof buf, TXT_PARENT_LEAD, same ? TXT_MOTHER : TXT_FATHER);
        parentLead[same] = buf;
        for (int mark = 0; mark < 4; mark++) {
            snprintf(buf, sizeof buf, TXT_CHILD_LEAD, TXT_CHILD_MARK[mark], same ? TXT_DAUGHTER : TXT_SON);
            childLead[mark][same] = buf;
        }
    }
}

static void OUT_Lead(const std::string &lead) { OUT_Put(lead.data(), lead.size()); }

// A long list lies all over memory: the nodes some way ahead, and their
// records, are asked for while the line of this one is written.
static const LinkNode *PrefetchAhead(const LinkNode *ahead)
{
    if (!ahead)
        return nullptr;
    // Only hints to the processor: running past the end of a piece into the next one writes
    // nothing and does no harm.
    __builtin_prefetch(ahead->rec);
    __builtin_prefetch(ahead->next);
    return ahead->next;
}

static const LinkNode *StartAhead(const LinkNode *l)
{
    // A list of fewer than eight nodes gives null, and PrefetchAhead then stays at null for the
    // whole walk.
    for (int i = 0; i < 8 && l; i++)
        l = l->next;
    return l;
}

// The lines of the nodes from first up to end, each linked record once,
// at its last node, after the lead that lead(record) chooses.
template <class Lead>
static void WriteLinkLines(const LinkNode *first, const LinkNode *end, Lead lead)
{
    const LinkNode *ahead = StartAhead(first);
    for (const LinkNode *l = first; l != end; l = l->next) {
        ahead = PrefetchAhead(ahead);
        // The mark holds for the whole list, not for a piece, so a record linked from two pieces
        // still gets one line. A list A, B, A writes B, then A.
        if (!IsLastLink(l))
            continue;
        SymRec *r = l->rec;
        WriteFileColumn(r->file, r->line);
        OUT_Lead(lead(r));
        // Group -1 leaves out the reference number and its blanks; only the name's own line has
        // that column.
        WriteRelationLine(r, -1, 0, IsCrossFile(r), l->ptr ? TXT_THROUGH_POINTER : nullptr);
    }
}

static void WriteParents(const RelationStyle &style, SymRec *rec, const LinkNode *first, const LinkNode *end)
{
    // The spelled-out return type matters: without it the lambda would return a copy of the lead
    // for every line.
    WriteLinkLines(first, end, [&style, rec](SymRec *p) -> const std::string & {
        // This compares the addresses of the file names, not their text.
        return style.parentLead[p->file == rec->file];
    });
}

static void WriteChildren(const RelationStyle &style, SymRec *rec, const LinkNode *first, const LinkNode *end)
{
    WriteLinkLines(first, end, [&style, rec](SymRec *c) -> const std::string & {
        return style.childLead[ChildMark(rec, c)][c->file == rec->file];
    });
}

static void WriteLinks(const RelationStyle &style, SymRec *rec)
{
    if (!(style.relMask & 2))
        WriteParents(style, rec, rec->callers, nullptr);
    if (!(style.relMask & 1))
        WriteChildren(style, rec, rec->callees, nullptr);
}

static void WriteEntryHead(const RelationStyle &style, SymRec *rec)
{
    WriteOwnLine(rec);
    // With both lists left out an entry is its own line alone, without repeats or a closing blank
    // line.
    if (style.relMask != 3 && rec->file) {
        for (const DupNode *d = rec->dups; d; d = d->next) {
            WriteFileColumn(d->file, d->line);
            OUT_Str(TXT_DUP_LINE);
        }
    }
}

void WriteRelationEntry(const RelationStyle &style, SymRec *rec)
{
    WriteEntryHead(style, rec);
    WriteLinks(style, rec);
    if (style.relMask != 3)
        OUT_Char('\n');
}

// A piece of a relation entry: the whole entry, its head, a piece of one of
// its lists, or its closing blank line.
namespace {
struct EntryPiece {
    enum Kind : char { WHOLE, HEAD, PARENTS, CHILDREN, END } kind;
    // Which piece of the list, from 0; used for PARENTS and CHILDREN only.
    int chunk;
    SymRec *rec;
};
struct NodeRange {
    const LinkNode *first, *end;
};
}

// Piece k of a list, from its first node up to the next piece's: the
// whole list when it was not cut.
static NodeRange PieceOfList(const LinkNode *list, const std::vector<const LinkNode *> &heads, int k)
{
    if (heads.empty())
        return {list, nullptr};
    // Of three pieces, piece 0 ends at heads[1] and piece 2 runs to the null at the list's end.
    return {heads[k], k + 1 < static_cast<int>(heads.size()) ? heads[k + 1] : nullptr};
}

static void WritePiece(const RelationStyle &style, const EntryPiece &p)
{
    // May be null for WHOLE; ListPieces makes the list pieces, which read it, only for records
    // that have chunks.
    const LinkChunks *c = p.rec->chunks;
    switch (p.kind) {
    case EntryPiece::WHOLE:
        WriteRelationEntry(style, p.rec);
        break;
    case EntryPiece::HEAD:
        WriteEntryHead(style, p.rec);
        break;
    case EntryPiece::PARENTS: {
        NodeRange r = PieceOfList(p.rec->callers, c->callers, p.chunk);
        WriteParents(style, p.rec, r.first, r.end);
        break;
    }
    case EntryPiece::CHILDREN: {
        NodeRange r = PieceOfList(p.rec->callees, c->callees, p.chunk);
        WriteChildren(style, p.rec, r.first, r.end);
        break;
    }
    case EntryPiece::END:
        OUT_Char('\n');
        break;
    }
}

// The pieces of the section's entries: an entry with a long list is cut,
// so that it does not hold up the rest on one thread.
static void ListPieces(int relMask, const std::vector<SymRec *> &recs, std::vector<EntryPiece> &pieces)
{
    for (SymRec *rec : recs) {
        const LinkChunks *c = rec->chunks;
        if (!c || relMask == 3) {
            pieces.push_back({EntryPiece::WHOLE, 0, rec});
            continue;
        }
        pieces.push_back({EntryPiece::HEAD, 0, rec});
        // One list may be cut and the other not; the uncut one is a single piece, which writes
        // nothing if the list is empty. With callers in three pieces, callees uncut and mask 0,
        // the entry becomes HEAD, three PARENTS, one CHILDREN and END: six pieces.
        int nParents = c->callers.empty() ? 1 : static_cast<int>(c->callers.size());
        int nChildren = c->callees.empty() ? 1 : static_cast<int>(c->callees.size());
        if (!(relMask & 2))
            for (int k = 0; k < nParents; k++)
                pieces.push_back({EntryPiece::PARENTS, k, rec});
        if (!(relMask & 1))
            for (int k = 0; k < nChildren; k++)
                pieces.push_back({EntryPiece::CHILDREN, k, rec});
        pieces.push_back({EntryPiece::END, 0, rec});
    }
}

int WriteRelationSection(const ReportInput &in, const RelationStyle &style, int cat)
{
    const std::vector<SymRec *> &recs = in.sections[cat];
    std::vector<EntryPiece> pieces;
    ListPieces(style.relMask, recs, pieces);
    OUT_Items(static_cast<int>(pieces.size()), [&](int i) { WritePiece(style, pieces[i]); },
              [&](int i) {
                  const EntryPiece &p = pieces[i];
                  // Weights are estimates in lines: a cut list's piece counts as LINK_CHUNK,
                  // though repeated links make it write fewer.
                  if (p.kind == EntryPiece::WHOLE)
                      return style.relMask == 3 ? 1L : p.rec->weight;
                  return p.kind == EntryPiece::PARENTS || p.kind == EntryPiece::CHILDREN ? long{LINK_CHUNK} : 1L;
              });
    // Counts entries, not pieces, since the report prints this number.
    return static_cast<int>(recs.size());
}

void WriteRelationReport(const ReportInput &in, FILE *out)
{
    OutStream to(out, in.settings->fileColW);
    RelationStyle style(0);
    for (int cat = 0; cat < 4; cat++) {
        OUT_Str(TXT_REL_HEADING[cat]);
        repOut.category = cat;
        int count = WriteRelationSection(in, style, cat);
        OUT_Format(TXT_REL_COUNT[cat], count);
    }
}

// Writes nothing for a null or filtered-out record. Unlike WriteRelationEntry it adds neither
// repeats nor a blank line, and it writes to whatever stream the caller has bound.
void WriteFileEntry(const ReportInput &in, const RelationStyle &style, SymRec *rec)
{
    if (!rec || !ReportFilter(*in.settings, rec))
        return;
    WriteOwnLine(rec);
    WriteLinks(style, rec);
}
