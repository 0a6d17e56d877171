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

void MakeRelationLeads()
{
    if (!reports.parentLead[0].empty())
        return;
    char buf[64];
    for (int same = 0; same < 2; same++) {
        snprintf(buf, sizeof buf, TXT_PARENT_LEAD, same ? TXT_MOTHER : TXT_FATHER);
        reports.parentLead[same] = buf;
        for (int mark = 0; mark < 4; mark++) {
            snprintf(buf, sizeof buf, TXT_CHILD_LEAD, TXT_CHILD_MARK[mark], same ? TXT_DAUGHTER : TXT_SON);
            reports.childLead[mark][same] = buf;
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
    __builtin_prefetch(ahead->rec);
    __builtin_prefetch(ahead->next);
    return ahead->next;
}

static const LinkNode *StartAhead(const LinkNode *l)
{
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
        if (!IsLastLink(l))
            continue;
        SymRec *r = l->rec;
        WriteFileColumn(r->file, r->line);
        OUT_Lead(lead(r));
        WriteRelationLine(r, -1, 0, IsCrossFile(r), l->ptr ? TXT_THROUGH_POINTER : nullptr);
    }
}

static void WriteParents(SymRec *rec, const LinkNode *first, const LinkNode *end)
{
    WriteLinkLines(first, end, [rec](SymRec *p) -> const std::string & {
        return reports.parentLead[p->file == rec->file];
    });
}

static void WriteChildren(SymRec *rec, const LinkNode *first, const LinkNode *end)
{
    WriteLinkLines(first, end, [rec](SymRec *c) -> const std::string & {
        return reports.childLead[ChildMark(rec, c)][c->file == rec->file];
    });
}

static void WriteLinks(SymRec *rec)
{
    MakeRelationLeads();
    if (!(reports.relMask & 2))
        WriteParents(rec, rec->callers, nullptr);
    if (!(reports.relMask & 1))
        WriteChildren(rec, rec->callees, nullptr);
}

static void WriteEntryHead(SymRec *rec)
{
    WriteOwnLine(rec);
    if (reports.relMask != 3 && rec->file) {
        for (const DupNode *d = rec->dups; d; d = d->next) {
            WriteFileColumn(d->file, d->line);
            OUT_Str(TXT_DUP_LINE);
        }
    }
}

void WriteRelationEntry(SymRec *rec)
{
    WriteEntryHead(rec);
    WriteLinks(rec);
    if (reports.relMask != 3)
        OUT_Char('\n');
}

// A piece of a relation entry: the whole entry, its head, a piece of one of
// its lists, or its closing blank line.
namespace {
struct EntryPiece {
    enum Kind : char { WHOLE, HEAD, PARENTS, CHILDREN, END } kind;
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
    return {heads[k], k + 1 < static_cast<int>(heads.size()) ? heads[k + 1] : nullptr};
}

static void WritePiece(const EntryPiece &p)
{
    const LinkChunks *c = p.rec->chunks;
    switch (p.kind) {
    case EntryPiece::WHOLE:
        WriteRelationEntry(p.rec);
        break;
    case EntryPiece::HEAD:
        WriteEntryHead(p.rec);
        break;
    case EntryPiece::PARENTS: {
        NodeRange r = PieceOfList(p.rec->callers, c->callers, p.chunk);
        WriteParents(p.rec, r.first, r.end);
        break;
    }
    case EntryPiece::CHILDREN: {
        NodeRange r = PieceOfList(p.rec->callees, c->callees, p.chunk);
        WriteChildren(p.rec, r.first, r.end);
        break;
    }
    case EntryPiece::END:
        OUT_Char('\n');
        break;
    }
}

// The pieces of the section's entries: an entry with a long list is cut,
// so that it does not hold up the rest on one thread.
static void ListPieces(const std::vector<SymRec *> &recs, std::vector<EntryPiece> &pieces)
{
    for (SymRec *rec : recs) {
        const LinkChunks *c = rec->chunks;
        if (!c || reports.relMask == 3) {
            pieces.push_back({EntryPiece::WHOLE, 0, rec});
            continue;
        }
        pieces.push_back({EntryPiece::HEAD, 0, rec});
        int nParents = c->callers.empty() ? 1 : static_cast<int>(c->callers.size());
        int nChildren = c->callees.empty() ? 1 : static_cast<int>(c->callees.size());
        if (!(reports.relMask & 2))
            for (int k = 0; k < nParents; k++)
                pieces.push_back({EntryPiece::PARENTS, k, rec});
        if (!(reports.relMask & 1))
            for (int k = 0; k < nChildren; k++)
                pieces.push_back({EntryPiece::CHILDREN, k, rec});
        pieces.push_back({EntryPiece::END, 0, rec});
    }
}

// The relation entries of the section, written on the worker threads.
void WriteRelationSection()
{
    const std::vector<SymRec *> &recs = SectionRecords();
    MakeRelationLeads();
    std::vector<EntryPiece> pieces;
    ListPieces(recs, pieces);
    OUT_Items(static_cast<int>(pieces.size()), [&](int i) { WritePiece(pieces[i]); },
              [&](int i) {
                  const EntryPiece &p = pieces[i];
                  if (p.kind == EntryPiece::WHOLE)
                      return reports.relMask == 3 ? 1L : p.rec->weight;
                  return p.kind == EntryPiece::PARENTS || p.kind == EntryPiece::CHILDREN ? long{LINK_CHUNK} : 1L;
              });
    reports.itemCnt += static_cast<int>(recs.size());
}

void WriteRelationReport()
{
    if (reports.settings->lspIndexFlg)   // the language server reads the database alone
        return;
    for (int cat = 0; cat < 4; cat++) {
        OUT_Str(TXT_REL_HEADING[cat]);
        reports.itemCnt = 1;
        repOut.category = cat;
        WriteRelationSection();
        OUT_Format(TXT_REL_COUNT[cat], reports.itemCnt - 1);
    }
    OUT_Drain();
}

void WriteFileEntry(SymRec *rec)
{
    if (!rec || !ReportFilter(rec))
        return;
    WriteOwnLine(rec);
    WriteLinks(rec);
}
