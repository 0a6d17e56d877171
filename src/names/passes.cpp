#include "names/passes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "decl/nametbl.h"
#include "decl/real.h"
#include "decl/symbol.h"
#include "base/instream.h"
#include "base/arena.h"
#include "base/encoding.h"
#include "base/follower.h"
#include "base/jobs.h"
#include "base/progress.h"
#include "base/run_input.h"
#include "base/settings.h"
#include "base/texts.h"
#include "names/tree.h"
#include "scan/preproc.h"
#include "scan/source.h"
#include "scan/token.h"

// The scan of one file by the registration pass, as a value: what a scan
// ahead found, in file order, to be registered when the files before it
// are.  It takes the scan's events by noting them as items.
namespace {
struct ScanItem {
    enum Type : char { NAME, REGION, IGNORED_DEFINE, BRACE_MISMATCH } type;
    bool inBraces;
    bool isStatic;   // --real: declared static
    SymKind kind;
    int line;
    int ifLine, ifDir, dir;
    unsigned text;   // the name, in FileScan::texts
    unsigned len;    // ... its length
    unsigned hash;   // ... and NIDX_Hash, for the record index
    unsigned note;   // --real: the macro that made the name, in texts (NO_NOTE: none)
};
constexpr unsigned NO_NOTE = ~0u;
struct FileScan final : ScanEvents {
    std::vector<ScanItem> events;   // in the order met
    std::string texts;
    KnownView view;   // what the scan took for known and unknown
    size_t from = 0;  // the log position the view was opened at
    int endLine = INT_MIN;   // symLine after the scan (LINE_CARRIED)
    // The names inside braces that set symLine since a name outside did,
    // with their lines, and symLine before them: the line the next file
    // may carry over is that of the last one that was unknown indeed.
    std::vector<std::pair<unsigned, int>> tail;
    std::string tailTexts;
    int tailBase = INT_MIN;
    // What each shard of the record index left to do for its names.
    std::vector<RecordNote> notes[REC_SHARDS];
    ScanRules rules = ScanRules::STRICT;   // that read the file through
    bool inUtf8 = false;                   // the encoding it was read in

    // For a new scan of the file.
    void Restart()
    {
        events.clear();
        texts.clear();
        tail.clear();
        tailTexts.clear();
        endLine = INT_MIN;
    }

    // The name SYM_Get handed on.
    void Name(const Found &f)
    {
        unsigned at = Text(f.name, f.len);
        unsigned note = f.note ? Text(f.note) : NO_NOTE;
        events.push_back({ScanItem::NAME, f.inBraces, f.isStatic, f.kind, f.line, 0, 0, 0, at, f.len, f.hash, note});
    }

    // The name of item e, as SYM_Get handed it on; its line is the one the
    // names before it carry to it.
    Found NameOf(const ScanItem &e, int line) const
    {
        Found f;
        f.name = texts.data() + e.text;
        f.len = e.len;
        f.hash = e.hash;
        f.kind = e.kind;
        f.line = line;
        f.inBraces = e.inBraces;
        f.isStatic = e.isStatic;
        return f;
    }

    unsigned Text(const char *s, size_t len)
    {
        unsigned at = static_cast<unsigned>(texts.size());
        texts.append(s, len + 1);
        return at;
    }

    unsigned Text(const char *s) { return Text(s, strlen(s)); }

    void RegionEnd(int line) override { events.push_back({ScanItem::REGION, false, false, SymKind::NONE, line, 0, 0, 0, 0, 0, 0, NO_NOTE}); }

    void LineFrom(const char *name, bool inBody, int lineBefore, int line) override
    {
        if (!inBody) {
            tail.clear();
            tailTexts.clear();
            return;
        }
        if (tail.empty())
            tailBase = lineBefore;
        tail.push_back({static_cast<unsigned>(tailTexts.size()), line});
        tailTexts.append(name);
        tailTexts.push_back('\0');
    }

    void IgnoredDefine(int line, const char *name) override
    {
        events.push_back({ScanItem::IGNORED_DEFINE, false, false, SymKind::NONE, line, 0, 0, 0, Text(name), 0, 0, NO_NOTE});
    }

    void BraceMismatch(int ifLine, int line, int ifDir, int dir) override
    {
        events.push_back({ScanItem::BRACE_MISMATCH, false, false, SymKind::NONE, line, ifLine, ifDir, dir, 0, 0, 0, NO_NOTE});
    }
};

// The events of a scan in file order, on the thread that registers: done
// at once, for the records placed at.
struct DirectEvents final : ScanEvents {
    RecordPlace &at;
    explicit DirectEvents(RecordPlace &place) : at(place) {}

    void RegionEnd(int line) override
    {
        if (at.regionLine == 0)
            at.regionLine = line;
    }

    void LineFrom(const char *, bool, int, int) override {}

    void IgnoredDefine(int line, const char *name) override
    {
        fprintf(at.msgFp, TXT_DEFINE_IN_TYPEDEF, ENC_Out(at.file), line, ENC_Out(name));
    }

    void BraceMismatch(int ifLine, int line, int ifDir, int dir) override
    {
        fprintf(at.msgFp, TXT_BRACE_MISMATCH, ENC_Out(at.file), ifLine, line, dirTbl[ifDir], dirTbl[dir]);
    }
};

// The events of rd's scan told to events while it lives, and to those
// before again after, however the scan ends.
struct EventsTold {
    Recognizer &rd;
    ScanEvents *before;
    EventsTold(Recognizer &r, ScanEvents &events) : rd(r), before(r.events) { rd.events = &events; }
    ~EventsTold() { rd.events = before; }
    EventsTold(const EventsTold &) = delete;
    EventsTold &operator=(const EventsTold &) = delete;
};
}

// Where the records of file go, read by these settings.
static RecordPlace PlaceOf(const ScanOptions &opts, FILE *msgFp, const char *file)
{
    RecordPlace at;
    at.file = file;
    at.real = opts.real;
    at.traced = opts.trace;
    at.msgFp = msgFp;
    at.regionLine = 1;   // the file's first piece begins with it
    return at;
}

