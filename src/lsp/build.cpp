#include "lsp/build.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "base/encoding.h"

namespace lsp {

static std::atomic<pid_t> running{0};
static std::atomic<bool> stopped{false};

// For the tests: while the file that NRXT_TEST_HOLD_INDEX names is there,
// a run waits to start, so that a test asks its questions while a new
// index is being made, however quick the run would be.  False when the
// server ends meanwhile.
static bool AwaitRelease()
{
    const char *hold = getenv("NRXT_TEST_HOLD_INDEX");
    while (hold && *hold && access(hold, F_OK) == 0 && !stopped.load())
        usleep(10000);
    return !stopped.load();
}

// The list file of the sources: a line each.  A path that a list file
// cannot hold (a blank in it, or longer than its lines) goes on the
// command line instead.
static bool WriteList(const std::string &path, const std::vector<std::string> &sources, std::vector<std::string> &args)
{
    FILE *fp = fopen(path.c_str(), "w");
    if (!fp)
        return false;
    fputs("@file\n", fp);
    for (const std::string &s : sources) {
        if (s.size() > 200 || s.find_first_of(" \t\r\n") != std::string::npos)
            args.push_back(s);
        else
            fprintf(fp, "%s\n", s.c_str());
    }
    return fclose(fp) == 0;
}

// The run's arguments: no depth limit and --keep-going first (the server
// wants the index, not the call tree, and neither a deep tree nor one file
// it cannot read may leave the editor without one), --lsp-index (no
// reports, the database in parts with the server's indexes), the server's
// own options, the configuration, the sources, and the outputs.
static std::vector<std::string> RunArgs(const BuildPlan &plan, const std::string &stem, int &files)
{
    std::vector<std::string> args = {plan.program, "--max-depth=100000", "--keep-going", "--lsp-index"};
    args.insert(args.end(), plan.options.begin(), plan.options.end());
    std::string config = plan.workspace.Config();
    if (!config.empty())
        args.push_back("@" + config);
    files = -1;
    if (config.empty() || !ListNamesFiles(config, plan.valueOption)) {
        std::vector<std::string> sources = plan.workspace.Sources(), odd;
        files = static_cast<int>(sources.size());
        if (WriteList(stem + ".nrx", sources, odd))
            args.push_back("@" + stem + ".nrx");
        args.insert(args.end(), odd.begin(), odd.end());
    }
    args.push_back("-y");
    args.push_back("-e" + stem + ".log");
    args.push_back("--db=" + stem + ".db");
    return args;
}

// The last messages of a run, in UTF-8 (a run may write code page 932):
// why it ended comes last, after a message for each name defined again,
// of which a kernel has millions.  Taken from the start of a line.
static std::string Messages(const std::string &path)
{
    std::string bytes;
    if (FILE *fp = fopen(path.c_str(), "rb")) {
        char buf[4096];
        bool cut = fseek(fp, -static_cast<long>(sizeof buf), SEEK_END) == 0;
        if (!cut)
            rewind(fp);
        size_t n = fread(buf, 1, sizeof buf, fp);
        bytes.assign(buf, n);
        fclose(fp);
        size_t line = bytes.find('\n');
        if (cut && line != std::string::npos)
            bytes.erase(0, line + 1);
    }
    Utf8Check check;
    check.Feed(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    std::string out;
    ENC_AppendUtf8(out, bytes.data(), bytes.size(), !check.bad);
    while (!out.empty() && (out[0] == '\n' || out[0] == ' '))
        out.erase(0, 1);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

static int Run(const std::vector<std::string> &args, const std::string &folder, const std::string &log)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_t pid = fork();
    if (pid == 0) {
#ifdef __linux__
        prctl(PR_SET_PDEATHSIG, SIGTERM);   // the server gone, the run is of no use
#endif
        // Only what is safe between fork and exec in a process of threads;
        // the server holds back the stopping signals, the run must not.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err >= 0 ? err : null, 2);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(null);
    if (err >= 0)
        close(err);
    if (pid < 0)
        return 127;
    running.store(pid);
    if (stopped.load())   // the server ended as the run started
        kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    running.store(0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Built BuildIndex(const BuildPlan &plan, int serial)
{
    auto start = std::chrono::steady_clock::now();
    std::string stem = plan.tempDir + "/index-" + std::to_string(serial);
    Built b;
    std::vector<std::string> args = RunArgs(plan, stem, b.files);
    std::string folder = plan.workspace.folders.empty() ? "/" : plan.workspace.folders[0];
    b.status = AwaitRelease() ? Run(args, folder, stem + ".log") : 128 + SIGTERM;
    // Status 3: some files were left out, the index of the rest is whole.
    if (b.status == 0 || b.status == 3) {
        b.index = Index::Open(stem + ".db", folder, b.failure);
        if (b.index && b.files < 0)
            b.files = static_cast<int>(b.index->FileCount());
    } else {
        b.failure = Messages(stem + ".log");
        Index::Remove(stem + ".db");
    }
    unlink((stem + ".nrx").c_str());
    unlink((stem + ".log").c_str());
    b.ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    return b;
}

void StopBuild()
{
    stopped.store(true);
    if (pid_t pid = running.load())
        kill(pid, SIGTERM);
}

} // namespace lsp
