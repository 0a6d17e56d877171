#include "driver/driver.h"
#include "base/encoding.h"
#include "base/fatal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>
#include <system_error>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "decl/nametbl.h"
#include "base/output_set.h"
#include "base/report_file.h"
#include "base/arena.h"
#include "base/jobs.h"
#include "base/path.h"
#include "base/progress.h"
#include "driver/folder.h"
#include "driver/listfile.h"
#include "driver/options.h"
#include "base/texts.h"
#include "names/passes.h"
#include "names/tree.h"
#include "report/callers.h"
#include "report/answers.h"
#include "report/asked.h"
#include "report/calltree.h"
#include "report/database.h"
#include "report/dot.h"
#include "report/filelists.h"
#include "report/json.h"
#include "report/funclist.h"
#include "report/namelists.h"
#include "report/primitives.h"
#include "report/relations.h"
#include "report/shown_graph.h"
#include "report/site.h"
#include "report/site_tree.h"
#include "scan/scan_state.h"
#include "lsp/server.h"

// The configuration file lies beside the program itself: the running
// executable, symbolic links followed, so that a link to the program
// called by any path finds it.  Where the system does not tell, argv[0]
// with its links resolved, or as it is.
static std::string DRV_ProgramPath(const char *argv0)
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0)
        return std::string(buf, static_cast<size_t>(n));
    if (argv0 && strchr(argv0, '/') && realpath(argv0, buf))
        return buf;
    return argv0 ? argv0 : "nrxt";
}

// The user's own configuration: $XDG_CONFIG_HOME/nrxt/nrxt.cfg, by default
// ~/.config/nrxt/nrxt.cfg; "" when neither variable tells where.
static std::string DRV_UserConfigPath()
{
    const char *xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/nrxt/nrxt.cfg";
    const char *home = getenv("HOME");
    if (home && home[0])
        return std::string(home) + "/.config/nrxt/nrxt.cfg";
    return "";
}

static bool DRV_Exists(const std::string &path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

static void DRV_ReadListArg(Run &run, const char *rest)
{
    run.listPath = rest;
    if (!run.listPath.empty())
        PATH_AddExt(run.listPath, "nrx");
    int lsp = run.settings.lspFlg;
    LIST_Read(run, run.listPath);
    // The server's runs read its list files: only a command line serves.
    run.settings.lspFlg = lsp;
}

// A long option written "--name value" becomes "--name=value"; i moves
// past the value.
static std::string DRV_LongOption(int argc, char **argv, int &i)
{
    std::string arg = argv[i];
    if (arg.compare(0, 2, "--") == 0 && OPT_TakesValue(arg.c_str() + 2) && i + 1 < argc)
        arg += std::string("=") + argv[++i];
    return arg;
}

static void DRV_WalkArgs(Run &run, int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        char *arg = argv[i];
        if (arg[0] == '-' && arg[1] == '-') {
            std::string option = DRV_LongOption(argc, argv, i);
            OPT_Set(run.settings, run.input, option.c_str() + 1);
        } else if (arg[0] == '+' || arg[0] == '@')
            DRV_ReadListArg(run, arg + 1);
        else if (arg[0] == '-')
            OPT_Set(run.settings, run.input, arg + 1);
        else
            FOLDER_AddInput(run.input, arg);
    }
}

static void DRV_CheckWork(RunInput &input)
{
    if (!input.fileList)
        FATAL_Throw(1, Fatal::MESSAGES, "%s", TXT_NO_INPUT);
    if (input.rootCnt == 0)
        input.rootTbl[input.rootCnt++] = CHK_Strdup("main");
    else if (input.rootCnt >= ROOT_MAX)
        FATAL_Throw(1, Fatal::MESSAGES, "%s", TXT_TOO_MANY_ROOTS);
}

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

namespace {
// With --keep-going: the files left out so far, by their place in the
// list that the arguments make, and the message stream, both kept from
// one try of the run to the next.
struct LeftOut {
    std::map<int, std::string> files;
    FILE *msgFp = nullptr;
    int msgFd = STDOUT_FILENO;   // its descriptor, for the line of a stop
    int tries = 0;
};
}