// The recognizer made ready for a file of the pass.
static void ScanFile(Recognizer &rd, const Settings &settings, FILE *msgFp, const char *file)
{
    rd.opts = SCAN_Options(settings);
    rd.macros = nameDb.macros.get();
    rd.msgFp = msgFp;
    rd.curFile = file;
    rd.inUtf8Known = false;
}

// The reference pass reads a file as its registration did: by the same
// rules, in the same encoding.
static void ScanAsRegistered(Recognizer &rd, const FileNode *f)
{
    SCAN_SetRules(rd, static_cast<ScanRules>(f->rules));
    rd.inUtf8 = f->inUtf8;
    rd.inUtf8Known = true;
}

// The file's encoding is chosen as it first opens: with auto, by its bytes
// (read through once more), shown in the registration pass's trace.
static void OpenSource(Recognizer &rd, bool registration)
{
    // A scan that ended the run early left its file open.
    if (rd.inFp)
        IN_Close(rd.inFp);
    rd.inFp = nullptr;
    try {
        rd.inFp = IN_Open(rd.curFile);
    } catch (Fatal &end) {
        end.ofFile = true;   // a source that cannot be opened is the file's end, not the run's
        end.unopened = true;
        throw;
    }
    // A source changed since the pass before read it is the run's end.
    IN_Unchanged(rd.inFp, rd.curFile);
    int chosen = rd.opts.encoding;
    if (!rd.inUtf8Known) {
        rd.inUtf8 = chosen == ENC_AUTO ? IN_LooksUtf8(rd.inFp) : chosen == ENC_UTF8;
        rd.inUtf8Known = true;
    }
    if (chosen == ENC_AUTO && registration && rd.opts.trace)
        fprintf(rd.msgFp, TXT_ENCODING_TRACE, ENC_Out(rd.curFile), rd.inUtf8 ? "utf-8" : "cp932");
}

static void CloseSource(Recognizer &rd)
{
    if (rd.inFp)
        IN_Close(rd.inFp);
    rd.inFp = nullptr;
}

namespace {
// The source of one scan, closed however the scan ends: a scan that ends
// its file early on a worker would else keep it open with that thread.
struct OpenedSource {
    Recognizer &rd;
    OpenedSource(Recognizer &r, bool registration) : rd(r) { OpenSource(rd, registration); }
    ~OpenedSource() { CloseSource(rd); }
    OpenedSource(const OpenedSource &) = delete;
    OpenedSource &operator=(const OpenedSource &) = delete;
};
}

// A #define of a known name registers it with the line that the name
// looked up before it left in symLine, which may lie in the file before:
// on a worker that line is not known yet, and is taken from the main
// thread on the way.
constexpr int LINE_CARRIED = INT_MIN;

// The scan of the registration pass over curFile by the given rules,
// with its effects noted in log.
static void RegisterScan(Recognizer &rd, FileScan &log, int local, ScanRules rules)
{
    log.Restart();
    log.rules = rules;
    SCAN_SetRules(rd, rules);
    OpenedSource source(rd, true);
    log.inUtf8 = rd.inUtf8;
    rd.braceLvl = 0;
    rd.passFlg = 0;
    rd.varFlg = rd.opts.reportVars;
    rd.symLine = LINE_CARRIED;
    REAL_StartFile(rd);
    SRC_Reset(rd);
    while (Found f = SYM_Get(rd)) {
        if (!f.Empty() && (!f.inBraces || local))
            log.Name(f);
    }
    log.endLine = rd.symLine;
}

// With --lenient the file is read by the first rules under which it reads
// through, so that --lenient accepts every file that the default accepts;
// when none does, the scan by the BRANCHES rules is the file's: it is done
// again, so that the log holds what that scan met before its end, as a
// file registered as it is read (-D) tells it.  What the scans before took
// for unknown is kept in the view: the scan that stands depends on it too.
static void RegisterScanAnyRules(Recognizer &rd, FileScan &log, int local)
{
    if (!rd.opts.lenient) {
        RegisterScan(rd, log, local, ScanRules::STRICT);
        return;
    }
    for (ScanRules rules : {ScanRules::LENIENT, ScanRules::BRANCHES, ScanRules::STRICT}) {
        try {
            RegisterScan(rd, log, local, rules);
            return;
        } catch (Fatal &end) {
            // A file that cannot be opened is read by no rules.
            if (!end.ofFile || end.unopened)
                throw;
        }
        CloseSource(rd);
        log.view.own.Clear();
    }
    RegisterScan(rd, log, local, ScanRules::BRANCHES);
}

// On a worker: the scan, through a view of the known names.  When a name
// learned while it ran changes it, it is done again at once, with the
// names learned since, a few times at most; the main thread checks again
// when it comes to the file.  (Many files are scanned at once at the
// start, before any is registered: a scan done again here spares the main
// thread doing it.)  expect(view) adds the names that the files before
// will learn, as far as they are known.
constexpr int AHEAD_TRIES = 3;
static void RegisterAhead(Recognizer &rd, FileScan &log, int local, const std::function<void(KnownView &)> &expect)
{
    // The recognizer's state, put back however the scan ends.
    struct Ahead {
        Recognizer &rd;
        int line;
        ScanEvents *events;
        Ahead(Recognizer &r, FileScan &l) : rd(r), line(r.symLine), events(r.events)
        {
            rd.events = &l;
            rd.knownView = &l.view;
        }
        ~Ahead()
        {
            if (rd.inFp)
                CloseSource(rd);
            rd.symLine = line;
            rd.events = events;
            rd.knownView = nullptr;
        }
    } ahead(rd, log);
    for (int tries = 0;; tries++) {
        log.from = NAME_OpenView(log.view);
        expect(log.view);
        try {
            RegisterScanAnyRules(rd, log, local);
        } catch (...) {
            // An end met by a scan that does not stand may be none.
            if (tries >= AHEAD_TRIES || NAME_ViewStands(log.view, log.from))
                throw;
            CloseSource(rd);
            continue;
        }
        if (tries >= AHEAD_TRIES || NAME_ViewStands(log.view, log.from))
            return;
    }
}

// The line the scan leaves in symLine, as the scan on the main thread
// would: of the names inside braces at the end, those known before the
// file (to which the view may have been blind) set nothing.
static int RegisterEndLine(const FileScan &log)
{
    for (auto t = log.tail.rbegin(); t != log.tail.rend(); ++t)
        if (!NAME_Peek(nullptr, log.tailTexts.data() + t->first))
            return t->second;
    return log.tail.empty() ? log.endLine : log.tailBase;
}

