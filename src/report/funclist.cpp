/*
 * Prints a heading for each input file, then a line for each name it still holds: region, the .c
 * file its group goes to, and the name.
 */
#include "report/funclist.h"

#include <cstdio>
#include <vector>

#include "base/encoding.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/primitives.h"

// Returns the columns written.
static int WriteGroupFile(const RunInput &input, int group)
{
    // Slots 1 to 20 can name a file; any other group, or an empty slot, falls back to its number,
    // as group 21 gives group21.c.
    if (group >= 1 && group <= 20 && input.groupFileTbl[group]) {
        const char *name = ENC_Out(input.groupFileTbl[group]);
        OUT_Format("%s.c", name);
        return ENC_Width(name) + 2;
    }
    return OUT_Format("group%d.c", group);
}

void WriteFuncList(const ReportInput &in, FILE *out)
{
    OutStream to(out, in.settings->fileColW);
    OUT_Str(TXT_FUNC_LIST_HEADING);
    std::vector<FileNode *> files = FILE_Array(in.input->fileList);
    OUT_Items(static_cast<int>(files.size()), [&](int i) {
        FileNode *f = files[i];
        OUT_Format(TXT_FUNC_LIST_FILE, ENC_Out(f->name));
        for (LinkNode *l = f->records; l; l = l->next) {
            // The test compares pointers, not text, so both must share one string.
            SymRec *r = l->rec;
            // Taken over by a registration in another file.
            if (r->file != f->name)
                continue;
            OUT_Format("%6d ", r->region);
            int n = WriteGroupFile(*in.input, r->group);
            // Pads to 16 columns: group7.c takes 8, so 8 blanks follow.
            WriteBlanks(16 - n);
            OUT_Format(" # %s\n", ENC_Out(r->name));
        }
    }, [&](int i) {
        // Counts the heading and each record, even those skipped above.
        long n = 1;
        for (const LinkNode *l = files[i]->records; l; l = l->next)
            n++;
        return n;
    });
}
