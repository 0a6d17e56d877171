#include "report/relations.h"

#include <cstdio>

#include "driver/driver.h"
#include "driver/encoding.h"
#include "driver/options.h"
#include "driver/texts.h"
#include "names/tree.h"
#include "report/namelists.h"
#include "report/primitives.h"

int itemCnt;

static void WriteOwnLine(const SymRec *rec)
{
    WriteFileColumn(rec->file, rec->line);
    WriteRelationLine(rec->name, rec->kind, rec->group, rec->seq, IsCrossFile(rec), rec->comment);
}

// Each parent once, at its last use.
static void WriteParents(SymRec *rec)
{
    for (LinkNode *l = rec->callers; l; l = l->next) {
        if (!IsLastLink(l))
            continue;
        SymRec *p = l->rec;
        WriteFileColumn(p->file, p->line);
        fprintf(outFp, TXT_PARENT_LEAD, p->file == rec->file ? TXT_MOTHER : TXT_FATHER);
        WriteRelationLine(p->name, p->kind, -1, 0, IsCrossFile(p), p->comment);
    }
}

static void WriteChildren(SymRec *rec)
{
    for (LinkNode *l = rec->callees; l; l = l->next) {
        if (!IsLastLink(l))
            continue;
        SymRec *c = l->rec;
        WriteFileColumn(c->file, c->line);
        fprintf(outFp, TXT_CHILD_LEAD, TXT_CHILD_MARK[ChildMark(rec, c)],
                c->file == rec->file ? TXT_DAUGHTER : TXT_SON);
        WriteRelationLine(c->name, c->kind, -1, 0, IsCrossFile(c), c->comment);
    }
}

static void WriteLinks(SymRec *rec)
{
    if (!(relMask & 2))
        WriteParents(rec);
    if (!(relMask & 1))
        WriteChildren(rec);
}

void WriteRelations(SymRec *rec)
{
    if (!rec)
        return;
    WriteRelations(rec->left);
    if (ReportFilter(rec)) {
        WriteOwnLine(rec);
        if (relMask != 3 && rec->file) {
            for (const DupNode *d = rec->dups; d; d = d->next) {
                WriteFileColumn(d->file, d->line);
                fputs(TXT_DUP_LINE, outFp);
            }
        }
        itemCnt++;
        WriteLinks(rec);
        if (relMask != 3)
            fputc('\n', outFp);
    }
    WriteRelations(rec->right);
}

void WriteRelationReport()
{
    for (int cat = 0; cat < 4; cat++) {
        fputs(TXT_REL_HEADING[cat], outFp);
        itemCnt = 1;
        category = cat;
        WriteRelations(treeRoot);
        fprintf(outFp, TXT_REL_COUNT[cat], itemCnt - 1);
    }
}

void WriteFileEntry(SymRec *rec)
{
    if (!rec || !ReportFilter(rec))
        return;
    WriteOwnLine(rec);
    WriteLinks(rec);
}

void WriteFileLists(bool namesOnly)
{
    fputs(TXT_FILE_LISTS_HEADING, outFp);
    for (FileNode *f = fileList; f; f = f->next) {
        fprintf(outFp, TXT_FILE_LIST_FILE, ENC_Out(f->name));
        for (category = 0; category < 4; category++) {
            for (LinkNode *l = f->records; l; l = l->next) {
                if (namesOnly)
                    WriteNameEntry(l->rec);
                else
                    WriteFileEntry(l->rec);
            }
        }
    }
}