// On the main thread, in file order: the names the worker's scan learned.
// Returns the line the scan leaves, found before they are learned.
static int LearnFound(const FileScan &log)
{
    int endLine = RegisterEndLine(log);
    for (const NameSet::Entry &e : log.view.own.entries)
        NAME_Learn(nullptr, log.view.own.Name(e));
    return endLine;
}

// Then the file's records, on the thread of each shard of the record
// index, in file order: those of the names whose hash falls in the shard
// (or of every name, with ALL_SHARDS) made or met again, and what is left
// noted in log.notes.  Every shard follows the lines of all the names,
// which carry from one to the next, and from file to file in line.
constexpr int ALL_SHARDS = -1;
static void MakeShardRecords(FileScan &log, int shard, int endLine, const RecordPlace &at, int &line)
{
    for (int k = 0; k < REC_SHARDS; k++)
        if (shard == ALL_SHARDS || shard == k)
            log.notes[k].clear();
    const std::vector<ScanItem> &events = log.events;
    // The index is large: its slots are asked for ahead, some eight names
    // of the shard.
    const size_t ahead = shard == ALL_SHARDS ? 8 : 8 * REC_SHARDS;
    for (size_t j = 0; j < events.size(); j++) {
        if (j + ahead < events.size()) {
            const ScanItem &a = events[j + ahead];
            if (a.type == ScanItem::NAME && (shard == ALL_SHARDS || REC_Shard(a.hash) == shard))
                NIDX_Prefetch(REC_Index(a.hash), a.hash);
        }
        const ScanItem &e = events[j];
        if (e.type != ScanItem::NAME)
            continue;
        if (e.line != LINE_CARRIED)
            line = e.line;
        if (shard != ALL_SHARDS && REC_Shard(e.hash) != shard)
            continue;
        log.notes[REC_Shard(e.hash)].push_back(REC_MakeOrRepeat(log.NameOf(e, line), at));
    }
    if (endLine != LINE_CARRIED)
        line = endLine;
}

// And last, on one thread in file order: the new records placed in their
// file and regions, and the messages.  Of a file left out only the
// messages are given, those its scan met before its end.
static LinkNode *PlaceFound(const FileScan &log, int endLine, RecordPlace &at, int &line, bool leftOut = false)
{
    LinkNode head = {};
    nameDb.fileRecTail = &head;
    at.regionLine = 1;
    DirectEvents direct(at);
    size_t next[REC_SHARDS] = {};
    for (const ScanItem &e : log.events) {
        const char *text = log.texts.data() + e.text;
        switch (e.type) {
        case ScanItem::NAME: {
            if (leftOut)
                break;
            if (e.line != LINE_CARRIED)
                line = e.line;
            int shard = REC_Shard(e.hash);
            const RecordNote &made = log.notes[shard][next[shard]++];
            REC_Finish(made, log.NameOf(e, line), at);
            if (made.deed == RecordNote::PLACE && e.note != NO_NOTE)
                REC_NoteMacro(made.rec, log.texts.data() + e.note);
            break;
        }
        case ScanItem::REGION:
            direct.RegionEnd(e.line);
            break;
        case ScanItem::IGNORED_DEFINE:
            direct.IgnoredDefine(e.line, text);
            break;
        case ScanItem::BRACE_MISMATCH:
            direct.BraceMismatch(e.ifLine, e.line, e.ifDir, e.dir);
            break;
        }
    }
    if (endLine != LINE_CARRIED)
        line = endLine;
    nameDb.fileRecTail = nullptr;
    return head.next;
}

// The files from which the records are made on threads of their own.
constexpr size_t SHARDED_FROM = 4096;

namespace {
// Where the thread that places the records waits for every shard to have
// made those of a file.
class ShardGate {
public:
    // On a shard's thread: it has made the records of so many files.
    void Made(int shard, int files)
    {
        made[shard].store(files);
        if (sleeping.load()) {
            std::lock_guard<std::mutex> lk(m);
            cv.notify_one();
        }
    }

    // False when a shard met an end: that end is taken on the main thread.
    bool Await(int i, const std::vector<std::unique_ptr<JobFollower>> &shards)
    {
        for (int spin = 0; spin < 4096; spin++) {
            if (int st = State(i, shards))
                return st > 0;
            CPU_Pause();
        }
        std::unique_lock<std::mutex> lk(m);
        sleeping.store(true);
        int st;
        // A shard that meets an end wakes nobody: the wait looks again
        // now and then.
        while ((st = State(i, shards)) == 0)
            cv.wait_for(lk, std::chrono::milliseconds(10));
        sleeping.store(false);
        return st > 0;
    }

private:
    std::atomic<int> made[REC_SHARDS] = {};
    std::atomic<bool> sleeping{false};
    std::mutex m;
    std::condition_variable cv;

    // 1 when file i is made by every shard, -1 when a shard that has not
    // made it met an end, else 0.
    int State(int i, const std::vector<std::unique_ptr<JobFollower>> &shards) const
    {
        for (int k = 0; k < REC_SHARDS; k++)
            if (made[k].load() <= i)
                return shards[k]->Ended() ? -1 : 0;
        return 1;
    }
};
}

// The files of a pass, all that the progress line counts to.
static int FileCount(const FileNode *files)
{
    int n = 0;
    for (const FileNode *f = files; f; f = f->next)
        n++;
    return n;
}

// Each file as the pass comes to it: its line, and one more on the
// progress line of a terminal.
static void RegisterProgress(const RecordPlace &at, const Settings &settings)
{
    PROG_Step();
    if (settings.progFlg)
        fprintf(at.msgFp, TXT_REG_START, ENC_Out(at.file));
}

// With --keep-going, the end of a file that is left out: its text, and
// that the run goes on.  Every other end is the run's.
static bool LeavesOut(const JobEnd &end, const Settings &settings) { return end && end->ofFile && settings.keepGoingFlg; }

static void TellLeftOut(const Fatal &end, const RecordPlace &at)
{
    fputs(end.Message(), at.msgFp);
    fprintf(at.msgFp, TXT_LEFT_OUT, ENC_Out(at.file));
}

