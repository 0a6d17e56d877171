#include "report/primitives.h"

#include <cstdio>
#include <cstring>

#include "driver/driver.h"
#include "driver/encoding.h"
#include "driver/options.h"
#include "driver/texts.h"
#include "names/tree.h"

int category;

// One pass marks where each record occurs last; a node is its record's
// last occurrence when the mark still points at it.
void MarkLastLinks(LinkNode *list)
{
    for (LinkNode *l = list; l; l = l->next)
        l->rec->lastSeen = l;
    for (LinkNode *l = list; l; l = l->next)
        l->last = l->rec->lastSeen == l;
}

static bool DupsElsewhere(const SymRec *rec)
{
    for (const DupNode *d = rec->dups; d; d = d->next)
        if (d->file != rec->file)
            return true;
    return false;
}

static void PrepareRecord(SymRec *rec)
{
    MarkLastLinks(rec->callees);
    MarkLastLinks(rec->callers);
    rec->crossFile = DupsElsewhere(rec);
    rec->otherCallers = 0;
    for (LinkNode *l = rec->callers; l; l = l->next) {
        SymRec *p = l->rec;
        if (p->file != rec->file)
            rec->crossFile = true;
        if (p == rec || (rec->otherCallers >= 1 && p == rec->soleCaller))
            continue;
        if (rec->otherCallers == 0)
            rec->soleCaller = p;
        rec->otherCallers = rec->otherCallers == 0 ? 1 : 2;
    }
}

void PrepareRecords(SymRec *root)
{
    if (!root)
        return;
    PrepareRecords(root->left);
    PrepareRecord(root);
    PrepareRecords(root->right);
}

void WriteBlanks(int n)
{
    static const char blanks[] = "                                                                ";
    const int chunk = sizeof blanks - 1;
    for (; n > chunk; n -= chunk)
        fwrite_unlocked(blanks, 1, chunk, outFp);
    if (n > 0)
        fwrite_unlocked(blanks, 1, n, outFp);
}

const char *KindMark(int kind)
{
    return kind >= 0 && kind <= 5 ? TXT_KIND_MARK[kind] : TXT_KIND_MARK[0];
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
        fputc_unlocked('-', outFp);
        width--;
    }
    for (; len < width; width--)
        fputc_unlocked(fill, outFp);
    fwrite_unlocked(p, 1, buf + sizeof buf - p, outFp);
}

static void WriteText(const char *s) { fputs_unlocked(s, outFp); }

// "%s %5d : " with the file right-aligned in the file-name column.
void WriteFileColumn(const char *file, int line)
{
    file = file ? ENC_Out(file) : "";
    WriteBlanks(fileColW - ENC_Width(file));
    WriteText(file);
    fputc_unlocked(' ', outFp);
    WriteNumber(line, 5, ' ');
    WriteText(" : ");
}

static int RefNumber(char *buf, size_t size, int group, int seq)
{
    return seq >= 0 ? snprintf(buf, size, "%d.%04d", group, seq)
                    : snprintf(buf, size, "%d.????", group);
}

static void WriteTail(const char *comment)
{
    if (comment)
        fprintf(outFp, TXT_COMMENT, ENC_Out(comment));
    fputc_unlocked('\n', outFp);
}

void WriteTreeLine(const char *name, int kind, int group, int seq, int usedCols,
                   bool crossFile, bool hasRepeats, const char *comment)
{
    name = ENC_Out(name);
    WriteText(KindMark(kind));
    fputc_unlocked(' ', outFp);
    WriteText(name);
    char ref[32];
    int len = group > 0 ? RefNumber(ref, sizeof ref, group, seq) : 0;
    // The reference number starts at the next multiple of 16 past the
    // name, and never before column 32.
    int col = len + ENC_Width(name) + usedCols;
    int fill = 16 - col % 16 + (col < 32 ? 16 : 0);
    if (group > 0) {
        WriteBlanks(fill);
        fputs(ref, outFp);
    }
    if (crossFile)
        fputs(TXT_CROSS_TREE, outFp);
    if (hasRepeats)
        fputs(TXT_REPEAT_TREE, outFp);
    WriteTail(comment);
}

void WriteRelationLine(const char *name, int kind, int group, int seq, bool crossFile,
                       const char *comment)
{
    // "%3d.%04d " or "%3d.???? " when the group is known.
    if (group > 0) {
        WriteNumber(group, 3, ' ');
        fputc_unlocked('.', outFp);
        if (seq >= 0)
            WriteNumber(seq, 4, '0');
        else
            WriteText("????");
        fputc_unlocked(' ', outFp);
    } else if (group == 0) {
        WriteBlanks(9);
    }
    WriteText(crossFile ? TXT_CROSS_REL : "  ");
    fputc_unlocked(' ', outFp);
    WriteText(KindMark(kind));
    fputc_unlocked(' ', outFp);
    WriteText(name ? ENC_Out(name) : "");
    WriteTail(comment);
}

// Bit 0: the child has no parent but this one (or itself).
// Bit 1: the child uses this parent in turn, i.e. is among its callers.
int ChildMark(SymRec *parent, SymRec *child)
{
    static SymRec *stamped;
    static unsigned stampNo;
    if (stamped != parent) {
        stamped = parent;
        if (++stampNo == 0)
            stampNo = 1;
        for (LinkNode *l = parent->callers; l; l = l->next)
            l->rec->stamp = stampNo;
    }
    int mark = 0;
    if (child->otherCallers == 0 || (child->otherCallers == 1 && child->soleCaller == parent))
        mark |= 1;
    if (child->stamp == stampNo)
        mark |= 2;
    return mark;
}

bool IsCrossFile(const SymRec *rec) { return rec->crossFile; }

bool ReportFilter(const SymRec *rec)
{
    static const int categoryKind[4] = {3, 2, 1, 4};
    if (localOnlyFlg) {
        if (rec->line != 0)
            return false;
        if (rootFlg && rec->group == 0)
            return false;
    }
    return category >= 0 && category < 4 && rec->kind == categoryKind[category];
}
