/*
 * Keeps one set of globals that stands for a program run: settings, input list, recognizer, record
 * place and two temporary streams for messages and report text. UT_Reset builds them all and must
 * come first, since the accessors and UT_AddFile dereference pointers that are null until then. A
 * test then either opens one source for scan to read, or adds files and runs both passes over the
 * list. Output lands in the streams and is read back as strings.
 */
#include "unit_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include "decl/nametbl.h"
#include "decl/symbol.h"
#include "base/encoding.h"
#include "base/texts.h"
#include "base/instream.h"
#include "base/arena.h"
#include "driver/options.h"
#include "names/passes.h"
#include "names/tree.h"
#include "scan/preproc.h"
#include "scan/source.h"
#include "scan/token.h"
#include "report/primitives.h"
#include "scan/scan_state.h"

static FILE *messages;
static FILE *reportFp;
static Settings settings;
static std::unique_ptr<RunInput> input;
static std::unique_ptr<ReportInput> reportInput;

Settings &UT_Settings() { return settings; }
RunInput &UT_Input() { return *input; }
ReportInput &UT_Reports() { return *reportInput; }
FILE *UT_ReportStream() { return reportFp; }

// Takes the write position as the size, so the stream must stand at its end on entry. The final
// seek puts it back there, which lets later output append and a second call return the earlier
// text again.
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

Recognizer scan;

static RecordPlace place;
RecordPlace &UT_Place() { return place; }

Found UT_Found(const char *name, int kind, int line, bool inBraces)
{
    Found f;
    f.name = name;
    f.len = static_cast<unsigned>(strlen(name));
    f.hash = NIDX_Hash(name, f.len);
    f.kind = static_cast<SymKind>(kind);
    f.line = line;
    f.inBraces = inBraces;
    return f;
}

namespace {
// The events of the test's scans, told as a pass on one thread tells them.
struct TestEvents final : ScanEvents {
    void RegionEnd(int line) override
    {
        if (place.regionLine == 0)
            place.regionLine = line;
    }
    void LineFrom(const char *, bool, int, int) override {}
    void IgnoredDefine(int line, const char *name) override
    {
        fprintf(scan.msgFp, TXT_DEFINE_IN_TYPEDEF, ENC_Out(scan.curFile), line, ENC_Out(name));
    }
    void BraceMismatch(int ifLine, int line, int ifDir, int dir) override
    {
        fprintf(scan.msgFp, TXT_BRACE_MISMATCH, ENC_Out(scan.curFile), ifLine, line, dirTbl[ifDir], dirTbl[dir]);
    }
};
TestEvents testEvents;
}

void UT_Reset()
{
    OPT_Defaults(settings);
    NAME_Init();
    // Null only before the first reset. Closing a tmpfile stream also deletes its file, so text
    // not yet read back is gone.
    if (messages)
        fclose(messages);
    if (reportFp)
        fclose(reportFp);
    messages = tmpfile();
    reportFp = tmpfile();
    input = std::make_unique<RunInput>();
    TREE_Clear();
    // Replaces the whole state, so the fields set below have to follow it.
    scan = Recognizer();
    scan.opts = SCAN_Options(settings);
    scan.msgFp = messages;
    scan.events = &testEvents;
    place = RecordPlace();
    place.msgFp = messages;
    // Copied here only; UT_OpenSource and UT_RunPasses renew opts but not this field.
    scan.varFlg = settings.varFlg;
    reportInput = std::make_unique<ReportInput>();
    reportInput->settings = &settings;
    // A plain pointer into the RunInput made above, so it must be taken anew at each reset.
    reportInput->input = input.get();
    reportInput->msgFp = messages;
    // Report text goes to the report stream unless a test binds its own.
    repOut.target = {reportFp, 0, 0};
    repOut.colFile = nullptr;
    scan.lineNo = 1;
}

static std::vector<std::string> tempFiles;

static void UT_RemoveTemps()
{
    for (const std::string &f : tempFiles)
        unlink(f.c_str());
}

static std::string UT_WriteTemp(const std::string &text)
{
    // A writable array, because mkstemp puts the real name over the X characters.
    char name[] = "/tmp/nrxt-unit-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        abort();
    close(fd);
    // Tested before the push, so the clean-up is registered once, with the first file.
    if (tempFiles.empty())
        atexit(UT_RemoveTemps);
    tempFiles.push_back(name);
    return name;
}

const char *UT_AddFile(const std::string &text)
{
    // The temporary string dies with this statement, hence the copy.
    const char *name = CHK_Strdup(UT_WriteTemp(text).c_str());
    input->AddFile(name);
    return name;
}

void UT_OpenSource(const std::string &text)
{
    scan.opts = SCAN_Options(settings);   // as the test has set them, as a pass takes them
    scan.curFile = CHK_Strdup(UT_WriteTemp(text).c_str());
    scan.inFp = IN_Open(scan.curFile);
    scan.inUtf8 = inUtf8 == ENC_UTF8;
    scan.lineNo = 1;
    scan.pushCnt = 0;
}

void UT_CloseSource()
{
    IN_Close(scan.inFp);
    scan.inFp = nullptr;
}

std::string UT_Messages() { return UT_ReadAll(messages); }
std::string UT_Report()
{
    OUT_Drain();
    return UT_ReadAll(reportFp);
}

// The program never gives memory back, and UT_Reset drops the tables and
// trees that hold what it took, so leak reports of the unit tests would
// only show that.  Other AddressSanitizer checks stay on.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

void UT_RunListPasses()
{
    Recognizer onMain;
    RegisterFiles(onMain, input->fileList, settings, messages);
    fprintf(messages, "\n");
    ReferenceFiles(onMain, input->fileList, settings, messages);
}

void UT_RunPasses()
{
    scan.opts = SCAN_Options(settings);
    for (FileNode *f = input->fileList; f; f = f->next) {
        scan.curFile = f->name;
        f->records = RegisterFile(scan, settings.localFlg);
    }
    // Starts only after every file has been registered, so references can meet names from files
    // later in the list.
    for (FileNode *f = input->fileList; f; f = f->next) {
        scan.curFile = f->name;
        ReferenceFile(scan);
    }
}

std::string FirstDifference(const std::string &got, const std::string &want)
{
    size_t g = 0, w = 0;
    for (int n = 1;; n++) {
        size_t ge = got.find('\n', g), we = want.find('\n', w);
        std::string gl = got.substr(g, ge == std::string::npos ? ge : ge - g + 1);
        std::string wl = want.substr(w, we == std::string::npos ? we : we - w + 1);
        if (gl != wl)
            return "line " + std::to_string(n) + ":\n got  [" + gl + "]\n want [" + wl + "]";
        // The pieces are equal here, so both texts have ended together. For "a\n" twice, round two
        // compares two empty pieces and stops here.
        if (ge == std::string::npos || we == std::string::npos)
            return "";
        g = ge + 1;
        w = we + 1;
    }
}