namespace {
// The registration pass spread over threads.  The files are scanned ahead
// on worker threads (ScanAhead), checked and learned from on the main
// thread in file order (TakeInOrder), and registered in that order on the
// thread that follows it (PlaceRecords).  A scan that a name learned
// meanwhile would have changed is done again on the main thread.
//
// On a large tree the records are made on a thread per shard of the
// record index (MakeShard), and placed, with the messages, on the one that
// follows them: a lookup in the large index misses the cache, and one
// thread making them all was the longest stage of the pass.  On a smaller
// one the threads would cost more than they spare, and the one that
// places the records makes them too.
class SpreadRegistration {
public:
    // line: the line the registration carries into the first file.
    SpreadRegistration(FileNode *files, const Settings &runSettings, FILE *messages, int line)
        : settings(runSettings), msgFp(messages), local(runSettings.localFlg), list(FILE_Array(files)),
          logs(list.size()), endLine(list.size()), opts(SCAN_Options(runSettings)), placeLine(line), willLearn(list.size()),
          learnReady(new std::atomic<bool>[list.size()]()), claimed(new std::atomic<bool>[list.size()]()),
          leftOut(list.size()), sharded(list.size() >= SHARDED_FROM)
    {
        std::fill(std::begin(shardLine), std::end(shardLine), line);
    }

    // The files left out, by their place in the list; line takes the line
    // the last file leaves.
    std::vector<int> Run(int &line);

private:
    const Settings &settings;
    FILE *const msgFp;
    const int local;
    std::vector<FileNode *> list;
    // The logs are used again, file after file: they are given back to
    // the workers, not freed on the main thread.
    std::vector<std::unique_ptr<FileScan>> logs;
    std::vector<std::unique_ptr<FileScan>> spare;
    std::mutex spareMutex;
    // The line each file's scan leaves (RegisterEndLine).
    std::vector<int> endLine;
    const ScanOptions opts;   // the records' places are read by them
    // The line each thread that makes records carries from file to file,
    // from the one the first file carries in: the thread that places them,
    // and each shard's.
    int placeLine;
    int shardLine[REC_SHARDS];
    // What each file's scan ahead learned, once it stands as far as its
    // worker can tell, for the scans of the files after it: at the start
    // many files are scanned before any is registered.
    std::vector<std::string> willLearn;
    std::unique_ptr<std::atomic<bool>[]> learnReady;
    // Set while a worker does a file's scan again (RescanAfter), which
    // looks at most so many files on.
    std::unique_ptr<std::atomic<bool>[]> claimed;
    static constexpr int RESCAN_AHEAD = 64;
    // With --keep-going, the end of each file left out, set before the
    // file is handed on.
    std::vector<JobEnd> leftOut;
    std::atomic<int> registered{0};
    const bool sharded;
    std::vector<std::unique_ptr<JobFollower>> shards;
    ShardGate gate;
    // Four of them waiting for files would take the workers' cores: they
    // look for the next one only briefly before they sleep.
    static constexpr int SHARD_SPIN = 256;

