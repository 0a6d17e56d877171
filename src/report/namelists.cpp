/*
 * Writes the four category lists, each as heading, entries and count, the entries being plain name
 * lines or relation entries. Single name lines for other lists pass a filter on the category held
 * in repOut.
 */
#include "report/namelists.h"

#include <cstdio>
#include <vector>

#include "base/encoding.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/primitives.h"
#include "report/relations.h"

// The name, and its comment after a tab in the 32nd column.  Widths
// count screen columns, which in code page 932 are bytes.
static void WriteNameLine(const SymRec *rec)
{
    const char *name = ENC_Out(rec->name);
    if (!rec->comment) {
        OUT_Format("%s\n", name);
        return;
    }
    if (!outUtf8) {
        OUT_Format(TXT_NAME_WITH_COMMENT, name, ENC_Out(rec->comment));
        return;
    }
    OUT_Str(name);
    // A name 10 columns wide gets 21 blanks; from 31 columns on it gets none and the tab follows
    // directly.
    WriteBlanks(31 - ENC_Width(name));
    OUT_Format("\t%s\n", ENC_Out(rec->comment));
}

// Writes nothing for a null record or one outside repOut.category, so that must be set first.
void WriteNameEntry(const ReportInput &in, SymRec *rec)
{
    if (rec && ReportFilter(*in.settings, rec))
        WriteNameLine(rec);
}

void WriteNameLists(const ReportInput &in, FILE *out, bool namesOnly)
{
    // Drains and restores the previous target on return.
    OutStream to(out, in.settings->fileColW);
    RelationStyle style(3);
    for (int cat = 0; cat < 4; cat++) {
        OUT_Str(TXT_LIST_HEADING[cat]);
        repOut.category = cat;
        int count;
        if (namesOnly) {
            const std::vector<SymRec *> &recs = in.sections[cat];
            // With equal weights, 3000 names are cut into runs of 1024, 1024 and 952.
            OUT_Items(static_cast<int>(recs.size()), [&](int i) { WriteNameLine(recs[i]); },
                      [](int) { return 1L; });
            count = static_cast<int>(recs.size());
        } else {
            count = WriteRelationSection(in, style, cat);
        }
        OUT_Format(TXT_LIST_COUNT[cat], count);
    }
}
