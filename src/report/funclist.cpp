#include "report/funclist.h"

#include <cstdio>

#include "driver/driver.h"
#include "driver/texts.h"
#include "names/tree.h"
#include "report/primitives.h"

static int WriteGroupFile(int group)
{
    if (group >= 1 && group <= 20 && groupFileTbl[group])
        return fprintf(outFp, "%s.c", groupFileTbl[group]);
    return fprintf(outFp, "group%d.c", group);
}

void WriteFuncList()
{
    fputs(TXT_FUNC_LIST_HEADING, outFp);
    for (FileNode *f = fileList; f; f = f->next) {
        fprintf(outFp, TXT_FUNC_LIST_FILE, f->name);
        for (LinkNode *l = f->records; l; l = l->next) {
            SymRec *r = l->rec;
            // Taken over by a registration in another file.
            if (r->file != f->name)
                continue;
            fprintf(outFp, "%6d ", r->region);
            int n = WriteGroupFile(r->group);
            WriteBlanks(16 - n);
            fprintf(outFp, " # %s\n", r->name);
        }
    }
}