    std::unique_ptr<FileScan> SpareLog();
    FileScan &TakeLog(int i);
    void GiveBack(std::unique_ptr<FileScan> &log);
    void GiveBack(int i);
    void ExpectBefore(int i, KnownView &v);
    bool MissedExpected(int i, const KnownView &v);
    bool Learns(int i, const KnownView &v) const;
    void RescanAfter(int i);
    void ScanAhead(int i);
    void TakeInOrder(int i, JobEnd &end, JobFollower &records);
    void PlaceRecords(int i);
    void MakeShard(int k, int i);
};

// A spare log, or a new one, for file i.
std::unique_ptr<FileScan> SpreadRegistration::SpareLog()
{
    {
        std::lock_guard<std::mutex> lk(spareMutex);
        if (!spare.empty()) {
            std::unique_ptr<FileScan> log = std::move(spare.back());
            spare.pop_back();
            return log;
        }
    }
    return std::unique_ptr<FileScan>(new FileScan);
}

FileScan &SpreadRegistration::TakeLog(int i)
{
    logs[i] = SpareLog();
    return *logs[i];
}

void SpreadRegistration::GiveBack(std::unique_ptr<FileScan> &log)
{
    std::lock_guard<std::mutex> lk(spareMutex);
    spare.push_back(std::move(log));
}

void SpreadRegistration::GiveBack(int i) { GiveBack(logs[i]); }

// The names that the files before i, scanned and not registered yet, will
// learn if their scans stand.
void SpreadRegistration::ExpectBefore(int i, KnownView &v)
{
    for (int k = registered.load(); k < i; k++) {
        if (!learnReady[k].load())
            continue;
        const std::string &names = willLearn[k];
        for (size_t at = 0; at < names.size(); at += strlen(names.data() + at) + 1)
            v.expected.Add(names.data() + at);
    }
}

// Whether a file before i, not registered yet, will learn a name that
// the scan took for unknown and did not expect.
bool SpreadRegistration::MissedExpected(int i, const KnownView &v)
{
    for (int k = registered.load(); k < i; k++)
        if (learnReady[k].load() && Learns(k, v))
            return true;
    return false;
}

// On a worker: the scan of file i ahead, and what it learned for the
// files after it.
void SpreadRegistration::ScanAhead(int i)
{
    Recognizer rd;
    ScanFile(rd, settings, msgFp, list[i]->name);
    FileScan &log = TakeLog(i);
    // A file before it whose scan came to an end meanwhile may learn a
    // name this scan took for unknown: the scan is done again here, not
    // later on the main thread, which all the files after it wait for.
    for (int tries = 0;; tries++) {
        RegisterAhead(rd, log, local, [this, i](KnownView &v) { ExpectBefore(i, v); });
        if (tries >= AHEAD_TRIES || !MissedExpected(i, log.view))
            break;
    }
    const NameSet &own = log.view.own;
    for (const NameSet::Entry &e : own.entries)
        willLearn[i].append(own.Name(e), e.len + 1);
    learnReady[i].store(true);
    RescanAfter(i);
}

// What file i will learn may change the scans of files after it that are
// done already: those are done again here, on the worker, rather than on
// the main thread when it comes to them, while every file after waits.
// The main thread takes none of them before it has taken file i, so
// while this runs they are the workers' alone; a file is done again by
// one worker at a time.  A scan that ends early here is dropped, and the
// main thread meets that end as it would have.
void SpreadRegistration::RescanAfter(int i)
{
    if (willLearn[i].empty())
        return;
    const int last = std::min(static_cast<int>(list.size()), i + 1 + RESCAN_AHEAD);
    for (int j = i + 1; j < last; j++) {
        if (!learnReady[j].load() || claimed[j].exchange(true))
            continue;
        if (Learns(i, logs[j]->view)) {
            std::unique_ptr<FileScan> fresh = SpareLog();
            Recognizer rd;
            ScanFile(rd, settings, msgFp, list[j]->name);
            JobEnd end = JOB_Guarded([&] { RegisterAhead(rd, *fresh, local, [this, j](KnownView &v) { ExpectBefore(j, v); }); });
            if (!end)
                logs[j].swap(fresh);
            GiveBack(fresh);
        }
        claimed[j].store(false);
    }
}

// Whether file i will learn a name that the scan seen through v took for
// unknown and did not expect.
bool SpreadRegistration::Learns(int i, const KnownView &v) const
{
    if (v.unknown.Empty())
        return false;
    const std::string &names = willLearn[i];
    for (size_t at = 0; at < names.size(); at += strlen(names.data() + at) + 1) {
        const char *name = names.data() + at;
        if (v.unknown.Has(name) && !v.expected.Has(name))
            return true;
    }
    return false;
}

// On the main thread, in file order: the scan of file i done again when
// a name learned before it is known now would change it, and, as on a
// worker, an end it meets is taken once what it found is registered.
void SpreadRegistration::TakeInOrder(int i, JobEnd &end, JobFollower &records)
{
    Recognizer rd;
    ScanFile(rd, settings, msgFp, list[i]->name);
    FileScan &log = *logs[i];
    if (!NAME_ViewStands(log.view, log.from) || !NAME_AssumedLearned(log.view))
        end = JOB_Guarded([&] { RegisterAhead(rd, log, local, [](KnownView &) {}); });
    if (LeavesOut(end, settings)) {
        // Nothing of it is learned: the files after it are scanned as if
        // the list had never named it.
        leftOut[i] = std::move(end);
        end.reset();
        endLine[i] = LINE_CARRIED;
    } else {
        endLine[i] = LearnFound(log);
    }
    registered.store(i + 1);
    for (std::unique_ptr<JobFollower> &shard : shards)
        shard->Publish(i);
    records.Publish(i);
}

// On the thread that follows: file i's records made (unless the shards
// made them) and placed, with its messages.
void SpreadRegistration::PlaceRecords(int i)
{
    RecordPlace at = PlaceOf(opts, msgFp, list[i]->name);
    RegisterProgress(at, settings);
    if (sharded) {
        if (!gate.Await(i, shards))
            return;
    } else if (!leftOut[i]) {
        int line = placeLine;   // where the placing starts too
        MakeShardRecords(*logs[i], ALL_SHARDS, endLine[i], at, line);
    }
    if (leftOut[i]) {
        int line = LINE_CARRIED;
        PlaceFound(*logs[i], LINE_CARRIED, at, line, true);
        TellLeftOut(*leftOut[i], at);
        GiveBack(i);
        return;
    }
    list[i]->records = PlaceFound(*logs[i], endLine[i], at, placeLine);
    list[i]->rules = static_cast<unsigned char>(logs[i]->rules);
    list[i]->inUtf8 = logs[i]->inUtf8;
    GiveBack(i);
}

// On shard k's thread: the records of file i whose names fall in it.
void SpreadRegistration::MakeShard(int k, int i)
{
    if (!leftOut[i])
        MakeShardRecords(*logs[i], k, endLine[i], PlaceOf(opts, msgFp, list[i]->name), shardLine[k]);
    gate.Made(k, i + 1);
}

std::vector<int> SpreadRegistration::Run(int &line)
{
    TREE_Defer();
    JobFollower records([this](int i) { PlaceRecords(i); });
    for (int k = 0; sharded && k < REC_SHARDS; k++)
        shards.emplace_back(new JobFollower([this, k](int i) { MakeShard(k, i); }, SHARD_SPIN));
    // When the run ends early the shards are stopped before the thread
    // that places their records: it may be waiting for one of them.
    struct StopShardsFirst {
        std::vector<std::unique_ptr<JobFollower>> &shards;
        ~StopShardsFirst()
        {
            for (std::unique_ptr<JobFollower> &shard : shards)
                shard->Stop();
        }
    } stopShardsFirst{shards};
    JOB_Run(static_cast<int>(list.size()), [this](int i) { ScanAhead(i); },
            [&](int i, JobEnd &end) { TakeInOrder(i, end, records); });
    for (size_t k = shards.size(); k-- > 0;)
        shards[k]->Finish();
    records.Finish();
    line = placeLine;
    TREE_Build();
    std::vector<int> left;
    for (size_t i = 0; i < leftOut.size(); i++)
        if (leftOut[i])
            left.push_back(static_cast<int>(i));
    return left;
}
} // namespace

// With --keep-going or --lenient, on one thread: each file is scanned
// into a FileScan first and registered from it, so that a file that ends
// early, or is read again by other rules, leaves nothing behind.
static std::vector<int> RegisterInTurnByScans(Recognizer &rd, FileNode *files, const Settings &settings, FILE *msgFp)
{
    TREE_Defer();
    std::vector<int> left;
    FileScan log;
    log.view.alone = true;
    int i = 0;
    for (FileNode *f = files; f; f = f->next, i++) {
        ScanFile(rd, settings, msgFp, f->name);
        RecordPlace at = PlaceOf(SCAN_Options(settings), msgFp, f->name);
        RegisterProgress(at, settings);
        JobEnd end = JOB_Guarded([&] { RegisterAhead(rd, log, settings.localFlg, [](KnownView &) {}); });
        if (LeavesOut(end, settings)) {
            int line = LINE_CARRIED;
            PlaceFound(log, LINE_CARRIED, at, line, true);
            TellLeftOut(*end, at);
            left.push_back(i);
            continue;
        }
        // A file whose end is the run's is registered up to that end, as
        // on threads and by default: the messages of its names come first.
        int endLine = LearnFound(log);
        int line = rd.symLine;
        MakeShardRecords(log, ALL_SHARDS, endLine, at, line);
        f->records = PlaceFound(log, endLine, at, rd.symLine);
        if (end)
            throw *end;
        f->rules = static_cast<unsigned char>(log.rules);
        f->inUtf8 = log.inUtf8;
    }
    TREE_Build();
    return left;
}