// The files left out by an earlier try are taken out of the list; place
// tells each file that stays its place in the whole list.
static std::vector<int> DRV_DropLeftOut(Run &run, const LeftOut &left)
{
    std::vector<int> place;
    FileNode **link = &run.input.fileList;
    for (int k = 0; *link; k++) {
        if (left.files.count(k)) {
            *link = (*link)->next;
            continue;
        }
        place.push_back(k);
        link = &(*link)->next;
    }
    run.input.fileTail = link;
    return place;
}

// The files the registration pass left out, by their place in the list
// it was given, are taken out of it too: the rest of the run never sees
// them.
static void DRV_TakeOut(Run &run, LeftOut &left, std::vector<int> &place, const std::vector<int> &gone)
{
    std::vector<int> kept;
    FileNode **link = &run.input.fileList;
    size_t g = 0;
    for (int i = 0; *link; i++) {
        if (g < gone.size() && gone[g] == i) {
            left.files[place[i]] = (*link)->name;
            *link = (*link)->next;
            g++;
            continue;
        }
        kept.push_back(place[i]);
        link = &(*link)->next;
    }
    run.input.fileTail = link;
    place.swap(kept);
}

// A run that asks a question answers it: with -o in .T06 beside the
// reports, else alone on standard output.
static bool DRV_Asks(const Run &run)
{
    return !run.input.callersNames.empty() || !run.input.usesNames.empty() || !run.input.pathFrom.empty() ||
           run.settings.jsonFlg;
}
// A name qualified by its file is answered from the use sites.
static bool DRV_AsksOfADefinition(const Run &run)
{
    for (int i = 0; i < run.input.rootCnt; i++)
        if (ASK_Qualified(run.input.rootTbl[i]))
            return true;
    for (const auto *names : {&run.input.callersNames, &run.input.usesNames})
        for (const std::string &n : *names)
            if (ASK_Qualified(n.c_str()))
                return true;
    return false;
}
static bool DRV_AnswersAlone(const Run &run) { return DRV_Asks(run) && run.settings.outPath.empty(); }

// The call tree is one of the answers where the roots are named, or
// where it is all that --format=json asks for.
static bool DRV_TreeAnswers(const Run &run)
{
    return !DRV_Asks(run) || run.input.rootsNamed ||
           (run.input.callersNames.empty() && run.input.usesNames.empty() && run.input.pathFrom.empty());
}

static void DRV_RunPasses(Run &run, LeftOut &left)
{
    std::vector<int> place = DRV_DropLeftOut(run, left);
    DRV_TakeOut(run, left, place, RegisterFiles(run.input.fileList, run.settings, run.msgFp));
    // The blank line that ends the first pass's progress: none in a run
    // that writes no progress to show its answers alone.
    if (!DRV_AnswersAlone(run))
        fprintf(run.msgFp, "\n");
    try {
        ReferenceFiles(run.input.fileList, run.settings, run.msgFp);
    } catch (FileLeftOut &f) {
        f.place = place[f.place];
        throw;
    }
}

// The count of the files left out, at the end; with -E, which they are.
static void DRV_TellLeftOut(const Run &run, const LeftOut &left)
{
    fprintf(run.msgFp, TXT_LEFT_OUT_COUNT, static_cast<int>(left.files.size()));
    if (run.settings.msgPath.empty())
        return;
    for (const auto &f : left.files)
        fprintf(run.msgFp, TXT_LEFT_OUT_NAME, ENC_Out(f.second.c_str()));
}

// With -O each report gets a file of its own, named by the extension,
// installed with the others at the end of the run.
static void DRV_OpenReport(Run &run, std::string &outPath, const char *ext)
{
    PATH_SetExt(outPath, ext);
    reports.outFp = run.outputs.Create(outPath);
}

static void DRV_CloseReport(Run &run, const std::string &outPath)
{
    FILE *fp = reports.outFp;
    reports.outFp = stdout;
    run.outputs.Close(fp, outPath);
}

// The report files that this run writes with -O, in order.
static std::vector<std::string> DRV_ReportPaths(const Run &run, bool all = false)
{
    std::vector<std::string> paths;
    if (run.settings.outPath.empty())
        return paths;
    for (const char *ext : {"T01", "T02", "T03", "T04", "T05", "T06"}) {
        if (!all && ((ext[2] == '5' && !run.settings.splitFlg) || (ext[2] == '6' && !DRV_Asks(run))))
            continue;
        std::string p = run.settings.outPath;
        paths.push_back(PATH_SetExt(p, ext));
    }
    return paths;
}

