#include "driver/driver.h"
#include "base/encoding.h"
#include "base/fatal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#include "decl/nametbl.h"
#include "base/report_file.h"
#include "base/arena.h"
#include "base/path.h"
#include "driver/listfile.h"
#include "driver/options.h"
#include "base/texts.h"
#include "names/passes.h"
#include "names/tree.h"
#include "report/calltree.h"
#include "report/dot.h"
#include "report/funclist.h"
#include "report/namelists.h"
#include "report/primitives.h"
#include "report/relations.h"

FileNode *fileList;
std::string listPath;
FILE *msgFp;
FILE *outFp;
PER_THREAD const char *curFile;
SymRec *treeRoot;
const char *rootTbl[ROOT_MAX];
int rootCnt;
const char *groupTitleTbl[GROUP_SLOTS];
const char *groupFileTbl[GROUP_SLOTS];
int groupCnt;

// The tail is kept, so that a list of many thousand files is not walked
// once per name.
static FileNode **fileTail = &fileList;

FileNode *FILE_Add(const char *name)
{
    FileNode *node = CHK_New<FileNode>();
    node->name = name;
    if (!fileList)
        fileTail = &fileList;
    *fileTail = node;
    fileTail = &node->next;
    return node;
}

std::vector<FileNode *> FILE_Array(FileNode *list)
{
    std::vector<FileNode *> files;
    for (FileNode *f = list; f; f = f->next)
        files.push_back(f);
    return files;
}

// The configuration file lies beside the program.  argv[0] names the
// program when it holds a path; a bare name was found on PATH, so the
// running executable is asked instead.
static std::string DRV_ProgramPath(const char *argv0)
{
    if (argv0 && strchr(argv0, '/'))
        return argv0;
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0)
        return std::string(buf, n);
    return argv0 ? argv0 : "nrxt";
}

static void DRV_ReadListArg(const char *rest)
{
    listPath = rest;
    if (!listPath.empty())
        PATH_AddExt(listPath, "nrx");
    LIST_Read(listPath);
}

static void DRV_WalkArgs(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        char *arg = argv[i];
        if (arg[0] == '+' || arg[0] == '@')
            DRV_ReadListArg(arg + 1);
        else if (arg[0] == '-')
            OPT_Set(arg + 1);
        else
            FILE_Add(arg);
    }
}

static void DRV_CheckWork()
{
    if (!fileList)
        FATAL_Throw(1, Fatal::MESSAGES, "%s", TXT_NO_INPUT);
    if (rootCnt == 0)
        rootTbl[rootCnt++] = CHK_Strdup("main");
    else if (rootCnt >= ROOT_MAX)
        FATAL_Throw(1, Fatal::MESSAGES, "%s", TXT_TOO_MANY_ROOTS);
}

static void DRV_RunPasses()
{
    RegisterFiles(fileList, localFlg);
    fprintf(msgFp, "\n");
    ReferenceFiles(fileList);
}

// With -O each report gets a file of its own, named by the extension.
static void DRV_OpenReport(const char *ext)
{
    PATH_SetExt(outPath, ext);
    outFp = CHK_OpenOver(outPath);
}

static void DRV_CloseReport()
{
    CHK_Written(outFp, outPath.c_str());
    if (!CHK_CutOver(outFp) || fclose(outFp) != 0)
        FATAL_Throw(errno ? errno : 1, Fatal::MESSAGES, TXT_CANNOT_WRITE, ENC_Out(outPath.c_str()));
    outFp = stdout;
}

static void DRV_WriteReports()
{
    PrepareRecords(treeRoot);
    outFp = stdout;
    if (outPath.empty()) {
        WriteCallTreeDeep();
        relMask = 0;
        WriteRelationReport();
        if (splitFlg)
            WriteFuncList();
        return;
    }
    DRV_OpenReport("T01");
    WriteCallTreeDeep();
    DRV_CloseReport();
    DRV_OpenReport("T02");
    relMask = 0;
    WriteRelationReport();
    DRV_CloseReport();
    DRV_OpenReport("T03");
    relMask = 3;
    WriteNameLists(nameOnlyFlg);
    DRV_CloseReport();
    DRV_OpenReport("T04");
    WriteFileLists(nameOnlyFlg);
    DRV_CloseReport();
    if (splitFlg) {
        DRV_OpenReport("T05");
        WriteFuncList();
        DRV_CloseReport();
    }
}

static int DRV_Run(int argc, char **argv)
{
    CHK_GuardStdStreams();
    OPT_Defaults();
    NAME_Init();
    msgFp = stderr;
    outFp = stdout;
    if (argc < 2)
        OPT_Usage();

    TREE_Clear();
    groupCnt = 0;
    for (int i = 0; i < GROUP_SLOTS; i++) {
        groupFileTbl[i] = nullptr;
        groupTitleTbl[i] = "";
    }

    listPath = DRV_ProgramPath(argv[0]);
    PATH_SetExt(listPath, "cfg");
    LIST_Read(listPath);
    listPath.clear();
    outPath.clear();
    msgPath.clear();

    DRV_WalkArgs(argc, argv);
    DRV_CheckWork();

    msgFp = msgPath.empty() ? stdout : CHK_Open(msgPath, "w");
    if (dbgFlg) {
        int n = 0;
        for (FileNode *f = fileList; f; f = f->next)
            fprintf(msgFp, TXT_FILE_TRACE, ++n, ENC_Out(f->name));
    }
    for (FileNode *f = fileList; f; f = f->next) {
        int len = ENC_Width(ENC_Out(f->name));   // its bytes, in code page 932
        if (len > fileColW)
            fileColW = len;
    }

    DRV_RunPasses();
    DRV_WriteReports();
    if (!dotPath.empty())
        WriteDot(dotPath);
    // A report or message cut short by a full disk is not a success.
    CHK_Written(stdout, "stdout", msgFp == stdout ? Fatal::STDERR : Fatal::MESSAGES);
    if (msgFp != stdout)
        CHK_Written(msgFp, msgPath.c_str(), Fatal::STDERR);
    return 0;
}

// The one place where a run that cannot go on ends: the text of its end
// is written, and its status returned.
static int DRV_End(const Fatal &end)
{
    FILE *to = end.to == Fatal::STDOUT ? stdout : end.to == Fatal::STDERR ? stderr : msgFp;
    fputs(end.text.c_str(), to);
    fflush(to);
    return end.status;
}

int DRV_Main(int argc, char **argv)
{
    try {
        return DRV_Run(argc, argv);
    } catch (const Fatal &end) {
        return DRV_End(end);
    } catch (const std::bad_alloc &) {
        return DRV_End(Fatal{1, TXT_NO_MEMORY});
    }
}
