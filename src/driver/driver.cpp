#include "driver/driver.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/jobs.h"
#include "base/output_set.h"
#include "base/progress.h"
#include "base/report_file.h"
#include "base/texts.h"
#include "decl/nametbl.h"
#include "driver/args.h"
#include "driver/config.h"
#include "driver/left_out.h"
#include "driver/listfile.h"
#include "driver/options.h"
#include "driver/output_plan.h"
#include "driver/question.h"
#include "driver/report_order.h"
#include "lsp/server.h"
#include "names/passes.h"
#include "names/tree.h"
#include "report/dot.h"
#include "report/primitives.h"
#include "report/shown_graph.h"
#include "scan/scan_state.h"

// The file column is widened to the longest file name, in its bytes as
// code page 932.
static void DRV_WidenFileColumn(Run &run)
{
    for (FileNode *f = run.input.fileList; f; f = f->next) {
        int len = ENC_Width(ENC_Out(f->name));
        if (len > run.settings.fileColW)
            run.settings.fileColW = len;
    }
}

static void DRV_RunPasses(Run &run, LeftOut &left)
{
    std::vector<int> place = LEFT_DropLeftOut(run, left);
    Recognizer onMain;   // reads the files this thread reads itself, in both passes
    LEFT_TakeOut(run, left, place, RegisterFiles(onMain, run.input.fileList, run.settings, run.msgFp));
    // The blank line that ends the first pass's progress: none in a run
    // that writes no progress to show its answers alone.
    if (!QUESTION_AnsweredAlone(run))
        fprintf(run.msgFp, "\n");
    try {
        ReferenceFiles(onMain, run.input.fileList, run.settings, run.msgFp);
    } catch (FileLeftOut &f) {
        f.place = place[f.place];
        throw;
    }
}

// Threads pay only on enough source: below about half a megabyte, making
// them takes longer than the work they would share (three files run twice
// the CPU in a tenth more time).  --jobs is taken as given; a pipe, whose
// size is not known, keeps the threads.
constexpr off_t DRV_SPREAD_BYTES = 512 * 1024;

static void DRV_ChooseThreads(const Run &run)
{
    if (run.settings.jobs != 0)
        return;
    off_t bytes = 0;
    for (const FileNode *f = run.input.fileList; f && bytes < DRV_SPREAD_BYTES; f = f->next) {
        struct stat st;
        if (stat(f->name, &st) != 0 || !S_ISREG(st.st_mode))
            return;
        bytes += st.st_size;
    }
    if (bytes < DRV_SPREAD_BYTES)
        JOB_SetThreads(1);
}

