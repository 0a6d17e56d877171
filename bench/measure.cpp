// Times commands side by side.
//
//   measure [-n RUNS] [-C DIR] [-k] -- CMD ARG... [--tSECONDS CMD ARG...]...
//
// Runs the commands in turn, RUNS rounds (default 5), each with standard
// input from /dev/null and its output to /dev/null, in DIR when given.
// A command that follows "--tSECONDS" instead of "--" is killed when a run
// takes longer than SECONDS.  With -k, exit status 3 counts as success (nrxt
// --keep-going read all but the files it left out).
// Prints one line per command, in the order given:
//
//   MEDIAN_SECONDS MAX_RSS_KB STATUS MEDIAN_CPU_SECONDS
//
// MEDIAN_SECONDS is the median wall time of its runs; MAX_RSS_KB the
// largest peak resident set of a run (wait4's ru_maxrss); STATUS is "ok",
// "exit=N", "signal=N" or "timeout" (a run took too long and was killed);
// MEDIAN_CPU_SECONDS the median of the runs' user and system time. After a
// run that is not ok the command is not run again, and its line shows "-"
// for the times.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

volatile sig_atomic_t timedOut;
bool keepGoingOk;
volatile pid_t running;

void OnAlarm(int)
{
    timedOut = 1;
    if (running > 0)
        kill(-running, SIGKILL);
}

struct Command {
    std::vector<char *> argv;
    double limit = 0;
    std::vector<double> times, cpus;
    long maxRss = 0;
    std::string status = "ok";
};

double Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void RunOnce(Command &c, const char *dir)
{
    double limit = c.limit;
    timedOut = 0;
    double start = Now();
    pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        exit(1);
    }
    if (pid == 0) {
        setpgid(0, 0);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (dir && chdir(dir) != 0)
            _exit(126);
        execvp(c.argv[0], c.argv.data());
        _exit(127);
    }
    setpgid(pid, pid);
    running = pid;
    if (limit > 0) {
        itimerval it = {};
        it.it_value.tv_sec = static_cast<time_t>(limit);
        it.it_value.tv_usec = static_cast<suseconds_t>((limit - static_cast<double>(it.it_value.tv_sec)) * 1e6);
        setitimer(ITIMER_REAL, &it, nullptr);
    }
    int st = 0;
    rusage ru = {};
    while (wait4(pid, &st, 0, &ru) < 0 && errno == EINTR) {
    }
    double wall = Now() - start;
    if (limit > 0) {
        itimerval off = {};
        setitimer(ITIMER_REAL, &off, nullptr);
    }
    running = 0;
    c.maxRss = std::max(c.maxRss, ru.ru_maxrss);
    if (timedOut)
        c.status = "timeout";
    else if (WIFSIGNALED(st))
        c.status = "signal=" + std::to_string(WTERMSIG(st));
    else if (WEXITSTATUS(st) != 0 && !(keepGoingOk && WEXITSTATUS(st) == 3))
        c.status = "exit=" + std::to_string(WEXITSTATUS(st));
    else {
        c.times.push_back(wall);
        auto seconds = [](const timeval &tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6; };
        c.cpus.push_back(seconds(ru.ru_utime) + seconds(ru.ru_stime));
    }
}

double Median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    size_t n = t.size();
    return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
}

void Usage()
{
    fprintf(stderr, "usage: measure [-n RUNS] [-C DIR] [-k] -- CMD ARG... [--tSECONDS CMD ARG...]...\n");
    exit(2);
}

}   // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    const char *dir = nullptr;
    int i = 1;
    auto separator = [](const char *a) { return a[0] == '-' && a[1] == '-' && (a[2] == 0 || a[2] == 't'); };
    for (; i < argc && !separator(argv[i]); i++) {
        if (!strcmp(argv[i], "-n") && i + 1 < argc)
            runs = atoi(argv[++i]);
        else if (!strcmp(argv[i], "-C") && i + 1 < argc)
            dir = argv[++i];
        else if (!strcmp(argv[i], "-k"))
            keepGoingOk = true;
        else
            Usage();
    }
    std::vector<Command> cmds;
    for (; i < argc; i++) {
        if (separator(argv[i])) {
            cmds.emplace_back();
            cmds.back().limit = argv[i][2] ? atof(argv[i] + 3) : 0;
        } else
            cmds.back().argv.push_back(argv[i]);
    }
    if (runs < 1 || cmds.empty())
        Usage();
    for (Command &c : cmds) {
        if (c.argv.empty())
            Usage();
        c.argv.push_back(nullptr);
    }

    struct sigaction sa = {};
    sa.sa_handler = OnAlarm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);

    for (int round = 0; round < runs; round++)
        for (Command &c : cmds)
            if (c.status == "ok")
                RunOnce(c, dir);

    for (Command &c : cmds) {
        if (c.status != "ok" || c.times.empty()) {
            printf("- %ld %s -\n", c.maxRss, c.status.c_str());
            continue;
        }
        printf("%.4f %ld ok %.4f\n", Median(c.times), c.maxRss, Median(c.cpus));
    }
    return 0;
}
