#include "report/primitives.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <cstring>
#include <unordered_map>

#include "base/encoding.h"
#include "base/report_file.h"
#include "base/open_hash.h"
#include "base/jobs.h"
#include "base/texts.h"
#include "names/tree.h"


PER_THREAD ReportOut repOut;


static void OUT_Write(const char *s, size_t n)
{
    if (repOut.outSink)
        repOut.outSink->Append(s, n);
    else if (fwrite(s, 1, n, OUT_Stream()) != n)
        CHK_NoteWriteError(OUT_Stream(), errno);
}

OutStream::OutStream(FILE *fp, int fileColW) : before(repOut.target)
{
    static unsigned gens;
    OUT_Drain();
    repOut.target = {fp, fileColW, ++gens};
}

OutStream::~OutStream()
{
    OUT_Drain();
    repOut.target = before;
}

void OutText::Append(const char *s, size_t n)
{
    if (blocks.empty() || blocks.back().size() + n > BLOCK) {
        blocks.emplace_back();
        blocks.back().reserve(std::max(n, BLOCK));
    }
    blocks.back().append(s, n);
}

void OutText::WriteTo(FILE *fp)
{
    for (const std::string &b : blocks)
        fwrite(b.data(), 1, b.size(), fp);
    std::vector<std::string>().swap(blocks);
}

void OUT_Drain()
{
    if (repOut.outLen > 0)
        OUT_Write(repOut.outBuf, repOut.outLen);
    repOut.outLen = 0;
}

void OUT_Put(const char *s, size_t n)
{
    if (OUT_BUF_SIZE - repOut.outLen < n) {
        OUT_Drain();
        if (n > OUT_BUF_SIZE) {
            OUT_Write(s, n);
            return;
        }
    }
    memcpy(repOut.outBuf + repOut.outLen, s, n);
    repOut.outLen += n;
}

// Runs of items of about equal weight, small enough to share out, large
// enough that a run's text is written in one piece and is worth a worker's
// time: a small report is written by the main thread alone.
constexpr long OUT_RUNS = 256;
constexpr long OUT_RUN_MIN = 1024;

// fn(i) for every i below count, in runs of 4096 on the workers.
static void OUT_EachOnWorkers(int count, const std::function<void(int)> &fn)
{
    const int run = 4096;
    JOB_Run((count + run - 1) / run,
            [&](int r) {
                int end = std::min(count, (r + 1) * run);
                for (int i = r * run; i < end; i++)
                    fn(i);
            },
            [](int) {});
}

void OUT_Items(int count, const std::function<void(int)> &item, const std::function<long(int)> &weight)
{
    // The weights walk lists too: they are found on the workers as well.
    std::vector<long> w(count);
    OUT_EachOnWorkers(count, [&](int i) { w[i] = weight(i); });
    long total = 0;
    for (long x : w)
        total += x;
    long step = std::max(total / OUT_RUNS + 1, OUT_RUN_MIN);
    std::vector<int> cut = {0};
    long sum = 0;
    for (int i = 0; i < count; i++) {
        sum += w[i];
        if (sum >= step || i + 1 == count) {
            cut.push_back(i + 1);
            sum = 0;
        }
    }
    int runs = static_cast<int>(cut.size()) - 1;
    std::vector<OutText> texts(runs);
    int cat = repOut.category;
    OutTarget target = repOut.target;
    OUT_Drain();
    JOB_Run(runs,
            [&](int r) {
                repOut.category = cat;
                repOut.target = target;
                repOut.outSink = &texts[r];
                for (int i = cut[r]; i < cut[r + 1]; i++)
                    item(i);
                OUT_Drain();
                repOut.outSink = nullptr;
            },
            [&](int r) { texts[r].WriteTo(target.fp ? target.fp : stdout); },
            OUT_AHEAD);
}

