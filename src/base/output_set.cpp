#include "base/output_set.h"

#include <atomic>
#include <functional>
#include <thread>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/jobs.h"
#include "base/path.h"
#include "base/report_file.h"
#include "base/texts.h"

// What a stopping signal removes, kept where its handler can read it
// without taking a lock: paths copied in before the files are made.
namespace {
constexpr int STOP_PATHS = 32;
char stopPaths[STOP_PATHS][PATH_MAX];
bool stopFolder[STOP_PATHS];
std::atomic<int> stopPathCnt{0};
char stopText[512];
size_t stopTextLen;
std::atomic<int> stopFd{1};
// The line that a stop erases first on standard error (the progress
// line), or none.
std::atomic<const char *> stopErases{nullptr};
const int stopSignals[] = {SIGHUP, SIGINT, SIGTERM};
// The mode a new file takes is the one open() would give it: the umask is
// read once, before any thread could make a file meanwhile.
mode_t runUmask = 022;
constexpr int TREE_DEPTH_MAX = 64;
}

// Calls the step for every entry of the folder open as fd but "." and
// "..", with its type (DT_UNKNOWN where the file system does not tell),
// from where the folder is read now; the step returns false to stop.  It
// makes no call that a signal handler may not make.
template <class Step> static void OUTSET_EachEntry(int fd, Step step)
{
    alignas(8) char buf[2048];
    for (;;) {
        ssize_t n = getdents64(fd, buf, sizeof buf);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const struct dirent64 *e = reinterpret_cast<const struct dirent64 *>(buf + at);
            at += e->d_reclen;
            const char *name = e->d_name;
            if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && !step(name, e->d_type))
                return;
        }
    }
}

static void OUTSET_EmptyAt(int fd, int depth);

// One entry of the folder open as fd removed, a folder with all in it; a
// link is removed, never followed, whatever was there when the folder was
// read.
static bool OUTSET_RemoveAt(int fd, const char *name, unsigned char type, int depth)
{
    if (type != DT_DIR && unlinkat(fd, name, 0) == 0)
        return true;
    if (depth >= TREE_DEPTH_MAX)
        return false;
    int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0)
        return (errno == ENOTDIR || errno == ELOOP) && unlinkat(fd, name, 0) == 0;
    OUTSET_EmptyAt(sub, depth + 1);
    close(sub);
    return unlinkat(fd, name, AT_REMOVEDIR) == 0;
}

// Everything in the folder open as fd.  Entries removed change what the
// folder reads as: it is read again from the start after each buffer that
// removed some, until a whole reading removes nothing.
static void OUTSET_EmptyAt(int fd, int depth)
{
    for (;;) {
        bool removed = false;
        lseek(fd, 0, SEEK_SET);
        OUTSET_EachEntry(fd, [&](const char *name, unsigned char type) {
            removed |= OUTSET_RemoveAt(fd, name, type, depth);
            return true;
        });
        if (!removed)
            return;
    }
}

// A folder and all in it, on this thread alone: a signal handler's way.
static void OUTSET_RemoveTreeHere(const char *path)
{
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    // The site's writers may still be adding files as it goes.
    for (int round = 0; round < 3; round++) {
        OUTSET_EmptyAt(fd, 0);
        if (rmdir(path) == 0)
            break;
    }
    close(fd);
}

static void OUTSET_OnStop(int sig)
{
    if (const char *erase = stopErases.load()) {
        ssize_t ignored = write(STDERR_FILENO, erase, strlen(erase));
        (void)ignored;
    }
    int n = stopPathCnt.load();
    for (int i = 0; i < n; i++) {
        if (stopFolder[i])
            OUTSET_RemoveTreeHere(stopPaths[i]);
        else
            unlink(stopPaths[i]);
    }
    ssize_t ignored = write(stopFd.load(), stopText, stopTextLen);
    (void)ignored;
    _exit(128 + sig);
}

void OUTSET_CatchStops(const char *text, int fd)
{
    runUmask = umask(0);
    umask(runUmask);
    stopTextLen = strnlen(text, sizeof stopText - 1);
    memcpy(stopText, text, stopTextLen);
    stopFd.store(fd);
    for (int sig : stopSignals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;   // ignored it was, and stays (nohup)
        struct sigaction sa = {};
        sa.sa_handler = OUTSET_OnStop;
        sigemptyset(&sa.sa_mask);
        for (int other : stopSignals)
            sigaddset(&sa.sa_mask, other);
        sigaction(sig, &sa, nullptr);
    }
}