// The reports read the run through one object; T02 lists every relation,
// the name lists only those the -c mask keeps.
static void DRV_StartReports(Run &run)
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

// Where a path leads: the file it names, or, for a file not made yet, the
// folder it would be made in and its name there.  Devices and pipes
// (/dev/null, /dev/stdout) are no place: any number of outputs may go there.
namespace {
struct Place {
    dev_t dev;
    ino_t ino;
    std::string name;   // "" for a file that is there
};
}

static bool DRV_PlaceOf(const std::string &path, Place &place)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        place = {st.st_dev, st.st_ino, ""};
        return S_ISREG(st.st_mode);
    }
    size_t base = PATH_Base(path);
    std::string dir = base ? path.substr(0, base) : ".";
    if (stat(dir.c_str(), &st) != 0)
        return false;
    place = {st.st_dev, st.st_ino, path.substr(base)};
    return true;
}

static bool DRV_SamePlace(const Place &a, const Place &b)
{
    return a.dev == b.dev && a.ino == b.ino && a.name == b.name;
}

// Before anything is written: no output may be a file that the run reads
// (a source, a list file, a configuration file), nor another output.
// The site replaces its folder whole: nothing that the run reads or
// writes may lie inside it.
static void DRV_CheckSiteFolder(const Run &run, const std::vector<std::string> &outputs)
{
    const std::string &site = run.settings.htmlPath;
    if (site.empty())
        return;
    std::string folder = PATH_Resolved(site);
    std::string inside = folder + "/";
    auto against = [&](const std::string &other) {
        if (PATH_Resolved(other).compare(0, inside.size(), inside) == 0)
            FATAL_Throw(1, Fatal::MESSAGES, TXT_SITE_HOLDS, ENC_Out(site.c_str()), ENC_Out(other.c_str()));
    };
    for (const std::string &o : outputs) {
        if (PATH_Resolved(o) == folder)
            FATAL_Throw(1, Fatal::MESSAGES, TXT_OUTPUT_CLASH, ENC_Out(o.c_str()), ENC_Out(site.c_str()));
        against(o);
    }
    for (const FileNode *f = run.input.fileList; f; f = f->next)
        against(f->name);
    for (const std::string &l : run.input.listFiles)
        against(l);
    for (const auto &c : run.input.configFiles)
        if (c.second)
            against(c.first);
}

static void DRV_CheckClashes(const Run &run)
{
    std::vector<std::string> outputs = DRV_ReportPaths(run);
    if (!run.settings.dotPath.empty())
        outputs.push_back(run.settings.dotPath);
    if (!run.settings.dbPath.empty())
        outputs.push_back(run.settings.dbPath);
    if (!run.settings.msgPath.empty())
        outputs.push_back(run.settings.msgPath);
    DRV_CheckSiteFolder(run, outputs);
    std::vector<std::pair<std::string, Place>> outs;
    for (const std::string &o : outputs) {
        Place p;
        if (DRV_PlaceOf(o, p))
            outs.push_back({o, p});
    }
    if (outs.empty())
        return;
    auto clash = [](const std::string &out, const char *other) {
        FATAL_Throw(1, Fatal::MESSAGES, TXT_OUTPUT_CLASH, ENC_Out(out.c_str()), ENC_Out(other));
    };
    for (size_t i = 0; i < outs.size(); i++)
        for (size_t j = i + 1; j < outs.size(); j++)
            if (DRV_SamePlace(outs[i].second, outs[j].second))
                clash(outs[j].first, outs[i].first.c_str());
    auto against = [&](const char *input) {
        struct stat st;
        if (stat(input, &st) != 0 || !S_ISREG(st.st_mode))
            return;
        for (const auto &o : outs)
            if (o.second.name.empty() && o.second.dev == st.st_dev && o.second.ino == st.st_ino)
                clash(o.first, input);
    };
    for (const FileNode *f = run.input.fileList; f; f = f->next)
        against(f->name);
    for (const std::string &l : run.input.listFiles)
        against(l.c_str());
    for (const auto &c : run.input.configFiles)
        if (c.second)
            against(c.first.c_str());
}

