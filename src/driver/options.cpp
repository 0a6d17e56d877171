#include "driver/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <clocale>
#include <langinfo.h>
#include <string>
#include <strings.h>

#include "base/fatal.h"
#include "base/arena.h"
#include "base/encoding.h"
#include "base/jobs.h"
#include "base/texts.h"
#include "driver/build_note.h"
#include "report/database.h"
#include "report/numbering.h"
#include "report/primitives.h"
#include "report/json.h"
#include "scan/source.h"

// The encodings the settings name, put to use at once: the messages that
// follow are written in them.
static void OPT_ApplyEncodings(const Settings &settings)
{
    ENC_Select(settings.inUtf8, settings.outUtf8);
    TXT_Select(settings.outUtf8, settings.lang);
    SRC_SetStops();
}

void OPT_Defaults(Settings &settings)
{
    settings = Settings();
    OPT_ApplyEncodings(settings);
    JOB_SetThreads(settings.jobs);
}

// The usage lines, one text: a run that shows them ends there, with status 0.
static std::string OPT_UsageText()
{
    std::string text;
    for (int i = 0; i < TXT_USAGE_CNT; i++)
        (text += TXT_USAGE[i]) += '\n';
    return text;
}

void OPT_Usage() { throw Fatal{0, OPT_UsageText()}; }

[[noreturn]] static void OPT_Error(const char *text)
{
    FATAL_Throw(1, Fatal::MESSAGES, TXT_BAD_OPTION, ENC_Out(text));
}

static void OPT_AddRoot(RunInput &input, const char *name)
{
    input.rootsNamed = true;
    if (input.rootCnt < ROOT_MAX)
        input.rootTbl[input.rootCnt++] = CHK_Strdup(name);
}

// Only a to z are folded: a byte of 0x80 and above stays as it is.
static int OPT_Letter(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// "auto" is a choice of the input only.
static bool OPT_Encoding(const char *value, int *utf8, bool input = false)
{
    if (input && strcasecmp(value, "auto") == 0)
        *utf8 = ENC_AUTO;
    else if (strcasecmp(value, "cp932") == 0)
        *utf8 = 0;
    else if (strcasecmp(value, "utf-8") == 0 || strcasecmp(value, "utf8") == 0)
        *utf8 = 1;
    else
        return false;
    return true;
}

// Whether the locale's character set is UTF-8: --help follows it when no
// option chose the output encoding.  The program itself keeps the C locale.
static bool OPT_LocaleIsUtf8()
{
    const char *was = setlocale(LC_CTYPE, nullptr);
    std::string saved = was ? was : "C";
    bool utf8 = false;
    if (setlocale(LC_CTYPE, "")) {
        const char *set = nl_langinfo(CODESET);
        utf8 = set && (strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "utf8") == 0);
    }
    setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}

// Every option, the configuration files looked for, and the extensions.
[[noreturn]] static void OPT_Help(const Settings &settings, const RunInput &input)
{
    bool utf8 = settings.outUtf8 || (!settings.outChosen && OPT_LocaleIsUtf8());
    TXT_Select(utf8, settings.lang);
    std::string text = OPT_UsageText();
    for (int i = 0; i < TXT_HELP_CNT; i++)
        (text += TXT_HELP[i]) += '\n';
    // The paths as the messages write them when the input and output
    // encodings agree: ENC_Out then only mends invalid UTF-8.
    bool mend = settings.inUtf8 == settings.outUtf8;
    for (const auto &file : input.configFiles) {
        const char *path = file.first.c_str();
        text += FATAL_Format(file.second ? TXT_CONFIG_READ : TXT_CONFIG_NONE, mend ? ENC_Out(path) : path);
    }
    TXT_Select(settings.outUtf8, settings.lang);
    throw Fatal{0, text, Fatal::STDOUT};
}

// The value after "name=", or null when the text is not that option.
static const char *OPT_Value(const char *text, const char *name)
{
    size_t n = strlen(name);
    return strncmp(text, name, n) == 0 && text[n] == '=' ? text + n + 1 : nullptr;
}

static const char *const valueOptions[] = {"input-encoding", "output-encoding", "lang", "max-depth", "jobs",
                                           "dot", "callers", "depth", "dot-cluster", "db", "html", "macro",
                                           "uses", "format", "path"};

// A number from lo to hi, all of the value.
static int OPT_Number(const char *v, long lo, long hi, const char *typed)
{
    char *end;
    long n = strtol(v, &end, 10);
    if (!*v || *end || n < lo || n > hi)
        OPT_Error(typed);
    return static_cast<int>(n);
}

