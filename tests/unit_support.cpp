#include "unit_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "decl/nametbl.h"
#include "decl/symbol.h"
#include "base/instream.h"
#include "base/arena.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "names/passes.h"
#include "names/tree.h"
#include "scan/preproc.h"
#include "scan/source.h"
#include "scan/token.h"
#include "report/primitives.h"

static FILE *messages;
static FILE *report;

static std::string UT_ReadAll(FILE *fp)
{
    fflush(fp);
    long size = ftell(fp);
    std::string s(static_cast<size_t>(size), '\0');
    rewind(fp);
    size_t n = fread(&s[0], 1, s.size(), fp);
    s.resize(n);
    fseek(fp, 0, SEEK_END);
    return s;
}

void UT_Reset()
{
    OPT_Defaults();
    NAME_Init();
    if (messages)
        fclose(messages);
    if (report)
        fclose(report);
    messages = tmpfile();
    report = tmpfile();
    msgFp = messages;
    outFp = report;
    fileList = nullptr;
    TREE_Clear();
    rootCnt = 0;
    groupCnt = 0;
    for (int i = 0; i < GROUP_SLOTS; i++) {
        groupTitleTbl[i] = "";
        groupFileTbl[i] = nullptr;
    }
    curFile = nullptr;
    lastAdded = nullptr;
    fileRecTail = nullptr;
    passFlg = 0;
    braceLvl = 0;
    regionLine = 0;
    symLine = 0;
    symKind = 0;
    lineNo = 1;
    pushCnt = 0;
    Mif_p = 0;
    asmFlag = 0;
}

static std::vector<std::string> tempFiles;

static void UT_RemoveTemps()
{
    for (const std::string &f : tempFiles)
        unlink(f.c_str());
}

static std::string UT_WriteTemp(const std::string &text)
{
    char name[] = "/tmp/nrxt-unit-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        abort();
    close(fd);
    if (tempFiles.empty())
        atexit(UT_RemoveTemps);
    tempFiles.push_back(name);
    return name;
}

const char *UT_AddFile(const std::string &text)
{
    const char *name = CHK_Strdup(UT_WriteTemp(text).c_str());
    FILE_Add(name);
    return name;
}

void UT_OpenSource(const std::string &text)
{
    curFile = CHK_Strdup(UT_WriteTemp(text).c_str());
    inFp = IN_Open(curFile);
    lineNo = 1;
    pushCnt = 0;
}

void UT_CloseSource()
{
    IN_Close(inFp);
    inFp = nullptr;
}

std::string UT_Messages() { return UT_ReadAll(messages); }
std::string UT_Report()
{
    OUT_Drain();
    return UT_ReadAll(report);
}

// The program never gives memory back, and UT_Reset drops the tables and
// trees that hold what it took, so leak reports of the unit tests would
// only show that.  Other AddressSanitizer checks stay on.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

void UT_RunPasses()
{
    for (FileNode *f = fileList; f; f = f->next) {
        curFile = f->name;
        f->records = RegisterFile(localFlg);
    }
    for (FileNode *f = fileList; f; f = f->next) {
        curFile = f->name;
        ReferenceFile();
    }
}