int OUT_Format(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    size_t room = OUT_BUF_SIZE - repOut.outLen;
    int n = vsnprintf(repOut.outBuf + repOut.outLen, room, fmt, ap);
    va_end(ap);
    if (n < 0)
        return 0;
    if (static_cast<size_t>(n) < room) {
        repOut.outLen += n;
        return n;
    }
    // Too long for what is left: format it again on its own.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    vsnprintf(&text[0], text.size(), fmt, ap);
    va_end(ap);
    OUT_Put(text.data(), static_cast<size_t>(n));
    return n;
}

// A set of records, made again and again by one thread.
namespace {
class RecordSet {
public:
    void Reset(size_t n)
    {
        size_t size = 16;
        while (size < 2 * n)
            size *= 2;
        slots.assign(size, nullptr);
    }
    // Adds r; false when it was there.
    bool Insert(const SymRec *r)
    {
        size_t i = Find(r);
        if (slots[i])
            return false;
        slots[i] = r;
        return true;
    }
    bool Has(const SymRec *r) const { return slots[Find(r)] != nullptr; }

private:
    std::vector<const SymRec *> slots;   // open addressing; null is empty

    size_t Find(const SymRec *r) const
    {
        size_t start = (reinterpret_cast<uintptr_t>(r) >> 4) * 0x9E3779B97F4A7C15ull >> 20;
        return OH_Probe(slots, start, [](const SymRec *s) { return !s; }, [r](const SymRec *s) { return s == r; });
    }
};
}

// Read from its end, a list shows each record's last node first.  The
// records themselves are not marked, so that many lists can be done at
// once on the worker threads.
void MarkLastLinks(LinkNode *list)
{
    thread_local std::vector<LinkNode *> nodes;
    thread_local RecordSet seen;
    nodes.clear();
    for (LinkNode *l = list; l; l = l->next)
        nodes.push_back(l);
    seen.Reset(nodes.size());
    for (size_t i = nodes.size(); i-- > 0;)
        nodes[i]->last = seen.Insert(nodes[i]->rec);
}

static bool DupsElsewhere(const SymRec *rec)
{
    for (const DupNode *d = rec->dups; d; d = d->next)
        if (d->file != rec->file)
            return true;
    return false;
}

// The pieces of the long lists, from the heads noted as they were linked.

static void CutLists(std::vector<std::pair<SymRec *, LinkChunks>> &linkChunks)
{
    linkChunks.clear();
    std::unordered_map<const SymRec *, size_t> at;
    auto entry = [&](SymRec *rec) -> LinkChunks & {
        auto got = at.emplace(rec, linkChunks.size());
        if (got.second)
            linkChunks.push_back({rec, LinkChunks()});
        return linkChunks[got.first->second].second;
    };
    for (const PieceHead &h : nameDb.calleePieces) {
        LinkChunks &c = entry(h.rec);
        if (c.callees.empty())
            c.callees.push_back(h.rec->callees);
        c.callees.push_back(h.node);
    }
    for (const PieceHead &h : nameDb.callerPieces) {
        LinkChunks &c = entry(h.rec);
        if (c.callers.empty())
            c.callers.push_back(h.rec->callers);
        c.callers.push_back(h.node);
    }
}

// The reference pass has kept up the last-link marks, the callers' files,
// their count and the pieces of the long lists (see LinkCaller); what it
// could not is done here, with the weight of the record's entry.
static void PrepareRecord(SymRec *rec)
{
    rec->weight = 1 + rec->callerCnt + rec->calleeCnt;
    for (const DupNode *d = rec->dups; d; d = d->next)
        rec->weight++;
    if (rec->reentered)
        MarkLastLinks(rec->callees);
    if (rec->callersMixed)
        MarkLastLinks(rec->callers);
    if (DupsElsewhere(rec))
        rec->crossFile = true;
}