// The files the run reads, resolved: what a killed run left is removed
// beside the outputs, but never one of them.
static std::vector<std::string> DRV_Inputs(const Run &run)
{
    std::vector<std::string> inputs;
    for (const FileNode *f = run.input.fileList; f; f = f->next)
        inputs.push_back(PATH_Resolved(f->name));
    for (const std::string &l : run.input.listFiles)
        inputs.push_back(PATH_Resolved(l));
    for (const auto &c : run.input.configFiles)
        if (c.second)
            inputs.push_back(PATH_Resolved(c.first));
    return inputs;
}

// The outputs are this run's alone until it ends: the report set's lock,
// and the graph's, the database's and the site's.  Each is checked under
// its lock: no other run changes what it replaces meanwhile.
static void DRV_LockOutputs(Run &run)
{
    run.outputs.spare = DRV_Inputs(run);
    const std::string &db = run.settings.dbPath;
    if (!run.settings.outPath.empty()) {
        std::string setLock = run.settings.outPath;
        PATH_SetExt(setLock, "nrxt-lock");
        run.outputs.Lock(setLock, DRV_ReportPaths(run, true));
    }
    for (const std::string *own : {&run.settings.dotPath, &run.settings.dbPath}) {
        Place p;
        if (!own->empty() && DRV_PlaceOf(*own, p))
            run.outputs.Lock(*own + ".nrxt-lock", {*own});
    }
    if (!db.empty() && !DB_MayReplace(db))
        FATAL_Throw(1, Fatal::MESSAGES, TXT_DB_NOT_DB, ENC_Out(db.c_str()));
    const std::string &site = run.settings.htmlPath;
    if (!site.empty()) {
        run.outputs.Lock(PATH_Resolved(site) + ".nrxt-lock", {site});
        if (!OUT_MayTakeSite(site, SITE_MARKER))
            FATAL_Throw(1, Fatal::MESSAGES, TXT_SITE_NOT_SITE, ENC_Out(site.c_str()));
        // Found now, not after all the work: a mount point cannot be renamed.
        if (OUT_IsMountPoint(site))
            FATAL_Throw(EBUSY, Fatal::MESSAGES, TXT_SITE_MOUNTED, ENC_Out(site.c_str()));
    }
}

// The database and the site are each written on a thread of their own
// beside the reports: they read the records as the reports do and change
// nothing, and they wait for the call tree only for what carries its
// numbers.
namespace {
struct BesideWriter {
    using Write = std::function<void(const std::function<bool()> &numbered)>;
    std::thread thread;
    JobEnd end;
    std::mutex m;
    std::condition_variable cv;
    int state = 0;   // 1 numbered, -1 the run ends without

    bool AwaitNumbers()
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return state != 0; });
        return state > 0;
    }
    void Tell(int s)
    {
        {
            std::lock_guard<std::mutex> lk(m);
            if (state == 0)
                state = s;
        }
        cv.notify_all();
    }
    void Numbered() { Tell(1); }

    void Start(Write write)
    {
        try {
            thread = std::thread([this, write] { end = JOB_Guarded([&] { write([this] { return AwaitNumbers(); }); }); });
        } catch (const std::system_error &) {
            CHK_NoMemory();
        }
    }
    void Finish()
    {
        Tell(1);
        if (thread.joinable())
            thread.join();
        if (end)
            throw *end;
    }
    ~BesideWriter()
    {
        Tell(-1);
        if (thread.joinable())
            thread.join();
    }
};

// The writers beside the reports that this run asks for.
struct BesideWriters {
    SiteTree tree;   // read by the site's thread: it goes after it
    BesideWriter db, site;
    OutputSet *outputs = nullptr;
    std::string dbPath, htmlPath;

    void Start(Run &run)
    {
        dbPath = run.settings.dbPath;
        if (!dbPath.empty()) {
            std::string temp = run.outputs.Reserve(dbPath);
            db.Start([this, temp](const std::function<bool()> &numbered) { WriteDatabase(temp, dbPath, numbered); });
        }
        htmlPath = run.settings.htmlPath;
        outputs = &run.outputs;
        if (!htmlPath.empty()) {
            reports.site = &tree;
            std::string temp = run.outputs.ReserveDir(htmlPath);
            site.Start([this, temp](const std::function<bool()> &numbered) {
                WriteSite(temp, htmlPath, tree, numbered);
            });
        }
    }
    void Numbered()
    {
        reports.site = nullptr;
        db.Numbered();
        site.Numbered();
    }
    // A database or a site is installed only whole: an end that keeps
    // the reports written so far (the depth error's) keeps the old ones.
    void Finish()
    {
        db.Finish();
        site.Finish();
        if (!dbPath.empty())
            outputs->MarkWhole(dbPath);
        if (!htmlPath.empty())
            outputs->MarkWhole(htmlPath);
    }
};
}

