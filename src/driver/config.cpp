#include "driver/config.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "base/path.h"
#include "driver/driver.h"
#include "driver/listfile.h"
#include "driver/options.h"

// The configuration file lies beside the program itself: the running
// executable, symbolic links followed, so that a link to the program
// called by any path finds it.  Where the system does not tell, argv[0]
// with its links resolved, or as it is.
std::string CFG_ProgramPath(const char *argv0)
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
static std::string CFG_UserConfigPath()
{
    const char *xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/nrxt/nrxt.cfg";
    const char *home = getenv("HOME");
    if (home && home[0])
        return std::string(home) + "/.config/nrxt/nrxt.cfg";
    return "";
}

static bool CFG_Exists(const std::string &path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// One configuration file, read as a list file.  Only the command line
// names where the reports and messages go.
static void CFG_ReadFile(Run &run, const std::string &path)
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
void CFG_Read(Run &run, const char *argv0, const char *programPath)
{
    std::string path = programPath ? programPath : CFG_ProgramPath(argv0);
    PATH_SetExt(path, "cfg");
    run.input.configFiles.push_back({path, true});
    CFG_ReadFile(run, path);
    std::string user = CFG_UserConfigPath();
    if (user.empty())
        return;
    bool there = CFG_Exists(user);
    run.input.configFiles.push_back({user, there});
    if (there)
        CFG_ReadFile(run, user);
}

// Before any text is written, the language and output encoding that the
// user's configuration and the arguments ask for are put to use, so that
// the usage text and a configuration file that cannot be read speak as
// they will.  The run's settings themselves come from the walk after.
void CFG_LookAhead(int argc, char **argv)
{
    Settings ahead;
    std::vector<std::string> words;
    std::string user = CFG_UserConfigPath();
    if (FILE *fp = CFG_Exists(user) ? fopen(user.c_str(), "r") : nullptr) {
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