// With --lenient and -D the traces of a file come as its registration
// goes, as without --lenient: the rules that read it are found first by
// scans that write nothing.  When none reads it through, the scan by the
// BRANCHES rules meets the end again, and tells its traces up to there.
static ScanRules ChooseRules(Recognizer &rd, const Settings &settings, int local)
{
    rd.opts.trace = false;
    FileScan log;
    log.view.alone = true;
    JobEnd end = JOB_Guarded([&] { RegisterAhead(rd, log, local, [](KnownView &) {}); });
    rd.opts.trace = settings.dbgFlg;
    return end ? ScanRules::BRANCHES : log.rules;
}

// With --real the macros of every input are known before the first file
// is read: a header's macros serve the files before it in the list too.
// A file that cannot be read gives none; the passes say why.  Then the
// rules of --macro, for the macros the sources do not define.
static void GatherMacros(FileNode *files, const std::vector<std::string> &rules)
{
    nameDb.macros = std::make_unique<MacroTable>();
    std::vector<FileNode *> list = FILE_Array(files);
    std::vector<MacroFile> read(list.size());
    PROG_Stage(TXT_PROGRESS_MACROS, static_cast<int>(list.size()));
    JOB_Run(static_cast<int>(list.size()),
            [&](int i) {
                std::string text;
                try {
                    InStreamOwner in(IN_Open(list[i]->name));
                    IN_Unchanged(in.get(), list[i]->name);
                    IN_ReadAll(in.get(), text);
                } catch (Fatal &) {
                }
                MACRO_Read(text, read[i]);
            },
            [&](int i, JobEnd &) {
                MACRO_Take(*nameDb.macros, read[i]);
                PROG_Step();
            });
    // The user's, where the sources define none of the name.
    for (const std::string &rule : rules) {
        MacroFile given;
        MACRO_Read("#define " + rule + "\n", given);
        MACRO_Take(*nameDb.macros, given);
    }
}

// Every file with -D, or with one thread, is read here in turn: its traces
// come as the scan goes.
std::vector<int> RegisterFiles(Recognizer &rd, FileNode *files, const Settings &settings, FILE *msgFp)
{
    ScanFile(rd, settings, msgFp, nullptr);
    // The scanner's tables, made once here, before any worker reads them.
    SRC_SetStops();
    TOK_InitClasses();
    if (settings.realFlg) {
        REAL_AddKeywords();
        GatherMacros(files, settings.macroRules);
    }
    NAME_StartLog();
    PROG_Stage(TXT_PROGRESS_REG, FileCount(files));
    bool inTurn = settings.dbgFlg || !JOB_Spread();
    bool traced = settings.dbgFlg && !settings.keepGoingFlg;
    if (inTurn && !traced && (settings.keepGoingFlg || settings.lenientFlg))
        return RegisterInTurnByScans(rd, files, settings, msgFp);
    if (inTurn) {
        for (FileNode *f = files; f; f = f->next) {
            ScanFile(rd, settings, msgFp, f->name);
            RegisterProgress(PlaceOf(SCAN_Options(settings), msgFp, f->name), settings);
            ScanRules rules = settings.lenientFlg ? ChooseRules(rd, settings, settings.localFlg) : ScanRules::STRICT;
            f->rules = static_cast<unsigned char>(rules);
            SCAN_SetRules(rd, rules);
            f->records = RegisterFile(rd, settings.localFlg);
            f->inUtf8 = rd.inUtf8;
        }
        return {};
    }
    return SpreadRegistration(files, settings, msgFp, rd.symLine).Run(rd.symLine);
}

LinkNode *RegisterFile(Recognizer &rd, int local)
{
    RecordPlace at = PlaceOf(rd.opts, rd.msgFp, rd.curFile);
    DirectEvents direct(at);
    EventsTold told(rd, direct);
    OpenedSource source(rd, true);
    LinkNode head = {};
    nameDb.fileRecTail = &head;
    rd.braceLvl = 0;
    rd.passFlg = 0;
    rd.varFlg = rd.opts.reportVars;
    REAL_StartFile(rd);
    SRC_Reset(rd);
    while (Found f = SYM_Get(rd)) {
        if (!f.Empty() && (!f.inBraces || local))
            REC_Register(f, at);
    }
    nameDb.fileRecTail = nullptr;
    return head.next;
}

namespace {
// The two nodes of one use: in the user's callee list and in the used
// record's callers list.
struct LinkPair {
    LinkNode callee, caller;
};
}

static void AppendLink(LinkNode *&head, LinkNode *&tail, LinkNode *link)
{
    if (tail)
        tail->next = link;
    else
        head = link;
    tail = link;
}

// A use has two sides, which touch different fields of the records and
// nodes, so that they can be linked on two threads: the user's side...
static void LinkCallee(SymRec *user, SymRec *used, LinkNode *node)
{
    node->rec = used;
    AppendLink(user->callees, user->calleesTail, node);
    if (user->calleeCnt++ % LINK_CHUNK == 0 && user->calleeCnt > 1)
        nameDb.calleePieces.push_back({user, node});
}

// ... and the used record's, with what the reports need to know of the
// links, kept up here while both records are at hand rather than found
// again by walking every list.  A node stays "last" until a later node of
// its list names the same record.  In a callee list the newest node of
// each used record is remembered; in a callers list the uses of one user
// stand together, unless that user is current a second time (reentered,
// see TakeUser), and such lists are marked again in full before the
// reports.
static void LinkCaller(SymRec *user, bool reentered, SymRec *used, LinkPair *pair)
{
    pair->callee.last = true;
    pair->caller.rec = user;
    pair->caller.last = true;
    LinkNode *prevCaller = used->callersTail;
    AppendLink(used->callers, used->callersTail, &pair->caller);
    if (used->callerCnt++ % LINK_CHUNK == 0 && used->callerCnt > 1)
        nameDb.callerPieces.push_back({used, &pair->caller});
    if (used->lastUser == user && used->lastUse)
        used->lastUse->last = false;
    used->lastUse = &pair->callee;
    used->lastUser = user;
    if (prevCaller && prevCaller->rec == user)
        prevCaller->last = false;
    if (reentered)
        used->callersMixed = true;
    if (user->file != used->file)
        used->crossFile = true;
    if (user != used) {
        if (used->otherCallers == 0) {
            used->soleCaller = user;
            used->otherCallers = 1;
        } else if (used->soleCaller != user) {
            used->otherCallers = 2;
        }
    }
}