void PrepareRecords(ReportInput &in, SymRec *root)
{
    in.root = root;
    TREE_List(root, in.records);
    OUT_EachOnWorkers(static_cast<int>(in.records.size()), [&](int i) { PrepareRecord(in.records[i]); });
    CutLists(in.linkChunks);
    for (auto &rc : in.linkChunks)
        rc.first->chunks = &rc.second;
}

void WriteBlanks(int n)
{
    static const char blanks[] = "                                                                ";
    const int chunk = sizeof blanks - 1;
    for (; n > chunk; n -= chunk)
        OUT_Put(blanks, chunk);
    if (n > 0)
        OUT_Put(blanks, n);
}

static const char *KindMark(SymKind kind)
{
    int k = static_cast<int>(kind);
    return k >= 0 && k <= 5 ? TXT_KIND_MARK[k] : TXT_KIND_MARK[0];
}

// A number right-aligned in width columns, or with zeros in front: what
// "%5d" and "%04d" write, without the cost of formatting every line.
static void WriteNumber(int n, int width, char fill)
{
    char buf[16];
    char *p = buf + sizeof buf;
    unsigned u = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    do
        *--p = static_cast<char>('0' + u % 10);
    while (u /= 10);
    if (n < 0 && fill == ' ')
        *--p = '-';
    int len = static_cast<int>(buf + sizeof buf - p);
    if (n < 0 && fill == '0') {
        OUT_Char('-');
        width--;
    }
    for (; len < width; width--)
        OUT_Char(fill);
    OUT_Put(p, buf + sizeof buf - p);
}

static void WriteText(const char *s) { OUT_Str(s); }

// "%<width>d.%04d ", or "%<width>d.???? " for a record that was never
// numbered.
static void WriteRefField(int group, int seq, int width)
{
    WriteNumber(group, width, ' ');
    OUT_Char('.');
    if (seq >= 0)
        WriteNumber(seq, 4, '0');
    else
        WriteText("????");
    OUT_Char(' ');
}

// The number field of a node numbered where it stands.
void WriteSeqField(int group, int seq) { WriteRefField(group, seq, 2); }

// "%s %5d : " with the file right-aligned in the file-name column.
// The lines of a report come mostly in runs of one file: its name is
// converted and measured once for the run.
static void WriteFileName(const char *file)
{
    if (file && file == repOut.colFile && repOut.colGen == repOut.target.gen) {
        WriteBlanks(repOut.colBlanks);
        OUT_Put(file, repOut.colNameLen);
        return;
    }
    const char *name = file ? ENC_Out(file) : "";
    int blanks = repOut.target.fileColW - ENC_Width(name);
    size_t len = strlen(name);
    WriteBlanks(blanks);
    OUT_Put(name, len);
    if (name == file) {
        repOut.colGen = repOut.target.gen;
        repOut.colFile = file;
        repOut.colNameLen = len;
        repOut.colBlanks = blanks;
    }
}

void WriteFileColumn(const char *file, int line)
{
    WriteFileName(file);
    OUT_Char(' ');
    WriteNumber(line, 5, ' ');
    WriteText(" : ");
}

int RefNumber(char *buf, size_t size, int group, int seq)
{
    return seq >= 0 ? snprintf(buf, size, "%d.%04d", group, seq)
                    : snprintf(buf, size, "%d.????", group);
}

static void WriteTail(const char *comment)
{
    if (comment)
        OUT_Format(TXT_COMMENT, ENC_Out(comment));
    OUT_Char('\n');
}

// A record's name in the output encoding, and its bytes: those the record
// keeps, unless the name had to be converted.
static const char *OutName(const SymRec *r, size_t &len)
{
    if (!r->name) {
        len = 0;
        return "";
    }
    if (r->nameAscii && r->nameLen) {
        len = r->nameLen;
        return r->name;
    }
    const char *name = ENC_Out(r->name);
    len = name == r->name && r->nameLen ? r->nameLen : strlen(name);
    return name;
}