static int OPT_Cluster(const char *v, const char *typed)
{
    static const char *const names[] = {"group", "file", "none"};   // by DotCluster
    for (int k = 0; k < 3; k++)
        if (strcmp(v, names[k]) == 0)
            return k;
    OPT_Error(typed);
}

bool OPT_TakesValue(const char *text)
{
    for (const char *name : valueOptions)
        if (strcmp(text, name) == 0)
            return true;
    return false;
}

static bool OPT_Lang(const char *value, int *lang)
{
    if (strcmp(value, "ja") == 0)
        *lang = LANG_JA;
    else if (strcmp(value, "en") == 0)
        *lang = LANG_EN;
    else
        return false;
    return true;
}

void OPT_SetOutput(Settings &settings, const char *arg)
{
    if (strncmp(arg, "--", 2) != 0)
        return;
    const char *text = arg + 2, *v;
    if (strcmp(text, "utf8") == 0)
        settings.outUtf8 = 1;
    else if ((v = OPT_Value(text, "output-encoding")) && OPT_Encoding(v, &settings.outUtf8))
        ;
    else if (!(v = OPT_Value(text, "lang")) || !OPT_Lang(v, &settings.lang))
        return;
    OPT_ApplyEncodings(settings);
}

// --macro=NAME(ARGS)=BODY or NAME=BODY, as the #define line's text after
// its keyword ("NAME(ARGS) BODY"); empty when it is not of that form.
static std::string OPT_MacroRule(const char *v)
{
    const char *p = v;
    if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || *p == '_'))
        return std::string();
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '_')
        p++;
    if (*p == '(') {
        const char *close = strchr(p, ')');
        if (!close)
            return std::string();
        p = close + 1;
    }
    if (*p != '=')
        return std::string();
    return std::string(v, static_cast<size_t>(p - v)) + " " + (p + 1);
}

// --real takes the options a real program needs, but not over those given
// before it: --real --utf8 and --utf8 --real read UTF-8 alike.
static void OPT_Real(Settings &settings)
{
    settings.realFlg = settings.lenientFlg = settings.keepGoingFlg = 1;
    if (!settings.depthChosen)
        settings.treeDepthMax = TREE_DEPTH_LIMIT;
    if (!settings.inChosen) {
        settings.inUtf8 = ENC_AUTO;
        OPT_ApplyEncodings(settings);
    }
}