// With --db every use is kept with its place, in file order.
static void NoteUseSite(SymRec *user, SymRec *used, const char *file, int line, bool ref)
{
    if (nameDb.keepUses)
        nameDb.uses.push_back({user, used, file, line, ref});
}

// traceTo: where -D tells the link (null: not told).
static void AddUse(SymRec *user, SymRec *used, bool ref, FILE *traceTo)
{
    LinkPair *pair = CHK_New<LinkPair>();
    pair->callee.ref = pair->caller.ref = ref;
    if (traceTo)
        fprintf(traceTo, TXT_CALLS, ENC_Out(user->name), ENC_Out(used->name));
    LinkCallee(user, used, &pair->callee);
    if (traceTo)
        fprintf(traceTo, TXT_CALLED_BY, ENC_Out(used->name), ENC_Out(user->name));
    LinkCaller(user, user->reentered, used, pair);
}

// A record met at top level becomes the user of what follows (none for
// the name of a #define that has no record, with --real).
static void TakeUser(SymRec *&current, SymRec *rec)
{
    current = rec;
    // Its new uses may repeat, apart, records its earlier uses named.
    if (current && current->callees)
        current->reentered = true;
}

// With --real a static of a source file is seen by that file alone (one
// of the files, where several define statics of the name).
static bool SeenHere(const char *file, const SymRec *rec)
{
    if (!rec->fileLocal || rec->file == file)
        return true;
    for (const DupNode *d = rec->dups; d; d = d->next)
        if (d->file == file)
            return true;
    return false;
}

// The record of the name handed on, or null (told with -D).
static SymRec *RecordOf(const Recognizer &rd, const Found &f)
{
    return TREE_Find({f.name, f.len}, f.hash, rd.opts.trace && rd.opts.progress ? rd.msgFp : nullptr);
}

template <class Use> static void ReferenceScanReal(Recognizer &rd, Use use, PtrFacts *sink);

// The scan of the reference pass over curFile.  It reads the records and
// the name tables only: use(rec, top) hands on, in file order, each
// record met at top level and each record used below a known user.  With
// --real the notes of calls through pointers go to sink (null: not kept).
template <class Use> static void ReferenceScan(Recognizer &rd, Use use, PtrFacts *sink)
{
    RecordPlace unused = PlaceOf(rd.opts, rd.msgFp, rd.curFile);
    DirectEvents direct(unused);
    EventsTold told(rd, direct);
    OpenedSource source(rd, false);
    rd.passFlg = 1;
    rd.varFlg = 1;
    rd.braceLvl = 0;
    if (rd.opts.real) {
        ReferenceScanReal(rd, use, sink);
        return;
    }
    SRC_Reset(rd);
    bool haveUser = false;
    while (Found f = SYM_Get(rd)) {
        if (f.Empty())
            continue;
        SymRec *rec = RecordOf(rd, f);
        if (!f.inBraces)
            haveUser = rec != nullptr;
        else if (!haveUser)
            continue;
        if (rec)
            use(rec, !f.inBraces, f.line, false);
    }
}

// The same by the C reading rules of --real: the user of a name is told
// by its role, not by the depth it is met at.  A #define's name is the
// user of its body's names; inside a function the function is the user
// again at its end.
template <class Use> static void ReferenceScanReal(Recognizer &rd, Use use, PtrFacts *sink)
{
    RealScope scope;
    rd.rs.scope = &scope;
    REAL_StartFile(rd);
    SRC_Reset(rd);
    SymRec *user = nullptr, *outside = nullptr;
    // The notes the scan made before the name it hands on are of the user
    // before that name's.
    std::vector<PtrFact> &facts = scope.ptr.out.facts;
    size_t told = 0;
    auto attach = [&] {
        for (; told < facts.size(); told++)
            facts[told].user = user;
    };
    while (Found f = SYM_Get(rd)) {
        SymRole role = f.role;
        SymRec *rec = nullptr;
        if (!f.Empty())
            rec = RecordOf(rd, f);
        attach();
        if (scope.ptr.pending && role == SymRole::REF && user && rec && SeenHere(rd.curFile, rec)
            && (rec->kind == SymKind::FUNCTION || rec->kind == SymKind::PROTOTYPE)) {
            facts.push_back(scope.ptr.stored);
            facts.back().user = user;
            facts.back().fn = rec;
            told++;
        }
        scope.ptr.pending = false;
        switch (role) {
        case SymRole::MACRO:
            outside = user;
            user = rec;
            use(rec, true, f.line, false);
            break;
        case SymRole::TOP:
            if (!f.Empty()) {
                user = rec;
                use(rec, true, f.line, false);
            }
            break;
        case SymRole::MACRO_END:
            // Inside a function its body goes on; at top level what
            // follows has a user of its own.  (A user taken again costs
            // its callees' lists a full marking before the reports.)
            user = f.inBraces ? outside : nullptr;
            if (user)
                use(user, true, f.line, false);
            break;
        case SymRole::CALL:
        case SymRole::REF:
            if (user && rec && SeenHere(rd.curFile, rec))
                use(rec, false, f.line, role == SymRole::REF);
            break;
        }
    }
    attach();
    if (sink)
        *sink = std::move(scope.ptr.out);
    rd.rs.scope = nullptr;
}

void ReferenceFile(Recognizer &rd, PtrFacts *sink)
{
    SymRec *current = nullptr;
    FILE *traceTo = rd.opts.trace ? rd.msgFp : nullptr;
    ReferenceScan(
        rd,
        [&](SymRec *rec, bool top, int line, bool ref) {
            if (top) {
                TakeUser(current, rec);
            } else {
                AddUse(current, rec, ref, traceTo);
                NoteUseSite(current, rec, rd.curFile, line, ref);
            }
        },
        sink);
}