void OUTSET_StopMessagesTo(int fd) { stopFd.store(fd); }

void OUTSET_StopErases(const char *line) { stopErases.store(line); }

// Registered with the stopping signals held back, before the handler
// could see the file missing; a path too long to register is too long to
// be made at all.
static void OUTSET_RemoveOnStop(const std::string &path, bool folder = false)
{
    int n = stopPathCnt.load();
    if (path.size() >= PATH_MAX || n >= STOP_PATHS)
        return;
    memcpy(stopPaths[n], path.c_str(), path.size() + 1);
    stopFolder[n] = folder;
    stopPathCnt.store(n + 1);
}

namespace {
// The stopping signals held back while a step must be done whole.
struct StopsHeld {
    sigset_t was;
    StopsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : stopSignals)
            sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &was);
    }
    ~StopsHeld() { pthread_sigmask(SIG_SETMASK, &was, nullptr); }
};
}

static const char TMP_MARK[] = ".nrxt-tmp.";
static const char OLD_MARK[] = ".nrxt-old.";
static const size_t UNIQUE_LEN = 6;   // the XXXXXX of mkstemp

// A folder and all in it, as a site is.  Every folder is opened from the
// one above it and links are removed, never followed, as rm -r does:
// whatever is swapped in meanwhile, nothing outside the tree goes.  The
// files are removed on several threads: a site of tens of thousands of
// files takes seconds to remove one after another.
static void OUTSET_RemoveTree(const std::string &path)
{
    struct Folder {
        int fd, parent;
        std::string name;
    };
    int root = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0)
        return;
    std::vector<Folder> folders{{root, -1, ""}};
    std::vector<std::pair<int, std::string>> entries;   // folder, name
    // Folders are held open for the threads up to a number, those beyond
    // removed at once.
    for (size_t i = 0; i < folders.size(); i++) {
        int fd = folders[i].fd;
        OUTSET_EachEntry(fd, [&](const char *name, unsigned char type) {
            int sub = -1;
            if (type == DT_DIR || type == DT_UNKNOWN)
                sub = folders.size() < 256 ? openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -2;
            if (sub >= 0)
                folders.push_back({sub, static_cast<int>(i), name});
            else if (sub == -2)
                OUTSET_RemoveAt(fd, name, type, 1);
            else
                entries.push_back({fd, name});
            return true;
        });
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < entries.size();)
            OUTSET_RemoveAt(entries[i].first, entries[i].second.c_str(), DT_UNKNOWN, 1);
    };
    std::vector<std::thread> threads;
    for (size_t t = 1; t < 8 && t * 64 < entries.size(); t++)
        if (!JOB_StartThread(threads, work))
            break;
    work();
    JOB_JoinAll(threads);
    for (size_t i = folders.size(); i-- > 1;) {
        OUTSET_EmptyAt(folders[i].fd, 1);   // what came in meanwhile
        close(folders[i].fd);
        unlinkat(folders[folders[i].parent].fd, folders[i].name.c_str(), AT_REMOVEDIR);
    }
    OUTSET_EmptyAt(root, 0);
    close(root);
    rmdir(path.c_str());
}

// The new file or folder takes the old one's mode, group and owner where
// the system lets it (the owner only for root), else the mode a new one
// would have, with the setgid bit that a folder's parent passed on.
static void OUTSET_TakeModeOf(int fd, const std::string &final, bool folder)
{
    struct stat st;
    if (stat(final.c_str(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))) {
        // A group the user is not in stays the one the file was made with.
        if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        }
        fchmod(fd, st.st_mode & 07777);
        return;
    }
    struct stat made;
    mode_t keep = fstat(fd, &made) == 0 ? made.st_mode & S_ISGID : 0;
    fchmod(fd, ((folder ? 0777 : 0666) & ~runUmask) | (folder ? keep : 0));
}

// Whether name, in the folder of a final named base, is a temporary file
// or a moved-aside folder of a run into base (mark TMP_MARK or OLD_MARK).
static bool OUTSET_IsLeftOf(const char *name, const std::string &base, const char *mark)
{
    size_t len = strlen(mark);
    return strncmp(name, base.c_str(), base.size()) == 0 && strncmp(name + base.size(), mark, len) == 0 &&
           strlen(name + base.size() + len) == UNIQUE_LEN;
}

