#include "base/output_set.h"

#include <atomic>
#include <system_error>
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
#include "base/report_file.h"
#include "base/texts.h"

// What a stopping signal removes, kept where its handler can read it
// without taking a lock: paths copied in before the files are made.
namespace {
constexpr int STOP_PATHS = 32;
char stopPaths[STOP_PATHS][PATH_MAX];
std::atomic<int> stopPathCnt{0};
char stopText[512];
size_t stopTextLen;
std::atomic<int> stopFd{1};
const int stopSignals[] = {SIGHUP, SIGINT, SIGTERM};
}

static void OUT_OnStop(int sig)
{
    int n = stopPathCnt.load();
    for (int i = 0; i < n; i++)
        unlink(stopPaths[i]);
    ssize_t ignored = write(stopFd.load(), stopText, stopTextLen);
    (void)ignored;
    _exit(128 + sig);
}

void OUT_CatchStops(const char *text, int fd)
{
    stopTextLen = strnlen(text, sizeof stopText - 1);
    memcpy(stopText, text, stopTextLen);
    stopFd.store(fd);
    for (int sig : stopSignals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;   // ignored it was, and stays (nohup)
        struct sigaction sa = {};
        sa.sa_handler = OUT_OnStop;
        sigemptyset(&sa.sa_mask);
        for (int other : stopSignals)
            sigaddset(&sa.sa_mask, other);
        sigaction(sig, &sa, nullptr);
    }
}

void OUT_StopMessagesTo(int fd) { stopFd.store(fd); }