namespace {
// What a worker's reference scan found in one file; for a use, the main
// thread adds its nodes and whether the user was reentered then.
struct FoundRec {
    SymRec *rec;
    LinkPair *pair;
    bool top;
    bool reentered;
    bool ref;   // only named (--real)
    int line;   // of the name, for the use sites of --db
};
}

// The files are read on worker threads and their findings linked here in
// file order, which gives the same lists as reading them one by one.  The
// -D traces are written as the scan goes, so with -D the files are read
// in turn.
static void ReferenceProgress(const Settings &settings, FILE *msgFp, const char *file)
{
    PROG_Step();
    if (settings.progFlg)
        fprintf(msgFp, TXT_REF_START, ENC_Out(file));
}

// On the main thread, in file order: the users' side of the links of one
// file's uses, each made with the pair of nodes that LinkCallers completes.
static void LinkCallees(std::vector<FoundRec> &v, const char *file)
{
    SymRec *current = nullptr;
    for (FoundRec &f : v) {
        if (f.top) {
            TakeUser(current, f.rec);
            continue;
        }
        f.pair = CHK_New<LinkPair>();
        f.pair->callee.ref = f.pair->caller.ref = f.ref;
        f.reentered = current->reentered;
        LinkCallee(current, f.rec, &f.pair->callee);
        NoteUseSite(current, f.rec, file, f.line, f.ref);
    }
}

// On the thread a file behind: the used records' side, and the file's
// uses let go.
static void LinkCallers(std::vector<FoundRec> &v)
{
    SymRec *current = nullptr;
    for (size_t j = 0; j < v.size(); j++) {
        // Asked for ahead: the records, then the nodes at the end of
        // their callers lists.
        if (j + 16 < v.size())
            __builtin_prefetch(v[j + 16].rec);
        if (j + 8 < v.size() && v[j + 8].rec && v[j + 8].rec->callersTail)
            __builtin_prefetch(v[j + 8].rec->callersTail);
        if (v[j].top)
            current = v[j].rec;
        else
            LinkCaller(current, v[j].reentered, v[j].rec, v[j].pair);
    }
    std::vector<FoundRec>().swap(v);
}

// With --real, once every file is read: the calls through pointers, each
// a pair of nodes of their own kind after the direct links, for a caller
// and callee that no direct call links.
static void LinkPointerCalls(std::vector<PtrFacts> &facts, const std::vector<FileNode *> &list)
{
    std::vector<const char *> names;
    for (const FileNode *f : list)
        names.push_back(f->name);
    PointerCalls &calls = nameDb.pointers;
    calls = PointerCalls{};
    PTR_Resolve(facts, names, nameDb.macros.get(), calls);
    std::vector<PtrFacts>().swap(facts);
    std::unordered_map<const SymRec *, std::unordered_set<const SymRec *>> linked;
    for (const PtrCall &c : calls.calls) {
        auto got = linked.emplace(c.caller, std::unordered_set<const SymRec *>());
        std::unordered_set<const SymRec *> &seen = got.first->second;
        if (got.second)
            for (const LinkNode *l = c.caller->callees; l; l = l->next)
                if (!l->ref)
                    seen.insert(l->rec);
        if (!seen.insert(c.callee).second)
            continue;
        // Its lists are marked again in full before the reports.
        if (c.caller->callees)
            c.caller->reentered = true;
        LinkPair *pair = CHK_New<LinkPair>();
        pair->callee.ptr = pair->caller.ptr = true;
        LinkCallee(c.caller, c.callee, &pair->callee);
        LinkCaller(c.caller, c.caller->reentered, c.callee, pair);
    }
}

void ReferenceFiles(Recognizer &rd, FileNode *files, const Settings &settings, FILE *msgFp)
{
    // The macros serve the passes only: the reports have the memory.
    struct MacrosFreed {
        ~MacrosFreed() { nameDb.macros.reset(); }
    } freed;
    ScanFile(rd, settings, msgFp, nullptr);
    PROG_Stage(TXT_PROGRESS_REF, FileCount(files));
    std::vector<FileNode *> list = FILE_Array(files);
    std::vector<PtrFacts> facts(settings.realFlg ? list.size() : 0);
    auto sinkFor = [&](size_t i) { return settings.realFlg ? &facts[i] : nullptr; };
    if (settings.dbgFlg || !JOB_Spread()) {
        int i = 0;
        for (FileNode *f = files; f; f = f->next, i++) {
            ScanFile(rd, settings, msgFp, f->name);
            ScanAsRegistered(rd, f);
            ReferenceProgress(settings, msgFp, f->name);
            JobEnd end = JOB_Guarded([&] { ReferenceFile(rd, sinkFor(static_cast<size_t>(i))); });
            if (LeavesOut(end, settings))
                throw FileLeftOut{i, f->name, std::move(*end)};
            if (end)
                throw *end;
        }
        if (settings.realFlg)
            LinkPointerCalls(facts, list);
        return;
    }
    std::vector<std::vector<FoundRec>> found(list.size());
    // The used records' side of the links (LinkCaller) is made on a thread
    // of its own, a file behind: the used records lie all over memory, and
    // their cache misses were the most of the pass's time here.
    JobFollower callers([&](int i) { LinkCallers(found[i]); });
    JOB_Run(static_cast<int>(list.size()),
            [&](int i) {
                Recognizer worker;
                ScanFile(worker, settings, msgFp, list[i]->name);
                ScanAsRegistered(worker, list[i]);
                std::vector<FoundRec> &out = found[i];
                ReferenceScan(
                    worker,
                    [&](SymRec *rec, bool top, int line, bool ref) { out.push_back({rec, nullptr, top, false, ref, line}); },
                    sinkFor(static_cast<size_t>(i)));
            },
            [&](int i, JobEnd &end) {
                ReferenceProgress(settings, msgFp, list[i]->name);
                if (LeavesOut(end, settings))
                    throw FileLeftOut{i, list[i]->name, std::move(*end)};
                if (end)
                    return;
                LinkCallees(found[i], list[i]->name);
                callers.Publish(i);
            });
    callers.Finish();
    if (settings.realFlg)
        LinkPointerCalls(facts, list);
}