// A long option; text is what follows its "--".  Unknown ones and bad
// values are option errors like those of the letters.
static void OPT_Long(Settings &settings, RunInput &input, const char *text, const char *typed)
{
    const char *v;
    if (strcmp(text, "help") == 0) {
        OPT_Help(settings, input);
    } else if (strcmp(text, "version") == 0) {
        throw Fatal{0, std::string(TXT_VERSION) + "\n" + DRV_BuildNote(), Fatal::STDOUT};
    } else if (strcmp(text, "lenient") == 0) {
        settings.lenientFlg = 1;
    } else if (strcmp(text, "keep-going") == 0) {
        settings.keepGoingFlg = 1;
    } else if (strcmp(text, "lsp") == 0) {
        settings.lspFlg = 1;
    } else if (strcmp(text, "lsp-index") == 0) {
        settings.lspIndexFlg = 1;
    } else if (strcmp(text, "real") == 0) {
        OPT_Real(settings);
    } else if (strcmp(text, "utf8") == 0) {
        settings.inUtf8 = settings.outUtf8 = 1;
        settings.outChosen = settings.inChosen = 1;
        OPT_ApplyEncodings(settings);
    } else if ((v = OPT_Value(text, "input-encoding"))) {
        if (!OPT_Encoding(v, &settings.inUtf8, true))
            OPT_Error(typed);
        settings.inChosen = 1;
        OPT_ApplyEncodings(settings);
    } else if ((v = OPT_Value(text, "output-encoding"))) {
        if (!OPT_Encoding(v, &settings.outUtf8))
            OPT_Error(typed);
        settings.outChosen = 1;
        OPT_ApplyEncodings(settings);
    } else if ((v = OPT_Value(text, "lang"))) {
        if (!OPT_Lang(v, &settings.lang))
            OPT_Error(typed);
        OPT_ApplyEncodings(settings);
    } else if ((v = OPT_Value(text, "max-depth"))) {
        settings.treeDepthMax = OPT_Number(v, 1, TREE_DEPTH_LIMIT, typed);
        settings.depthChosen = 1;
    } else if ((v = OPT_Value(text, "depth"))) {
        settings.depthCut = OPT_Number(v, 1, TREE_DEPTH_LIMIT, typed);
    } else if ((v = OPT_Value(text, "jobs"))) {
        settings.jobs = OPT_Number(v, 1, 256, typed);
        JOB_SetThreads(settings.jobs);
    } else if ((v = OPT_Value(text, "dot"))) {
        if (!*v)
            OPT_Error(typed);
        settings.dotPath = v;
    } else if ((v = OPT_Value(text, "db"))) {
        if (!*v)
            OPT_Error(typed);
        if (!DB_Available())   // said before the run, not after it, by this build's writer
            WriteDatabase(ReportInput(), TreeNumbers(), v, v);
        settings.dbPath = v;
    } else if ((v = OPT_Value(text, "html"))) {
        if (!*v)
            OPT_Error(typed);
        settings.htmlPath = v;
    } else if ((v = OPT_Value(text, "dot-cluster"))) {
        settings.dotCluster = OPT_Cluster(v, typed);
    } else if ((v = OPT_Value(text, "macro"))) {
        std::string rule = OPT_MacroRule(v);
        if (rule.empty())
            OPT_Error(typed);
        settings.macroRules.push_back(rule);
    } else if ((v = OPT_Value(text, "path"))) {
        const char *comma = strchr(v, ',');
        if (!comma || comma == v || !comma[1] || strchr(comma + 1, ','))
            OPT_Error(typed);
        input.pathFrom.assign(v, comma);
        input.pathTo = comma + 1;
    } else if ((v = OPT_Value(text, "callers"))) {
        if (!*v)
            OPT_Error(typed);
        input.callersNames.push_back(v);
    } else if ((v = OPT_Value(text, "format"))) {
        if (strcmp(v, "json") != 0 && strcmp(v, "text") != 0)
            OPT_Error(typed);
        settings.jsonFlg = strcmp(v, "json") == 0;
        if (settings.jsonFlg && !JSON_Available())   // said before the run, not after it
            FATAL_Throw(1, Fatal::MESSAGES, "%s", TXT_JSON_NONE);
    } else if ((v = OPT_Value(text, "uses"))) {
        if (!*v)
            OPT_Error(typed);
        input.usesNames.push_back(v);
    } else {
        OPT_Error(typed);
    }
}

void OPT_Set(Settings &settings, RunInput &input, const char *text)
{
    if (text[0] == '-') {
        OPT_Long(settings, input, text + 1, text);
        return;
    }
    const char *arg = text[0] ? text + 1 : text;
    switch (OPT_Letter(static_cast<unsigned char>(text[0]))) {
    case 'A':
        settings.localFlg = 1;
        if (arg[0] == '1')
            settings.localOnlyFlg = 1;
        break;
    case 'B':
        settings.varFlg = 0;
        break;
    case 'C':
        if (arg[0] == 0 || arg[0] == '0')
            settings.relMask = 0;
        else if (arg[0] >= '1' && arg[0] <= '3')
            settings.relMask = arg[0] - '0';
        break;
    case 'D':
        settings.dbgFlg = 1;
        break;
    case 'E':
        if (!arg[0])
            OPT_Error(text);
        settings.msgPath = arg;
        break;
    case 'F':
        settings.funcOnlyFlg = 1;
        break;
    case 'G':
        settings.splitFlg = 1;
        break;
    case 'K':
        settings.blankFlg = 0;
        break;
    case 'M':
        settings.allCallFlg = 1;
        break;
    case 'N':
        settings.nameOnlyFlg = 1;
        break;
    case 'O':
        if (!arg[0])
            OPT_Error(text);
        settings.outPath = arg;
        break;
    case 'R':
        settings.rootFlg = 1;
        if (arg[0])
            OPT_AddRoot(input, arg);
        break;
    case 'T':
        if (arg[0] == '1')
            settings.allCallFlg = 1;
        else if (arg[0] == '2')
            settings.funcOnlyFlg = 1;
        else if (arg[0] == '3')
            settings.nameOnlyFlg = 1;
        break;
    case 'V': {
        long n = strtol(arg, nullptr, 10);   // read as atol reads it
        if (n < 0 || n > 80)
            OPT_Error(text);
        settings.fileColW = static_cast<int>(n);
        break;
    }
    case 'Y':
        settings.progFlg = 0;
        break;
    case '?':
    case 0:
        OPT_Usage();
    default:
        OPT_Error(text);
    }
}
