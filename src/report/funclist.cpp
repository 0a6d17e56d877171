/*
 * Lists under each input file the records it still holds, with region, group file and name. Each
 * file is one item of OUT_Items, so worker threads may format it.
 */
#include "report/funclist.h"

#include <cstdio>
#include <vector>

#include "base/encoding.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/primitives.h"

// Returns the columns written.
static int WriteGroupFile(int group)
{
    if (group >= 1 && group <= 20 && reports.input->groupFileTbl[group]) {
        const char *name = ENC_Out(reports.input->groupFileTbl[group]);
        OUT_Format("%s.c", name);
        // OUT_Format returns bytes, which can differ from screen columns, so the name is measured;
        // 2 is for ".c".
        return ENC_Width(name) + 2;
    }
    return OUT_Format("group%d.c", group);
}

void WriteFuncList()
{
    OUT_Str(TXT_FUNC_LIST_HEADING);
    std::vector<FileNode *> files = FILE_Array(reports.input->fileList);
    OUT_Items(static_cast<int>(files.size()), [&](int i) {
        FileNode *f = files[i];
        OUT_Format(TXT_FUNC_LIST_FILE, ENC_Out(f->name));
        for (LinkNode *l = f->records; l; l = l->next) {
            SymRec *r = l->rec;
            // Taken over by a registration in another file.
            if (r->file != f->name)
                continue;
            OUT_Format("%6d ", r->region);
            int n = WriteGroupFile(r->group);
            // "group7.c" takes 8 columns, so 8 blanks follow; from 16 columns up there are none.
            WriteBlanks(16 - n);
            OUT_Format(" # %s\n", ENC_Out(r->name));
        }
    }, [&](int i) {
        // One for the heading, then one per record, skipped ones included.
        long n = 1;
        for (const LinkNode *l = files[i]->records; l; l = l->next)
            n++;
        return n;
    });
    OUT_Drain();
}
