#include "report/funclist.h"

#include <cstdio>

#include "driver/driver.h"
#include "driver/encoding.h"
#include "driver/texts.h"
#include "names/tree.h"
#include "report/primitives.h"

// Returns the columns written.
static int WriteGroupFile(int group)
{
    if (group >= 1 && group <= 20 && groupFileTbl[group]) {
        const char *name = ENC_Out(groupFileTbl[group]);
        fprintf(outFp, "%s.c", name);
        return ENC_Width(name) + 2;
    }
    return fprintf(outFp, "group%d.c", group);
}

void WriteFuncList()
{
    fputs(TXT_FUNC_LIST_HEADING, outFp);
    for (FileNode *f = fileList; f; f = f->next) {
        fprintf(outFp, TXT_FUNC_LIST_FILE, ENC_Out(f->name));
        for (LinkNode *l = f->records; l; l = l->next) {
            SymRec *r = l->rec;
            // Taken over by a registration in another file.
            if (r->file != f->name)
                continue;
            fprintf(outFp, "%6d ", r->region);
            int n = WriteGroupFile(r->group);
            WriteBlanks(16 - n);
            fprintf(outFp, " # %s\n", ENC_Out(r->name));
        }
    }
}