// Whether two descriptors write to one file, a terminal among them (its
// node under /dev/pts, however it was opened).
static bool DRV_SameFile(int a, int b)
{
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The progress line wants standard error a terminal of its own: the
// messages, or the reports without -o, written to that terminal too would
// tear it, and a dumb terminal cannot erase it.
static bool DRV_ProgressShown(const Run &run)
{
    if (!isatty(STDERR_FILENO))
        return false;
    const char *term = getenv("TERM");
    if (term && strcmp(term, "dumb") == 0)
        return false;
    if (DRV_SameFile(fileno(run.msgFp), STDERR_FILENO))
        return false;
    return !run.settings.outPath.empty() || !DRV_SameFile(STDOUT_FILENO, STDERR_FILENO);
}

static void DRV_TraceFiles(Run &run)
{
    int n = 0;
    for (FileNode *f = run.input.fileList; f; f = f->next)
        fprintf(run.msgFp, TXT_FILE_TRACE, ++n, ENC_Out(f->name));
}

// The status of a run whose question found nothing: a name not registered,
// no caller, no use.
constexpr int DRV_FOUND_NOTHING = 4;

// --lsp: the language server, which makes its index by running this
// program again with the other arguments.
static int DRV_Serve(int argc, char **argv, const char *programPath)
{
    LspStart start{programPath ? programPath : CFG_ProgramPath(argv[0]), {}, OPT_TakesValue};
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--lsp") != 0)
            start.options.push_back(argv[i]);
    return LSP_Serve(start);
}

// What comes before any input is read: the streams guarded, the
// settings' start values, the name tree empty, the language chosen.
static void DRV_Prepare(Run &run, int argc, char **argv)
{
    CHK_GuardStdStreams();
    OPT_Defaults(run.settings);
    NAME_Init();
    TREE_Clear();
    CFG_LookAhead(argc, argv);
    OUTSET_CatchStops(TXT_INTERRUPTED, STDOUT_FILENO);
    if (argc < 2)
        OPT_Usage();
}

// The configuration, then the arguments in order.
static void DRV_ReadInput(Run &run, int argc, char **argv, const char *programPath)
{
    CFG_Read(run, argv[0], programPath);
    ARG_Walk(run, argc, argv);
}

// Every output is checked and locked before the first line is read.
static void DRV_PlanOutputs(Run &run)
{
    ARG_CheckWork(run.input);
    DRV_ChooseThreads(run);
    run.plan = PLAN_Make(run);
    PLAN_CheckClashes(run, run.plan);
    PLAN_LockOutputs(run, run.plan);
}

// The message stream, kept from one try of the run to the next.  Answers
// alone on standard output: the messages go to standard error, and the
// progress lines are left out.
static void DRV_OpenMessages(Run &run, LeftOut &left)
{
    const std::string &msgPath = run.settings.msgPath;
    bool alone = QUESTION_AnsweredAlone(run);
    if (alone)
        run.settings.progFlg = 0;
    if (!left.msgFp && msgPath.empty() && alone) {
        left.msgFp = stderr;
        left.msgFd = STDERR_FILENO;
    }
    if (!left.msgFp)
        left.msgFp = msgPath.empty() ? stdout : CHK_Open(msgPath, &left.msgFd);
    run.msgFp = left.msgFp;
    OUTSET_StopMessagesTo(left.msgFd);
    if (run.settings.dbgFlg && left.tries == 0)
        DRV_TraceFiles(run);
    PROG_Start(DRV_ProgressShown(run));
}

// The uses are kept where a writer or a question reads them.
static void DRV_Passes(Run &run, LeftOut &left)
{
    LIST_TakeNames(run.input, run.msgFp);
    nameDb.keepUses = !run.settings.dbPath.empty() || !run.settings.htmlPath.empty() || !run.input.usesNames.empty() ||
                      QUESTION_OfADefinition(run);
    DRV_RunPasses(run, left);
    // Only the files read count: a file left out widens nothing.
    DRV_WidenFileColumn(run);
}

// The reports, then the graph drawn from the trees as they were written;
// whether a question found nothing.
static bool DRV_Reports(Run &run)
{
    bool dot = !run.settings.dotPath.empty();
    ShownGraph shown;
    ReportInput in;
    PROG_Stage(TXT_PROGRESS_REPORTS, 0);
    bool foundNothing = ORDER_WriteReports(run, in, dot ? &shown : nullptr);
    if (dot) {
        FILE *fp = run.outputs.Create(run.settings.dotPath);
        WriteDot(in, fp, shown);
        run.outputs.Close(fp, run.settings.dotPath);
    }
    return foundNothing;
}

// The outputs installed, and the run's status.
static int DRV_Install(Run &run, const LeftOut &left, bool foundNothing)
{
    if (!left.files.empty())
        LEFT_Tell(run, left);
    // A report or message cut short by a full disk is not a success.
    CHK_Written(stdout, "stdout", run.msgFp == stdout ? Fatal::STDERR : Fatal::MESSAGES);
    // The reports are whole: a message file that lost its end does not
    // take them back, though it fails the run.
    run.outputs.Install();
    if (run.msgFp != stdout)
        CHK_Written(run.msgFp, run.settings.msgPath.c_str(), Fatal::STDERR);
    PROG_End();
    // A question that found nothing tells it first; else the reports are
    // whole, but of fewer files than the list named.
    if (foundNothing)
        return DRV_FOUND_NOTHING;
    return left.files.empty() ? 0 : 3;
}

static int DRV_Run(Run &run, int argc, char **argv, LeftOut &left, const char *programPath)
{
    DRV_Prepare(run, argc, argv);
    DRV_ReadInput(run, argc, argv, programPath);
    if (run.settings.lspFlg)
        return DRV_Serve(argc, argv, programPath);
    DRV_PlanOutputs(run);
    DRV_OpenMessages(run, left);
    DRV_Passes(run, left);
    bool foundNothing = DRV_Reports(run);
    return DRV_Install(run, left, foundNothing);
}

// The outputs of a run that ended early: the old ones stay, unless the end
// leaves its output standing; then what was written is installed, and the
// reports it never came to are removed, so that no older set seems to
// belong with it.
static void DRV_SettleOutputs(Run &run, const Fatal &end)
{
    if (!end.keepsOutput) {
        run.outputs.Discard();
        return;
    }
    try {
        run.outputs.CloseAsTheyStand();
        run.outputs.RemoveUnwritten(run.plan.reports);
        run.outputs.Install();
    } catch (const Fatal &) {
        run.outputs.Discard();
    }
}

// Which option would have lifted the end, for a user at a terminal (a
// stream that is read by a program keeps its bytes): null for none.
static const char *DRV_Hint(const Run &run, const Fatal &end, FILE *to)
{
    const Settings &s = run.settings;
    if (!isatty(fileno(to)))
        return nullptr;
    if (end.tooDeep && !s.realFlg && !s.depthChosen)
        return TXT_HINT_DEPTH;
    if (end.ofFile && !s.keepGoingFlg)
        return end.unopened ? TXT_HINT_UNOPENED : TXT_HINT_SOURCE;
    return nullptr;
}

// The one place where a run that cannot go on ends: the text of its end
// is written, and its status returned.
static int DRV_End(Run &run, const Fatal &end)
{
    PROG_End();
    DRV_SettleOutputs(run, end);
    FILE *to = end.to == Fatal::STDOUT ? stdout : end.to == Fatal::STDERR ? stderr : run.msgFp;
    fputs(end.Message(), to);
    if (const char *hint = DRV_Hint(run, end, to))
        fputs(hint, to);
    fflush(to);
    return end.status;
}

// A file that only the reference pass could not read (with --keep-going)
// has links in the records already: the run is made again from the start
// without it, into the same message stream.
int DRV_Main(int argc, char **argv, const char *programPath)
{
    LeftOut left;
    // The message file is closed last, however the run ends.
    struct MessagesClosed {
        LeftOut &left;
        ~MessagesClosed()
        {
            if (left.msgFp && left.msgFp != stdout)
                fclose(left.msgFp);
        }
    } closed{left};
    for (;; left.tries++) {
        Run run;
        try {
            return DRV_Run(run, argc, argv, left, programPath);
        } catch (const FileLeftOut &f) {
            fputs(f.end.Message(), run.msgFp);
            fprintf(run.msgFp, TXT_LEFT_OUT_AGAIN, ENC_Out(f.name.c_str()));
            left.files[f.place] = f.name;
        } catch (const Fatal &end) {
            return DRV_End(run, end);
        } catch (const std::bad_alloc &) {
            return DRV_End(run, Fatal::NoMemory());
        }
    }
}
