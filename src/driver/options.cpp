#include "driver/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/check.h"
#include "driver/driver.h"
#include "driver/texts.h"

int dbgFlg, progFlg, blankFlg, varFlg, localFlg, localOnlyFlg, rootFlg;
int allCallFlg, funcOnlyFlg, nameOnlyFlg, relMask, splitFlg, fileColW;
std::string outPath, msgPath;

void OPT_Defaults()
{
    fileColW = 12;
    progFlg = varFlg = blankFlg = 1;
    dbgFlg = localFlg = localOnlyFlg = rootFlg = 0;
    allCallFlg = funcOnlyFlg = nameOnlyFlg = relMask = splitFlg = 0;
    outPath.clear();
    msgPath.clear();
}

void OPT_Usage()
{
    for (int i = 0; i < TXT_USAGE_CNT; i++)
        fprintf(msgFp, "%s\n", TXT_USAGE[i]);
    exit(0);
}

[[noreturn]] static void OPT_Error(const char *text)
{
    fprintf(msgFp, TXT_BAD_OPTION, text);
    exit(1);
}

static void OPT_AddRoot(const char *name)
{
    if (rootCnt < ROOT_MAX)
        rootTbl[rootCnt++] = CHK_Strdup(name);
}

// Only a to z are folded: a byte of 0x80 and above stays as it is.
static int OPT_Letter(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

void OPT_Set(const char *text)
{
    const char *arg = text[0] ? text + 1 : text;
    switch (OPT_Letter(static_cast<unsigned char>(text[0]))) {
    case 'A':
        localFlg = 1;
        if (arg[0] == '1')
            localOnlyFlg = 1;
        break;
    case 'B':
        varFlg = 0;
        break;
    case 'C':
        if (arg[0] == 0 || arg[0] == '0')
            relMask = 0;
        else if (arg[0] >= '1' && arg[0] <= '3')
            relMask = arg[0] - '0';
        break;
    case 'D':
        dbgFlg = 1;
        break;
    case 'E':
        if (!arg[0])
            OPT_Error(text);
        msgPath = arg;
        break;
    case 'F':
        funcOnlyFlg = 1;
        break;
    case 'G':
        splitFlg = 1;
        break;
    case 'K':
        blankFlg = 0;
        break;
    case 'M':
        allCallFlg = 1;
        break;
    case 'N':
        nameOnlyFlg = 1;
        break;
    case 'O':
        if (!arg[0])
            OPT_Error(text);
        outPath = arg;
        break;
    case 'R':
        rootFlg = 1;
        if (arg[0])
            OPT_AddRoot(arg);
        break;
    case 'T':
        if (arg[0] == '1')
            allCallFlg = 1;
        else if (arg[0] == '2')
            funcOnlyFlg = 1;
        else if (arg[0] == '3')
            nameOnlyFlg = 1;
        break;
    case 'V': {
        long n = strtol(arg, nullptr, 10);   // read as atol reads it
        if (n < 0 || n > 80)
            OPT_Error(text);
        fileColW = static_cast<int>(n);
        break;
    }
    case 'Y':
        progFlg = 0;
        break;
    case '?':
    case 0:
        OPT_Usage();
    default:
        OPT_Error(text);
    }
}
