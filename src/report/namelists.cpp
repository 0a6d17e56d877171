#include "report/namelists.h"

#include <cstdio>

#include "driver/driver.h"
#include "driver/texts.h"
#include "names/tree.h"
#include "report/primitives.h"
#include "report/relations.h"

static void WriteNameLine(const SymRec *rec)
{
    if (rec->comment)
        fprintf(outFp, TXT_NAME_WITH_COMMENT, rec->name, rec->comment);
    else
        fprintf(outFp, "%s\n", rec->name);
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