// Registered before the file exists, so that no signal can leave it; a
// path too long to register is too long to be made at all.
static void OUT_RemoveOnStop(const std::string &path)
{
    int n = stopPathCnt.load();
    if (path.size() >= PATH_MAX || n >= STOP_PATHS)
        return;
    memcpy(stopPaths[n], path.c_str(), path.size() + 1);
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

static std::string OUT_TempName(const std::string &final) { return final + ".nrxt-tmp"; }

void OutputSet::Lock(const std::string &path, const std::vector<std::string> &finals)
{
    OUT_RemoveOnStop(path);
    for (;;) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // Where the lock cannot be made, no output of the set can: the
        // message names the first of them, as the user knows it.
        if (fd < 0)
            CHK_OpenFailed(finals.empty() ? path : finals.front(), errno);
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            close(fd);
            if (err == EWOULDBLOCK)
                FATAL_Throw(1, Fatal::MESSAGES, TXT_OUTPUT_BUSY, ENC_Out(path.c_str()));
            CHK_OpenFailed(path, err);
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
    for (const std::string &f : finals)
        unlink(OUT_TempName(f).c_str());
}

// A final name that is a device or a pipe (/dev/stdout, /dev/null) is
// written straight; one that is a symbolic link stays one: the file it
// names is replaced.
static bool OUT_WrittenStraight(const std::string &final, std::string &target)
{
    target = final;
    struct stat st;
    if (stat(final.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
        return true;
    char real[PATH_MAX];
    if (realpath(final.c_str(), real))
        target = real;
    return false;
}

FILE *OutputSet::Create(const std::string &final)
{
    std::string target;
    if (OUT_WrittenStraight(final, target)) {
        FILE *fp = CHK_Open(final);
        files.push_back({final, "", fp});
        return fp;
    }
    std::string temp = OUT_TempName(target);
    OUT_RemoveOnStop(temp);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        CHK_OpenFailed(final, errno);
    FILE *fp = CHK_Stream(fd);
    files.push_back({target, temp, fp});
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

// The folder and every folder below it, each before those in it; links
// are not followed.
static void OUT_NoteFolders(const std::string &path, std::vector<std::string> &folders)
{
    folders.push_back(path);
    DIR *d = opendir(path.c_str());
    if (!d)
        return;
    std::vector<std::string> below;
    while (struct dirent *e = readdir(d)) {
        struct stat st;
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0 &&
            fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            below.push_back(path + "/" + e->d_name);
    }
    closedir(d);
    for (const std::string &b : below)
        OUT_NoteFolders(b, folders);
}

// Every file of a folder, the folders in it left.
static void OUT_EmptyFolder(const std::string &path)
{
    DIR *d = opendir(path.c_str());
    if (!d)
        return;
    while (struct dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            unlinkat(dirfd(d), e->d_name, 0);   // a folder stays: EISDIR
    closedir(d);
}

// A folder and all in it, as a site is; links are removed, not followed.
// The folders are emptied on several threads: a site of tens of thousands
// of files takes seconds to remove one file after another.
static void OUT_RemoveTree(const std::string &path)
{
    std::vector<std::string> folders;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    OUT_NoteFolders(path, folders);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < folders.size();)
            OUT_EmptyFolder(folders[i]);
    };
    std::vector<std::thread> threads;
    for (size_t t = 1; t < 8 && t < folders.size(); t++) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error &) {
            break;
        }
    }
    work();
    for (std::thread &t : threads)
        t.join();
    for (size_t i = folders.size(); i-- > 0;)
        rmdir(folders[i].c_str());
}

static bool OUT_IsDir(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool OUT_MayTakeSite(const std::string &path, const char *marker)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!OUT_IsDir(path))
        return false;
    if (access((path + "/" + marker).c_str(), F_OK) == 0)
        return true;
    DIR *d = opendir(path.c_str());
    if (!d)
        return false;
    bool empty = true;
    while (struct dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            empty = false;
    closedir(d);
    return empty;
}

std::string OutputSet::ReserveDir(const std::string &final)
{
    // The folder a symbolic link names is replaced; the link stays.
    std::string target = final;
    char real[PATH_MAX];
    if (OUT_IsDir(final) && realpath(final.c_str(), real))
        target = real;
    std::string temp = OUT_TempName(target);
    if (OUT_IsDir(temp))
        OUT_RemoveTree(temp);   // a killed run's
    if (mkdir(temp.c_str(), 0777) != 0)
        CHK_OpenFailed(final, errno);
    Entry e{target, temp, nullptr};
    e.dir = true;
    files.push_back(e);
    return temp;
}

void OutputSet::MarkWhole(const std::string &final)
{
    // Named as Create and ReserveDir named it: resolved where it is there.
    std::string target = final;
    char real[PATH_MAX];
    if (realpath(final.c_str(), real))
        target = real;
    for (Entry &e : files)
        if ((e.dir || e.reserved) && (e.final == target || e.final == final))
            e.whole = true;
}

// The new folder takes the old one's place in one step where the system
// can swap the two; the old one, now under the temporary name, goes.
static int OUT_InstallDir(const std::string &temp, const std::string &final)
{
    if (!OUT_IsDir(final))
        return rename(temp.c_str(), final.c_str());
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, final.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return -1;
        std::string old = final + ".nrxt-old";
        OUT_RemoveTree(old);
        if (rename(final.c_str(), old.c_str()) != 0)
            return -1;
        if (rename(temp.c_str(), final.c_str()) != 0) {
            int err = errno;
            rename(old.c_str(), final.c_str());
            errno = err;
            return -1;
        }
        OUT_RemoveTree(old);
        return 0;
    }
    OUT_RemoveTree(temp);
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

static void OUT_LetGo(std::vector<std::pair<std::string, int>> &locks)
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
static void OUT_RemoveStaleJournals(const std::string &final)
{
    for (const char *tail : {"-journal", "-wal", "-shm"})
        unlink((final + tail).c_str());
}

void OutputSet::Install()
{
    StopsHeld held;
    for (Entry &e : files) {
        if (e.temp.empty() || e.fp)
            continue;
        if ((e.dir || e.reserved) && !e.whole) {
            if (e.dir)
                OUT_RemoveTree(e.temp);
            else
                unlink(e.temp.c_str());
            e.temp.clear();
            continue;
        }
        if (e.reserved)
            OUT_RemoveStaleJournals(e.final);
        if ((e.dir ? OUT_InstallDir(e.temp, e.final) : rename(e.temp.c_str(), e.final.c_str())) != 0) {
            int err = errno;
            std::string final = e.final;   // Discard lets the entries go
            Discard();
            FATAL_Throw(err, Fatal::MESSAGES, TXT_CANNOT_WRITE, ENC_Out(final.c_str()));
        }
        e.temp.clear();
    }
    files.clear();
    OUT_LetGo(locks);
}

void OutputSet::Discard()
{
    StopsHeld held;
    for (Entry &e : files) {
        if (e.fp)
            fclose(e.fp);
        if (e.dir && !e.temp.empty())
            OUT_RemoveTree(e.temp);
        else if (!e.temp.empty())
            unlink(e.temp.c_str());
    }
    files.clear();
    OUT_LetGo(locks);
}

void OutputSet::RemoveUnwritten(const std::vector<std::string> &finals)
{
    for (const std::string &f : finals) {
        bool written = false;
        std::string target;
        bool straight = OUT_WrittenStraight(f, target);
        for (const Entry &e : files)
            written |= e.final == target || e.final == f;
        if (!written && !straight)
            unlink(target.c_str());
    }
}