// Whether path is an input, or a folder that holds one.
static bool OUTSET_Spared(const std::string &path, const std::vector<std::string> &spare)
{
    for (const std::string &s : spare)
        if (s == path || (s.size() > path.size() && s.compare(0, path.size(), path) == 0 && s[path.size()] == '/'))
            return true;
    return false;
}

// What killed runs into final left beside it, each the user's own: their
// temporary files and folders go; a folder moved aside where no new one
// took its place is put back.  Called under final's lock.
static void OUTSET_RemoveLeftovers(const std::string &final,
                                   const std::function<const std::vector<std::string> &()> &spare)
{
    size_t slash = final.rfind('/');
    if (slash == std::string::npos)
        return;
    std::string dir = slash ? final.substr(0, slash) : "/";
    std::string base = final.substr(slash + 1);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::vector<std::string> temps, olds;
    OUTSET_EachEntry(fd, [&](const char *name, unsigned char) {
        struct stat st;
        bool tmp = OUTSET_IsLeftOf(name, base, TMP_MARK), old = OUTSET_IsLeftOf(name, base, OLD_MARK);
        if ((tmp || old) && fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid == geteuid() &&
            !OUTSET_Spared(dir + "/" + name, spare()))
            (tmp ? temps : olds).push_back(name);
        return true;
    });
    close(fd);
    struct stat st;
    if (!olds.empty() && lstat(final.c_str(), &st) != 0 && errno == ENOENT)
        if (rename((dir + "/" + olds.back()).c_str(), final.c_str()) == 0)
            olds.pop_back();
    for (const std::vector<std::string> *list : {&temps, &olds})
        for (const std::string &name : *list) {
            std::string path = dir + "/" + name;
            if (unlink(path.c_str()) != 0 && (errno == EISDIR || errno == EPERM))
                OUTSET_RemoveTree(path);
        }
}

void OutputSet::Lock(const std::string &shown, const std::vector<std::string> &finals)
{
    std::string path = PATH_Resolved(shown);
    bool held = false;   // this run's own: a report set and a site of one name
    for (const auto &l : locks)
        held |= l.first == path;
    if (!held)
        Take(path, shown, finals);
    // The inputs are resolved only when a leftover is found: a list of
    // thousands of files would cost a realpath each on every run.
    auto spared = [this]() -> const std::vector<std::string> & {
        if (inputs) {
            spare = inputs();
            inputs = nullptr;
        }
        return spare;
    };
    for (const std::string &f : finals)
        OUTSET_RemoveLeftovers(PATH_Resolved(f), spared);
}

void OutputSet::Take(const std::string &path, const std::string &shown, const std::vector<std::string> &finals)
{
    {
        StopsHeld held;
        OUTSET_RemoveOnStop(path);
    }
    for (;;) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // Where the lock cannot be made, no output of the set can: the
        // message names the first of them, as the user knows it.
        if (fd < 0)
            CHK_OpenFailed(finals.empty() ? shown : finals.front(), errno);
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            close(fd);
            if (err == EWOULDBLOCK)
                FATAL_Throw(1, Fatal::MESSAGES, TXT_OUTPUT_BUSY, ENC_Out(shown.c_str()));
            CHK_OpenFailed(shown, err);
        }
        // The run before may have removed the file as this one opened it:
        // the lock counts only on the file that the name stands for now.
        struct stat held, named;
        if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            locks.push_back({path, fd});
            break;
        }
        close(fd);
    }
}

