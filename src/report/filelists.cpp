#include "report/filelists.h"

#include <vector>

#include "base/encoding.h"
#include "base/run_input.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/namelists.h"
#include "report/primitives.h"
#include "report/relations.h"

// The lines of a file's list, about.
static long FileWeight(const FileNode *f, bool namesOnly)
{
    long w = 1;
    for (const LinkNode *l = f->records; l; l = l->next)
        w += namesOnly ? 1 : l->rec->weight;
    return w;
}

// A file's names by category, in the order the file defines them: the
// name lines alone, or each with its relations.
static void WriteFileList(const ReportInput &in, const RelationStyle &style, const FileNode *f, bool namesOnly)
{
    OUT_Format(TXT_FILE_LIST_FILE, ENC_Out(f->name));
    for (repOut.category = 0; repOut.category < 4; repOut.category++) {
        for (LinkNode *l = f->records; l; l = l->next) {
            if (namesOnly)
                WriteNameEntry(in, l->rec);
            else
                WriteFileEntry(in, style, l->rec);
        }
    }
}

void WriteFileLists(const ReportInput &in, FILE *out, bool namesOnly)
{
    OutStream to(out, in.settings->fileColW);
    OUT_Str(TXT_FILE_LISTS_HEADING);
    RelationStyle style(3);   // made before the workers read it
    std::vector<FileNode *> files = FILE_Array(in.input->fileList);
    OUT_Items(static_cast<int>(files.size()), [&](int i) { WriteFileList(in, style, files[i], namesOnly); },
              [&](int i) { return FileWeight(files[i], namesOnly); });
}
