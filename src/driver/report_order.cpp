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
#include "report/primitives.h"
#include "report/relations.h"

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
// the call tree, which numbers the groups.  The call tree and the answers
// still read the run through one object.
static void ORDER_StartReports(Run &run, ReportInput &in)
{
    unsigned serial = reports.serial;
    reports = ReportRun();
    reports.serial = serial + 1;
    reports.settings = &run.settings;
    reports.input = &run.input;
    reports.in = &in;
    reports.msgFp = run.msgFp;
    reports.groupCnt = run.input.groupCnt;
    if (run.settings.depthCut > 0)
        reports.depthCut = run.settings.depthCut;
    in.settings = &run.settings;
    in.input = &run.input;
    PrepareRecords(in, nameDb.treeRoot);
}

// The writers beside wait for the call tree's numbers; from then on the
// graph gathers every tree, a question's too.
static void ORDER_CallTree(const ReportInput &in, FILE *fp, BesideWriters &beside, ShownGraph *shown)
{
    {
        OutStream to(fp, in.settings->fileColW);
        WriteCallTreeDeep();
    }
    beside.Numbered();
    reports.shown = shown;
}

static void ORDER_Answers(const ReportInput &in, FILE *fp)
{
    OutStream to(fp, in.settings->fileColW);
    WriteAnswers();
}

// The language server reads the database alone.
static bool ORDER_RelationsWritten(const Run &run) { return !run.settings.lspIndexFlg; }

// Without -O: the reports, or the answers alone, on standard output.
static void ORDER_ToStdout(const Run &run, ReportInput &in, BesideWriters &beside, ShownGraph *shown, bool tree)
{
    bool asks = QUESTION_Asked(run);
    reports.treeWritten = !asks || (tree && !run.settings.jsonFlg);
    ORDER_CallTree(in, stdout, beside, shown);
    if (asks) {
        ORDER_Answers(in, stdout);
        return;
    }
    if (ORDER_RelationsWritten(run)) {
        MakeSections(in);
        WriteRelationReport(in, stdout);
    }
    if (run.settings.splitFlg)
        WriteFuncList(in, stdout);
}

static void ORDER_ToFiles(Run &run, ReportInput &in, BesideWriters &beside, ShownGraph *shown)
{
    std::string outPath = run.settings.outPath;
    bool nameOnly = run.settings.nameOnlyFlg;
    ORDER_InFile(run, outPath, "T01", [&](FILE *fp) { ORDER_CallTree(in, fp, beside, shown); });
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
        ORDER_InFile(run, outPath, "T06", [&](FILE *fp) { ORDER_Answers(in, fp); });
}

void ORDER_WriteReports(Run &run, ReportInput &in, ShownGraph *shown)
{
    ORDER_StartReports(run, in);
    bool tree = QUESTION_TreeAnswers(run);
    reports.shown = tree ? shown : nullptr;
    JsonAnswers json;
    if (run.settings.jsonFlg) {
        json.treeAsked = tree;
        reports.json = &json;
    }
    BesideWriters beside;
    beside.Start(run);
    if (run.settings.outPath.empty())
        ORDER_ToStdout(run, in, beside, shown, tree);
    else
        ORDER_ToFiles(run, in, beside, shown);
    beside.Finish();
}