// A final name that is a device or a pipe (/dev/null, /dev/stdout) is
// written straight; one that is a symbolic link stays one: the file it
// names is replaced.
static bool OUTSET_WrittenStraight(const std::string &final, std::string &target)
{
    target = PATH_Resolved(final);
    struct stat st;
    return stat(final.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// A name for a new file or folder beside final that no file has, the file
// or folder made under it (mkstemp, mkdtemp): -1 where it cannot be.  It
// is registered for the stopping signals before they can find it there.
static int OUTSET_MakeTemp(const std::string &final, bool folder, std::string &temp)
{
    std::string name = final + TMP_MARK + std::string(UNIQUE_LEN, 'X');
    StopsHeld held;
    int fd;
    if (folder)
        fd = mkdtemp(&name[0]) ? open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    else
        fd = mkostemp(&name[0], O_CLOEXEC);
    if (fd < 0)
        return -1;
    OUTSET_RemoveOnStop(name, folder);
    temp = name;
    return fd;
}

FILE *OutputSet::Create(const std::string &final)
{
    std::string target;
    if (OUTSET_WrittenStraight(final, target)) {
        FILE *fp = CHK_Open(final);
        files.push_back({target, "", final, fp});
        return fp;
    }
    std::string temp;
    int fd = OUTSET_MakeTemp(target, false, temp);
    if (fd < 0)
        CHK_OpenFailed(final, errno);
    OUTSET_TakeModeOf(fd, target, false);
    FILE *fp = CHK_Stream(fd);
    files.push_back({target, temp, final, fp});
    return fp;
}

void OutputSet::Close(FILE *fp, const std::string &final)
{
    for (Entry &e : files)
        if (e.fp == fp)
            e.fp = nullptr;
    try {
        CHK_Written(fp, final.c_str());
    } catch (const Fatal &) {
        fclose(fp);
        throw;
    }
    if (fclose(fp) != 0)
        FATAL_Throw(errno ? errno : 1, Fatal::MESSAGES, TXT_CANNOT_WRITE, ENC_Out(final.c_str()));
}

std::string OutputSet::Reserve(const std::string &final)
{
    FILE *fp = Create(final);
    std::string path = files.back().temp.empty() ? files.back().final : files.back().temp;
    files.back().reserved = true;
    Close(fp, final);
    return path;
}

std::string OutputSet::Scratch(const std::string &final)
{
    std::string target = PATH_Resolved(final), temp;
    int fd = OUTSET_MakeTemp(target, false, temp);
    if (fd < 0)
        CHK_OpenFailed(final, errno);
    close(fd);
    Entry e{target, temp, final, nullptr};
    e.scratch = true;
    files.push_back(e);
    return temp;
}

static bool OUTSET_IsDir(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool OUTSET_MayTakeSite(const std::string &path, const char *marker)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    struct stat mark;
    if (lstat((path + "/" + marker).c_str(), &mark) == 0)
        return S_ISREG(mark.st_mode) && mark.st_uid == geteuid();
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool empty = true;
    OUTSET_EachEntry(fd, [&](const char *, unsigned char) { return empty = false; });
    close(fd);
    return empty;
}

bool OUTSET_IsMountPoint(const std::string &path)
{
#ifndef STATX_MNT_ID
    const unsigned STATX_MNT_ID = 0;
#endif
    struct statx self, parent;
    std::string resolved = PATH_Resolved(path);
    if (statx(AT_FDCWD, resolved.c_str(), 0, STATX_MNT_ID, &self) != 0 || !S_ISDIR(self.stx_mode))
        return false;
    if (resolved == "/")
        return true;
    size_t slash = resolved.rfind('/');
    std::string up = slash ? resolved.substr(0, slash) : "/";
    if (statx(AT_FDCWD, up.c_str(), 0, STATX_MNT_ID, &parent) != 0)
        return false;
#ifdef STATX_MNT_ID
    if ((self.stx_mask & parent.stx_mask & STATX_MNT_ID) != 0)
        return self.stx_mnt_id != parent.stx_mnt_id;
#endif
    return self.stx_dev_major != parent.stx_dev_major || self.stx_dev_minor != parent.stx_dev_minor;
}

std::string OutputSet::ReserveDir(const std::string &final)
{
    // The folder a symbolic link names is replaced; the link stays.
    std::string target = PATH_Resolved(final), temp;
    // It stays the user's alone (mkdtemp's 0700) while it is written: no
    // one else can swap a link in under the writer.  It takes the old
    // folder's mode as it is installed.
    int fd = OUTSET_MakeTemp(target, true, temp);
    if (fd < 0)
        CHK_OpenFailed(final, errno);
    close(fd);
    Entry e{target, temp, final, nullptr};
    e.dir = true;
    files.push_back(e);
    return temp;
}

void OutputSet::MarkWhole(const std::string &final)
{
    std::string target = PATH_Resolved(final);
    for (Entry &e : files)
        if ((e.dir || e.reserved) && e.final == target)
            e.whole = true;
}

namespace {
// For the tests of what a kill during the install leaves, NRXT_TEST_INSTALL
// holds "kill=N" (SIGKILL before the Nth rename) and "no-exchange" (as on
// a file system that cannot swap two folders).
struct InstallFaults {
    int killAt = 0, renames = 0;
    bool noExchange = false;
    InstallFaults()
    {
        const char *v = getenv("NRXT_TEST_INSTALL");
        if (!v)
            return;
        noExchange = strstr(v, "no-exchange") != nullptr;
        if (const char *k = strstr(v, "kill="))
            killAt = atoi(k + 5);
    }
    void BeforeRename()
    {
        if (++renames == killAt)
            raise(SIGKILL);
    }
};
}

// The new folder takes the old one's place in one step where the system
// can swap the two; the old one, now under the temporary name or moved
// aside, is noted to go once everything is installed.
static int OUTSET_InstallDir(const std::string &temp, const std::string &final, InstallFaults &faults,
                          std::vector<std::string> &old)
{
    int fd = open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        OUTSET_TakeModeOf(fd, final, true);
        close(fd);
    }
    faults.BeforeRename();
    if (!OUTSET_IsDir(final))
        return rename(temp.c_str(), final.c_str());
    if (faults.noExchange || renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, final.c_str(), RENAME_EXCHANGE) != 0) {
        if (!faults.noExchange && errno != EINVAL && errno != ENOSYS)
            return -1;
        // Moved aside under a name of its own: a kill before the new one
        // takes its place leaves it for the next run to put back.
        std::string aside = final + OLD_MARK + std::string(UNIQUE_LEN, 'X');
        if (!mkdtemp(&aside[0]) || rename(final.c_str(), aside.c_str()) != 0)
            return -1;
        faults.BeforeRename();
        if (rename(temp.c_str(), final.c_str()) != 0) {
            int err = errno;
            rename(aside.c_str(), final.c_str());
            errno = err;
            return -1;
        }
        old.push_back(aside);
        return 0;
    }
    old.push_back(temp);
    return 0;
}

