#include "driver/report_order.h"

#include <string>

#include "base/path.h"
#include "decl/nametbl.h"
#include "driver/beside_writers.h"
#include "driver/driver.h"
#include "driver/question.h"
#include "report/answers.h"
#include "report/calltree.h"
#include "report/filelists.h"
#include "report/funclist.h"
#include "report/json.h"
#include "report/namelists.h"
#include "report/numbering.h"
#include "report/primitives.h"
#include "report/relations.h"
#include "report/shown_graph.h"

// With -O each report gets a file of its own, named by the extension,
// installed with the others at the end of the run; write(fp) writes it.
template <typename Write>
static void ORDER_InFile(Run &run, std::string &outPath, const char *ext, Write write)
{
    PATH_SetExt(outPath, ext);
    FILE *fp = run.outputs.Create(outPath);
    write(fp);
    run.outputs.Close(fp, outPath);
}

// The run's input for the writers, the sections' records left for after
// the call tree, which numbers the groups.
static void ORDER_StartReports(Run &run, ReportInput &in)
{
    in.settings = &run.settings;
    in.input = &run.input;
    in.msgFp = run.msgFp;
    PrepareRecords(in, nameDb.treeRoot);
}

// The call tree's text goes to T01, or without -o to standard output
// unless the answers go there alone and the tree is none of them (or
// they make one JSON document).  The language server's run only numbers
// the tree.
static bool ORDER_TreeWritten(const Run &run, bool tree)
{
    if (run.settings.lspIndexFlg)
        return false;
    return !run.settings.outPath.empty() || !QUESTION_Asked(run) || (tree && !run.settings.jsonFlg);
}

// The lines of the tree are read by T01, the site, or where the tree is
// one of the answers, the graph and the JSON document.
static bool ORDER_TreeLinesRead(const Run &run, bool tree)
{
    return ORDER_TreeWritten(run, tree) || !run.settings.htmlPath.empty() ||
           (tree && (!run.settings.dotPath.empty() || run.settings.jsonFlg));
}

// T01; then its rows are let go unless the site's thread reads them
// still: the other reports read only the numbers in the records.
static void ORDER_CallTree(const Run &run, const ReportInput &in, TreeNumbers &numbers, FILE *fp, bool written)
{
    WriteCallTree(in, numbers, fp, written);
    if (run.settings.htmlPath.empty())
        numbers.rows = std::vector<TreeRow>();
}

static void ORDER_Answers(const ReportInput &in, Answering &state, FILE *fp)
{
    OutStream to(fp, in.settings->fileColW);
    WriteAnswers(in, state);
}

// The language server reads the database alone.
static bool ORDER_RelationsWritten(const Run &run) { return !run.settings.lspIndexFlg; }

// Without -o: the reports, or the answers alone, on standard output.
static void ORDER_ToStdout(const Run &run, ReportInput &in, TreeNumbers &numbers, Answering &state, bool written)
{
    ORDER_CallTree(run, in, numbers, stdout, written);
    if (QUESTION_Asked(run)) {
        ORDER_Answers(in, state, stdout);
        return;
    }
    if (ORDER_RelationsWritten(run)) {
        MakeSections(in);
        WriteRelationReport(in, stdout);
    }
    if (run.settings.splitFlg)
        WriteFuncList(in, stdout);
}

static void ORDER_ToFiles(Run &run, ReportInput &in, TreeNumbers &numbers, Answering &state, bool written)
{
    std::string outPath = run.settings.outPath;
    bool nameOnly = run.settings.nameOnlyFlg;
    ORDER_InFile(run, outPath, "T01", [&](FILE *fp) { ORDER_CallTree(run, in, numbers, fp, written); });
    MakeSections(in);
    ORDER_InFile(run, outPath, "T02", [&](FILE *fp) {
        if (ORDER_RelationsWritten(run))
            WriteRelationReport(in, fp);
    });
    ORDER_InFile(run, outPath, "T03", [&](FILE *fp) { WriteNameLists(in, fp, nameOnly); });
    ORDER_InFile(run, outPath, "T04", [&](FILE *fp) { WriteFileLists(in, fp, nameOnly); });
    if (run.settings.splitFlg)
        ORDER_InFile(run, outPath, "T05", [&](FILE *fp) { WriteFuncList(in, fp); });
    if (QUESTION_Asked(run))
        ORDER_InFile(run, outPath, "T06", [&](FILE *fp) { ORDER_Answers(in, state, fp); });
}

// The call tree is numbered first; the writers beside start from the
// numbers, unless the tree went too deep and the run ends with T01.  The
// graph and the JSON document take the tree's lines where the tree is one
// of the answers; the graph then those of the callers trees.
bool ORDER_WriteReports(Run &run, ReportInput &in, ShownGraph *shown)
{
    ORDER_StartReports(run, in);
    bool tree = QUESTION_TreeAnswers(run);
    JsonAnswers json;
    Answering state;
    if (run.settings.jsonFlg) {
        json.treeAsked = tree;
        state.json = &json;
    }
    state.shown = shown;
    TreeNumbers numbers;
    BesideWriters beside;
    beside.Reserve(run);
    numbers = NumberCallTree(in, ORDER_TreeLinesRead(run, tree));
    if (!numbers.tooDeep)
        beside.Start(in, numbers);
    if (shown && tree)
        shown->AddTree(numbers.rows);
    if (json.treeAsked)
        AddTreeAnswer(in, numbers, json);
    bool written = ORDER_TreeWritten(run, tree);
    if (run.settings.outPath.empty())
        ORDER_ToStdout(run, in, numbers, state, written);
    else
        ORDER_ToFiles(run, in, numbers, state, written);
    beside.Finish();
    return state.foundNothing;
}