// The reports, and the answers to the questions asked.  shown, when
// there is one, gathers what the trees show: with a question, its trees.
static void DRV_WriteReports(Run &run, ShownGraph *shown)
{
    DRV_StartReports(run);
    bool tree = DRV_TreeAnswers(run);
    reports.shown = tree ? shown : nullptr;
    JsonAnswers json;
    if (run.settings.jsonFlg) {
        json.treeAsked = tree;
        reports.json = &json;
    }
    std::string outPath = run.settings.outPath;
    int nameOnly = run.settings.nameOnlyFlg;
    bool asks = DRV_Asks(run);
    BesideWriters beside;
    beside.Start(run);
    if (outPath.empty()) {
        reports.treeWritten = !asks || (tree && !run.settings.jsonFlg);
        WriteCallTreeDeep();
        beside.Numbered();
        reports.shown = shown;
        if (asks) {
            WriteAnswers();
            beside.Finish();
            return;
        }
        reports.relMask = 0;
        WriteRelationReport();
        if (run.settings.splitFlg)
            WriteFuncList();
        beside.Finish();
        return;
    }
    DRV_OpenReport(run, outPath, "T01");
    WriteCallTreeDeep();
    beside.Numbered();
    reports.shown = shown;
    DRV_CloseReport(run, outPath);
    DRV_OpenReport(run, outPath, "T02");
    reports.relMask = 0;
    WriteRelationReport();
    DRV_CloseReport(run, outPath);
    DRV_OpenReport(run, outPath, "T03");
    reports.relMask = 3;
    WriteNameLists(nameOnly);
    DRV_CloseReport(run, outPath);
    DRV_OpenReport(run, outPath, "T04");
    WriteFileLists(nameOnly);
    DRV_CloseReport(run, outPath);
    if (run.settings.splitFlg) {
        DRV_OpenReport(run, outPath, "T05");
        WriteFuncList();
        DRV_CloseReport(run, outPath);
    }
    if (asks) {
        DRV_OpenReport(run, outPath, "T06");
        WriteAnswers();
        DRV_CloseReport(run, outPath);
    }
    beside.Finish();
}

// The main thread scans too (the list files' comments, the passes when
// they run serially), so its scan state reads this run's settings.
static void DRV_ScanOnMainThread(Run &run)
{
    scan.settings = &run.settings;
    scan.msgFp = run.msgFp;
}

// One configuration file, read as a list file.  Only the command line
// names where the reports and messages go.
static void DRV_ReadConfigFile(Run &run, const std::string &path)
{
    run.listPath = path;
    LIST_Read(run, run.listPath);
    run.listPath.clear();
    // Nor where anything else is written: a path kept from here would be
    // written over by every run.
    run.settings.outPath.clear();
    run.settings.msgPath.clear();
    run.settings.dotPath.clear();
    run.settings.dbPath.clear();
    run.settings.htmlPath.clear();
    run.settings.lspFlg = 0;
}

// nrxt.cfg beside the program, which must be there, then the user's own
// when there is one.
static void DRV_ReadConfig(Run &run, const char *argv0, const char *programPath)
{
    std::string path = programPath ? programPath : DRV_ProgramPath(argv0);
    PATH_SetExt(path, "cfg");
    run.input.configFiles.push_back({path, true});
    DRV_ReadConfigFile(run, path);
    std::string user = DRV_UserConfigPath();
    if (user.empty())
        return;
    bool there = DRV_Exists(user);
    run.input.configFiles.push_back({user, there});
    if (there)
        DRV_ReadConfigFile(run, user);
}