void OutputSet::CloseAsTheyStand()
{
    for (Entry &e : files)
        if (e.fp) {
            fclose(e.fp);
            e.fp = nullptr;
        }
}

static void OUTSET_LetGo(std::vector<std::pair<std::string, int>> &locks)
{
    for (auto &l : locks) {
        unlink(l.first.c_str());
        close(l.second);
    }
    locks.clear();
    stopPathCnt.store(0);
}

// The journals a crash left beside the old database belong to the file
// the new one replaces: SQLite would roll them into the new one at its
// first open.
static void OUTSET_RemoveStaleJournals(const std::string &final)
{
    for (const char *tail : {"-journal", "-wal", "-shm"})
        unlink((final + tail).c_str());
}

// What is not whole is dropped: the old file stays.
static void OUTSET_Drop(OutputSet::Entry &e)
{
    if (e.dir)
        OUTSET_RemoveTree(e.temp);
    else
        unlink(e.temp.c_str());
    e.temp.clear();
}

void OutputSet::Install()
{
    StopsHeld held;
    InstallFaults faults;
    std::vector<std::string> old;
    for (Entry &e : files) {
        if (e.temp.empty() || e.fp)
            continue;
        if (e.scratch || ((e.dir || e.reserved) && !e.whole)) {
            OUTSET_Drop(e);
            continue;
        }
        if (e.reserved)
            OUTSET_RemoveStaleJournals(e.final);
        int done;
        if (e.dir) {
            done = OUTSET_InstallDir(e.temp, e.final, faults, old);
        } else {
            faults.BeforeRename();
            done = rename(e.temp.c_str(), e.final.c_str());
        }
        if (done != 0) {
            int err = errno;
            std::string shown = e.shown;   // Discard lets the entries go
            Discard();
            for (const std::string &o : old)
                OUTSET_RemoveTree(o);
            FATAL_Throw(err, Fatal::MESSAGES, TXT_CANNOT_WRITE, ENC_Out(shown.c_str()));
        }
        e.temp.clear();
    }
    files.clear();
    // Everything is in place before the old folders go: they take the
    // most of the time.
    for (const std::string &o : old)
        OUTSET_RemoveTree(o);
    OUTSET_LetGo(locks);
}

void OutputSet::Discard()
{
    StopsHeld held;
    for (Entry &e : files) {
        if (e.fp)
            fclose(e.fp);
        if (!e.temp.empty())
            OUTSET_Drop(e);
    }
    files.clear();
    OUTSET_LetGo(locks);
}

void OutputSet::RemoveUnwritten(const std::vector<std::string> &finals)
{
    for (const std::string &f : finals) {
        bool written = false;
        std::string target;
        bool straight = OUTSET_WrittenStraight(f, target);
        for (const Entry &e : files)
            written |= e.final == target;
        if (!written && !straight)
            unlink(target.c_str());
    }
}
