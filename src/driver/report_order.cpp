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
// installed with the others at the end of the run.
static void ORDER_OpenReport(Run &run, std::string &outPath, const char *ext)
{
    PATH_SetExt(outPath, ext);
    reports.outFp = run.outputs.Create(outPath);
}

static void ORDER_CloseReport(Run &run, const std::string &outPath)
{
    FILE *fp = reports.outFp;
    reports.outFp = stdout;
    run.outputs.Close(fp, outPath);
}

template <typename Write>
static void ORDER_InFile(Run &run, std::string &outPath, const char *ext, Write write)
{
    ORDER_OpenReport(run, outPath, ext);
    write();
    ORDER_CloseReport(run, outPath);
}

// The reports read the run through one object; T02 lists every relation,
// the name lists only those the -c mask keeps.
static void ORDER_StartReports(Run &run)
{
    unsigned serial = reports.serial;
    reports = ReportRun();
    reports.serial = serial + 1;
    reports.settings = &run.settings;
    reports.input = &run.input;
    reports.msgFp = run.msgFp;
    reports.outFp = stdout;
    reports.groupCnt = run.input.groupCnt;
    if (run.settings.depthCut > 0)
        reports.depthCut = run.settings.depthCut;
    PrepareRecords(nameDb.treeRoot);
}

// The writers beside wait for the call tree's numbers; from then on the
// graph gathers every tree, a question's too.
static void ORDER_CallTree(BesideWriters &beside, ShownGraph *shown)
{
    WriteCallTreeDeep();
    beside.Numbered();
    reports.shown = shown;
}

// Without -O: the reports, or the answers alone, on standard output.
static void ORDER_ToStdout(const Run &run, BesideWriters &beside, ShownGraph *shown, bool tree)
{
    bool asks = QUESTION_Asked(run);
    reports.treeWritten = !asks || (tree && !run.settings.jsonFlg);
    ORDER_CallTree(beside, shown);
    if (asks) {
        WriteAnswers();
        return;
    }
    reports.relMask = 0;
    WriteRelationReport();
    if (run.settings.splitFlg)
        WriteFuncList();
}

static void ORDER_ToFiles(Run &run, BesideWriters &beside, ShownGraph *shown)
{
    std::string outPath = run.settings.outPath;
    bool nameOnly = run.settings.nameOnlyFlg;
    ORDER_InFile(run, outPath, "T01", [&] { ORDER_CallTree(beside, shown); });
    ORDER_InFile(run, outPath, "T02", [] {
        reports.relMask = 0;
        WriteRelationReport();
    });
    ORDER_InFile(run, outPath, "T03", [&] {
        reports.relMask = 3;
        WriteNameLists(nameOnly);
    });
    ORDER_InFile(run, outPath, "T04", [&] { WriteFileLists(nameOnly); });
    if (run.settings.splitFlg)
        ORDER_InFile(run, outPath, "T05", WriteFuncList);
    if (QUESTION_Asked(run))
        ORDER_InFile(run, outPath, "T06", WriteAnswers);
}

void ORDER_WriteReports(Run &run, ShownGraph *shown)
{
    ORDER_StartReports(run);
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
        ORDER_ToStdout(run, beside, shown, tree);
    else
        ORDER_ToFiles(run, beside, shown);
    beside.Finish();
}