void WriteTreeLine(const SymRec *r, int group, int seq, int usedCols, bool crossFile, bool hasRepeats,
                   const char *more)
{
    size_t nameLen;
    const char *name = OutName(r, nameLen);
    WriteText(KindMark(r->kind));
    OUT_Char(' ');
    OUT_Put(name, nameLen);
    char ref[32];
    int len = group > 0 ? RefNumber(ref, sizeof ref, group, seq) : 0;
    // The reference number starts at the next multiple of 16 past the
    // name, and never before column 32.
    int width = outUtf8 && !r->nameAscii ? ENC_WidthUtf8(name) : static_cast<int>(nameLen);
    int col = len + width + usedCols;
    int fill = 16 - col % 16 + (col < 32 ? 16 : 0);
    if (group > 0) {
        WriteBlanks(fill);
        OUT_Str(ref);
    }
    if (crossFile)
        OUT_Str(TXT_CROSS_TREE);
    if (hasRepeats)
        OUT_Str(TXT_REPEAT_TREE);
    if (more)
        OUT_Str(more);
    WriteTail(r->comment);
}

void WriteRelationLine(const SymRec *r, int group, int seq, bool crossFile, const char *mark)
{
    if (group > 0)
        WriteRefField(group, seq, 3);
    else if (group == 0)
        WriteBlanks(9);
    WriteText(crossFile ? TXT_CROSS_REL : "  ");
    OUT_Char(' ');
    WriteText(KindMark(r->kind));
    OUT_Char(' ');
    size_t nameLen;
    const char *name = OutName(r, nameLen);
    OUT_Put(name, nameLen);
    if (mark)
        OUT_Str(mark);
    WriteTail(r->comment);
}

// The callers of one parent, as a set: made once for the parent, on the
// thread that writes its children.
namespace {
struct CallerSet {
    const SymRec *parent = nullptr;
    RecordSet callers;
};
thread_local CallerSet callerSet;
}

// Bit 0: the child has no parent but this one (or itself).
// Bit 1: the child uses this parent in turn, i.e. is among its callers.
int ChildMark(SymRec *parent, SymRec *child)
{
    if (callerSet.parent != parent) {
        callerSet.parent = parent;
        callerSet.callers.Reset(static_cast<size_t>(parent->callerCnt));
        for (const LinkNode *l = parent->callers; l; l = l->next)
            callerSet.callers.Insert(l->rec);
    }
    int mark = 0;
    if (child->otherCallers == 0 || (child->otherCallers == 1 && child->soleCaller == parent))
        mark |= 1;
    if (callerSet.callers.Has(child))
        mark |= 2;
    return mark;
}

bool IsCrossFile(const SymRec *rec) { return rec->crossFile; }

int ReportCategory(const Settings &settings, const SymRec *rec)
{
    if (settings.localOnlyFlg) {
        if (rec->line != 0)
            return -1;
        if (settings.rootFlg && rec->group == 0)
            return -1;
    }
    switch (rec->kind) {
    case SymKind::VARIABLE: return 0;
    case SymKind::PROTOTYPE: return 1;
    case SymKind::FUNCTION: return 2;
    case SymKind::MACRO: return 3;
    default: return -1;
    }
}

bool ReportFilter(const Settings &settings, const SymRec *rec)
{
    return repOut.category >= 0 && repOut.category < 4 && ReportCategory(settings, rec) == repOut.category;
}

void MakeSections(ReportInput &in)
{
    // One pass for the four sections: the records lie all over memory.
    for (std::vector<SymRec *> &s : in.sections)
        s.clear();
    size_t n = in.records.size();
    for (size_t i = 0; i < n; i++) {
        if (i + 16 < n)
            __builtin_prefetch(in.records[i + 16]);
        int cat = ReportCategory(*in.settings, in.records[i]);
        if (cat >= 0)
            in.sections[cat].push_back(in.records[i]);
    }
}