// Before any text is written, the language and output encoding that the
// user's configuration and the arguments ask for are put to use, so that
// the usage text and a configuration file that cannot be read speak as
// they will.  The run's settings themselves come from the walk after.
static void DRV_LookAhead(int argc, char **argv)
{
    Settings ahead;
    std::vector<std::string> words;
    std::string user = DRV_UserConfigPath();
    if (FILE *fp = DRV_Exists(user) ? fopen(user.c_str(), "r") : nullptr) {
        char line[512];
        while (fgets(line, sizeof line, fp)) {
            char *pos = line;
            while (char *tok = strtok_r(pos, " \t\r\n", &pos))
                words.push_back(tok);
        }
        fclose(fp);
    }
    for (int i = 1; i < argc; i++)
        words.push_back(argv[i]);
    for (size_t i = 0; i < words.size(); i++) {
        std::string w = words[i];
        if (w.compare(0, 2, "--") == 0 && OPT_TakesValue(w.c_str() + 2) && i + 1 < words.size())
            w += "=" + words[++i];
        OPT_SetOutput(ahead, w.c_str());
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
    LspStart start{programPath ? programPath : DRV_ProgramPath(argv[0]), {}, OPT_TakesValue};
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--lsp") != 0)
            start.options.push_back(argv[i]);
    return LSP_Serve(start);
}

static int DRV_Run(Run &run, int argc, char **argv, LeftOut &left, const char *programPath)
{
    CHK_GuardStdStreams();
    OPT_Defaults(run.settings);
    NAME_Init();
    TREE_Clear();
    DRV_ScanOnMainThread(run);
    DRV_LookAhead(argc, argv);
    OUT_CatchStops(TXT_INTERRUPTED, STDOUT_FILENO);
    if (argc < 2)
        OPT_Usage();

    DRV_ReadConfig(run, argv[0], programPath);
    DRV_WalkArgs(run, argc, argv);
    if (run.settings.lspFlg)
        return DRV_Serve(argc, argv, programPath);
    DRV_CheckWork(run.input);
    DRV_ChooseThreads(run);
    DRV_CheckClashes(run);
    DRV_LockOutputs(run);

    const std::string &msgPath = run.settings.msgPath;
    // Answers alone on standard output: the messages go to standard error,
    // and the progress lines are left out.
    bool alone = DRV_AnswersAlone(run);
    if (alone)
        run.settings.progFlg = 0;
    if (!left.msgFp && msgPath.empty() && alone) {
        left.msgFp = stderr;
        left.msgFd = STDERR_FILENO;
    }
    if (!left.msgFp)
        left.msgFp = msgPath.empty() ? stdout : CHK_Open(msgPath, &left.msgFd);
    run.msgFp = left.msgFp;
    OUT_StopMessagesTo(left.msgFd);
    DRV_ScanOnMainThread(run);
    if (run.settings.dbgFlg && left.tries == 0)
        DRV_TraceFiles(run);
    PROG_Start(DRV_ProgressShown(run));

    nameDb.keepUses = !run.settings.dbPath.empty() || !run.settings.htmlPath.empty() || !run.input.usesNames.empty() ||
                      DRV_AsksOfADefinition(run);
    DRV_RunPasses(run, left);
    // Only the files read count: a file left out widens nothing.
    DRV_WidenFileColumn(run);
    // The graph is drawn from the trees as they were written.
    bool dot = !run.settings.dotPath.empty();
    ShownGraph shown;
    PROG_Stage(TXT_PROGRESS_REPORTS, 0);
    DRV_WriteReports(run, dot ? &shown : nullptr);
    if (dot) {
        FILE *fp = run.outputs.Create(run.settings.dotPath);
        WriteDot(fp, shown);
        run.outputs.Close(fp, run.settings.dotPath);
    }

    if (!left.files.empty())
        DRV_TellLeftOut(run, left);
    // A report or message cut short by a full disk is not a success.
    CHK_Written(stdout, "stdout", run.msgFp == stdout ? Fatal::STDERR : Fatal::MESSAGES);
    // The reports are whole: a message file that lost its end does not
    // take them back, though it fails the run.
    run.outputs.Install();
    if (run.msgFp != stdout)
        CHK_Written(run.msgFp, msgPath.c_str(), Fatal::STDERR);
    PROG_End();
    // A question that found nothing tells it first; else the reports are
    // whole, but of fewer files than the list named.
    if (reports.foundNothing)
        return DRV_FOUND_NOTHING;
    return left.files.empty() ? 0 : 3;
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
        run.outputs.RemoveUnwritten(DRV_ReportPaths(run));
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
