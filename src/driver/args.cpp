/*
 * Turns the arguments into a run's settings, input files and roots. ARG_Walk takes them left to
 * right and hands each to the option, list file or folder code by its first characters.
 * ARG_CheckWork belongs after the walk, since it judges what was gathered, and ends by having
 * ARG_ReadRoots rebuild input.roots from rootTbl.
 */
#include "driver/args.h"

#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/fatal.h"
#include "base/path.h"
#include "base/texts.h"
#include "driver/driver.h"
#include "driver/folder.h"
#include "driver/listfile.h"
#include "driver/options.h"
#include "report/asked.h"
#include "scan/scan_state.h"

static void ARG_ReadList(Run &run, const char *rest)
{
    run.listPath = rest;
    // A bare '+' or '@' leaves the path empty, and then no extension is added.
    if (!run.listPath.empty())
        PATH_AddExt(run.listPath, "nrx");
    int lsp = run.settings.lspFlg;
    LIST_Read(run, run.listPath);
    // The server's runs read its list files: only a command line serves.
    run.settings.lspFlg = lsp;
}

// A long option written "--name value" becomes "--name=value"; i moves
// past the value.
static std::string ARG_LongOption(int argc, char **argv, int &i)
{
    std::string arg = argv[i];
    // A value option that comes last has nothing to take and goes on without '='.
    if (arg.compare(0, 2, "--") == 0 && OPT_TakesValue(arg.c_str() + 2) && i + 1 < argc)
        arg += std::string("=") + argv[++i];
    return arg;
}

void ARG_Walk(Run &run, int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        char *arg = argv[i];
        if (arg[0] == '-' && arg[1] == '-') {
            std::string option = ARG_LongOption(argc, argv, i);
            // Only one dash is dropped: OPT_Set gets "-name=value" here, but "x" for a short "-x".
            OPT_Set(run.settings, run.input, option.c_str() + 1);
        } else if (arg[0] == '+' || arg[0] == '@')
            ARG_ReadList(run, arg + 1);
        else if (arg[0] == '-')
            OPT_Set(run.settings, run.input, arg + 1);
        else
            FOLDER_AddInput(run.input, arg);
    }
}

void ARG_ReadRoots(RunInput &input)
{
    input.roots.clear();
    for (int i = 0; i < input.rootCnt; i++) {
        const char *entry = input.rootTbl[i];
        Root root;
        root.name = entry[0] == '+' ? entry + 1 : entry;
        const char *bare = ASK_NameOf(root.name.c_str());
        root.bare.assign(bare, strnlen(bare, TOK_MAX));
        root.plus = entry[0] == '+';
        // A '+' entry joins the group of the root before it: "a", "+b", "c" get groups 1, 1, 2. On
        // the first entry there is nothing to join, so it opens group 1.
        root.continues = root.plus && i > 0;
        root.group = input.roots.empty() ? 1 : input.roots.back().group + !root.continues;
        input.roots.push_back(root);
    }
}

void ARG_CheckWork(RunInput &input)
{
    if (!input.fileList)
        FATAL_Throw(1, Fatal::MESSAGES, "%s", TXT_NO_INPUT);
    if (input.rootCnt == 0)
        input.rootTbl[input.rootCnt++] = CHK_Strdup("main");
    else if (input.rootCnt >= ROOT_MAX)
        FATAL_Throw(1, Fatal::MESSAGES, "%s", TXT_TOO_MANY_ROOTS);
    ARG_ReadRoots(input);
}
