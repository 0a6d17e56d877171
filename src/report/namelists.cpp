#include "report/namelists.h"

#include <cstdio>

#include "driver/driver.h"
#include "driver/encoding.h"
#include "driver/texts.h"
#include "names/tree.h"
#include "report/primitives.h"
#include "report/relations.h"

// The name, and its comment after a tab in the 32nd column.  Widths
// count screen columns, which in code page 932 are bytes.
static void WriteNameLine(const SymRec *rec)
{
    const char *name = ENC_Out(rec->name);
    if (!rec->comment) {
        fprintf(outFp, "%s\n", name);
        return;
    }
    if (!outUtf8) {
        fprintf(outFp, TXT_NAME_WITH_COMMENT, name, ENC_Out(rec->comment));
        return;
    }
    fputs(name, outFp);
    WriteBlanks(31 - ENC_Width(name));
    fprintf(outFp, "\t%s\n", ENC_Out(rec->comment));
}

void WriteNames(SymRec *rec)
{
    if (!rec)
        return;
    WriteNames(rec->left);
    if (ReportFilter(rec)) {
        itemCnt++;
        WriteNameLine(rec);
    }
    WriteNames(rec->right);
}

void WriteNameEntry(SymRec *rec)
{
    if (rec && ReportFilter(rec))
        WriteNameLine(rec);
}

void WriteNameLists(bool namesOnly)
{
    for (int cat = 0; cat < 4; cat++) {
        fputs(TXT_LIST_HEADING[cat], outFp);
        itemCnt = 1;
        category = cat;
        if (namesOnly)
            WriteNames(treeRoot);
        else
            WriteRelations(treeRoot);
        fprintf(outFp, TXT_LIST_COUNT[cat], itemCnt - 1);
    }
}
