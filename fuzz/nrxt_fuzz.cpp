// Fuzz harness: one input becomes one whole run of nrxt, both passes and
// every report, in a fresh folder of its own.
//
// Input layout: the first line holds the arguments (split at blanks), then
// the text of a list file up to a line "@@@@", then the C source.  Every
// '/' of the arguments and of the list file becomes '_', and so does each
// '.' of ".." but the last, so that nothing outside the folder is read or
// written.  The harness always adds the arguments "@l" (the list file
// l.nrx) and "s.c" (the source).
//
// Built with AFL++ (afl-clang-fast++) for fuzzing, and as a plain program
// for replaying the kept inputs: nrxt_fuzz FILE.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/driver.h"

static std::string runDir;

static void RemoveRunDir()
{
    if (runDir.empty())
        return;
    if (DIR *d = opendir(runDir.c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                unlink((runDir + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(runDir.c_str());
}

static void WriteFile(const std::string &name, const std::string &text)
{
    FILE *fp = fopen((runDir + "/" + name).c_str(), "wb");
    if (!fp)
        abort();
    fwrite(text.data(), 1, text.size(), fp);
    fclose(fp);
}

static std::string ReadInput(const char *path)
{
    std::string s;
    FILE *fp = fopen(path, "rb");
    if (!fp)
        abort();
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        s.append(buf, n);
    fclose(fp);
    return s;
}

// ".." goes too: a folder named among the files is read whole, and the
// parent folder holds other runs' folders.
static std::string Confined(std::string s)
{
    for (size_t i = 0; i < s.size(); i++)
        if (s[i] == '/' || (s[i] == '.' && i + 1 < s.size() && s[i + 1] == '.'))
            s[i] = '_';
    return s;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: nrxt_fuzz INPUT\n");
        return 2;
    }
    std::string input = ReadInput(argv[1]);
    size_t eol = input.find('\n');
    std::string argLine = Confined(input.substr(0, eol));
    std::string rest = eol == std::string::npos ? "" : input.substr(eol + 1);
    std::string list, source = rest;
    size_t mark = rest.find("@@@@\n");
    if (mark != std::string::npos) {
        list = Confined(rest.substr(0, mark));
        source = rest.substr(mark + 5);
    }

    char tmpl[] = "/tmp/nrxt-fuzz-XXXXXX";
    if (!mkdtemp(tmpl))
        abort();
    runDir = tmpl;
    atexit(RemoveRunDir);
    WriteFile("nrxt.cfg", "");
    setenv("XDG_CONFIG_HOME", runDir.c_str(), 1);   // no user's configuration either
    WriteFile("l.nrx", list);
    WriteFile("s.c", source);
    if (chdir(runDir.c_str()) != 0)
        abort();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (!getenv("NRXT_FUZZ_STDERR"))   // keep sanitizer reports visible when asked
        dup2(null, 2);

    std::vector<std::string> args = {runDir + "/nrxt"};
    for (size_t p = 0; p < argLine.size();) {
        size_t q = argLine.find(' ', p);
        if (q == std::string::npos)
            q = argLine.size();
        if (q > p)
            args.push_back(argLine.substr(p, q - p));
        p = q + 1;
    }
    args.push_back("@l");
    args.push_back("s.c");
    std::vector<char *> av;
    for (std::string &a : args)
        av.push_back(&a[0]);
    av.push_back(nullptr);
    return DRV_Main(static_cast<int>(args.size()), av.data(), args[0].c_str());
}
