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
    // Everything set before is lost here, so no option may be applied ahead of this call. The
    // encodings and the thread count are then set again to match the fresh values.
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
    // Both cases of a letter thus reach the same case label: 'r' - 'a' + 'A' is 'R'. The plain
    // range test does not depend on the locale.
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// "auto" is a choice of the input only.
static bool OPT_Encoding(const char *value, int *utf8, bool input = false)
{
    // Names are compared without regard to case. An unknown name returns false and leaves *utf8 as
    // it was, so the caller can report it or ignore it.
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
    // A null locale only asks for the current one. The answer is copied because the next setlocale
    // may overwrite the string it points to.
    const char *was = setlocale(LC_CTYPE, nullptr);
    std::string saved = was ? was : "C";
    bool utf8 = false;
    // The empty name takes the locale from the environment. If that fails the locale is unchanged
    // and the answer stays false.
    if (setlocale(LC_CTYPE, "")) {
        // nl_langinfo answers for the locale in force, so it must be asked before the old one is
        // put back.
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
    // With the name "dot", "dot=a" gives "a", "dot=" gives an empty string, and "dot" alone gives
    // null. "dot-cluster=file" gives null too, as its fourth character is '-', so OPT_Long may
    // test the names in any order.
    return strncmp(text, name, n) == 0 && text[n] == '=' ? text + n + 1 : nullptr;
}

// A number from lo to hi, all of the value.
static int OPT_Number(const char *v, long lo, long hi, const char *typed)
{
    char *end;
    long n = strtol(v, &end, 10);
    // For the range 1 to 256, "8" passes, while "", "8x", "0" and "257" are errors. A number too
    // big for long comes back from strtol as its limit and fails the range test, unless hi is that
    // limit itself.
    if (!*v || *end || n < lo || n > hi)
        OPT_Error(typed);
    return static_cast<int>(n);
}

static int OPT_Cluster(const char *v, const char *typed)
{
    static const char *const names[] = {"group", "file", "none"};   // by DotCluster
    // The position is the result, so "file" gives 1. The order of the names must follow
    // DotCluster, and the bound their number.
    for (int k = 0; k < 3; k++)
        if (strcmp(v, names[k]) == 0)
            return k;
    OPT_Error(typed);
}

static bool OPT_Lang(const char *value, int *lang)
{
    // Unlike the encoding names, these must be in lower case. On false *lang is untouched.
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
    // Here the argument still has both dashes. Other options and bad values are passed over in
    // silence; OPT_Long is what reports them.
    if (strncmp(arg, "--", 2) != 0)
        return;
    const char *text = arg + 2, *v;
    // Only the output side is set, and outChosen is left alone; OPT_Long does both the input and
    // outChosen for --utf8.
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

namespace {
// A long option without a value, and what it does.
struct FlagOption {
    const char *name;
    void (*set)(Settings &settings, RunInput &input);
};

// A long option written "--name=value", and what it does with the value;
// typed is the option as given, for the message of a bad value.
struct ValueOption {
    const char *name;
    void (*set)(Settings &settings, RunInput &input, const char *v, const char *typed);
};

// A value that must not be empty.
const char *OPT_Given(const char *v, const char *typed)
{
    if (!*v)
        OPT_Error(typed);
    return v;
}

const FlagOption flagOptions[] = {
    {"help", [](Settings &s, RunInput &in) { OPT_Help(s, in); }},
    {"version",
     [](Settings &, RunInput &) { throw Fatal{0, std::string(TXT_VERSION) + "\n" + BUILD_Note(), Fatal::STDOUT}; }},
    {"lenient", [](Settings &s, RunInput &) { s.lenientFlg = 1; }},
    {"keep-going", [](Settings &s, RunInput &) { s.keepGoingFlg = 1; }},
    {"lsp", [](Settings &s, RunInput &) { s.lspFlg = 1; }},
    {"lsp-index", [](Settings &s, RunInput &) { s.lspIndexFlg = 1; }},
    {"real", [](Settings &s, RunInput &) { OPT_Real(s); }},
    {"utf8",
     [](Settings &s, RunInput &) {
         s.inUtf8 = s.outUtf8 = 1;
         s.outChosen = s.inChosen = 1;
         OPT_ApplyEncodings(s);
     }},
};

const ValueOption valueOptions[] = {
    {"input-encoding",
     [](Settings &s, RunInput &, const char *v, const char *typed) {
         if (!OPT_Encoding(v, &s.inUtf8, true))
             OPT_Error(typed);
         s.inChosen = 1;
         OPT_ApplyEncodings(s);
     }},
    {"output-encoding",
     [](Settings &s, RunInput &, const char *v, const char *typed) {
         if (!OPT_Encoding(v, &s.outUtf8))
             OPT_Error(typed);
         s.outChosen = 1;
         OPT_ApplyEncodings(s);
     }},
    {"lang",
     [](Settings &s, RunInput &, const char *v, const char *typed) {
         if (!OPT_Lang(v, &s.lang))
             OPT_Error(typed);
         OPT_ApplyEncodings(s);
     }},
    {"max-depth",
     [](Settings &s, RunInput &, const char *v, const char *typed) {
         s.treeDepthMax = OPT_Number(v, 1, TREE_DEPTH_LIMIT, typed);
         s.depthChosen = 1;
     }},
    {"jobs",
     [](Settings &s, RunInput &, const char *v, const char *typed) {
         s.jobs = OPT_Number(v, 1, 256, typed);
         JOB_SetThreads(s.jobs);
     }},
    {"dot", [](Settings &s, RunInput &, const char *v, const char *typed) { s.dotPath = OPT_Given(v, typed); }},
    {"callers",
     [](Settings &, RunInput &in, const char *v, const char *typed) {
         in.callersNames.push_back(OPT_Given(v, typed));
     }},
    {"depth",
     [](Settings &s, RunInput &, const char *v, const char *typed) {
         s.depthCut = OPT_Number(v, 1, TREE_DEPTH_LIMIT, typed);
     }},
    {"dot-cluster",
     [](Settings &s, RunInput &, const char *v, const char *typed) { s.dotCluster = OPT_Cluster(v, typed); }},
    {"db",
     [](Settings &s, RunInput &, const char *v, const char *typed) {
         OPT_Given(v, typed);
         if (!DB_Available())   // said before the run, not after it, by this build's writer
             WriteDatabase(ReportInput(), TreeNumbers(), v, v, {});
         s.dbPath = v;
     }},
    {"html", [](Settings &s, RunInput &, const char *v, const char *typed) { s.htmlPath = OPT_Given(v, typed); }},
    {"macro",
     [](Settings &s, RunInput &, const char *v, const char *typed) {
         std::string rule = OPT_MacroRule(v);
         if (rule.empty())
             OPT_Error(typed);
         s.macroRules.push_back(rule);
     }},
    {"uses",
     [](Settings &, RunInput &in, const char *v, const char *typed) {
         in.usesNames.push_back(OPT_Given(v, typed));
     }},
    {"format",
     [](Settings &s, RunInput &, const char *v, const char *typed) {
         if (strcmp(v, "json") != 0 && strcmp(v, "text") != 0)
             OPT_Error(typed);
         s.jsonFlg = strcmp(v, "json") == 0;
         if (s.jsonFlg && !JSON_Available())   // said before the run, not after it
             FATAL_Throw(1, Fatal::MESSAGES, "%s", TXT_JSON_NONE);
     }},
    {"path",
     [](Settings &, RunInput &in, const char *v, const char *typed) {
         const char *comma = strchr(v, ',');
         if (!comma || comma == v || !comma[1] || strchr(comma + 1, ','))
             OPT_Error(typed);
         in.pathFrom.assign(v, comma);
         in.pathTo = comma + 1;
     }},
};
}

bool OPT_TakesValue(const char *text)
{
    for (const ValueOption &o : valueOptions)
        if (strcmp(text, o.name) == 0)
            return true;
    return false;
}

// A long option; text is what follows its "--".  Unknown ones and bad
// values are option errors like those of the letters.
static void OPT_Long(Settings &settings, RunInput &input, const char *text, const char *typed)
{
    for (const FlagOption &o : flagOptions)
        if (strcmp(text, o.name) == 0)
            return o.set(settings, input);
    for (const ValueOption &o : valueOptions)
        if (const char *v = OPT_Value(text, o.name))
            return o.set(settings, input, v, typed);
    OPT_Error(typed);
}

namespace {
// A letter option, and what it does with the rest of its argument, arg;
// text is the option as given, for its message.
struct LetterOption {
    char letter;
    void (*set)(Settings &settings, RunInput &input, const char *arg, const char *text);
};

const LetterOption letterOptions[] = {
    {'A',
     [](Settings &s, RunInput &, const char *arg, const char *) {
         s.localFlg = 1;
         if (arg[0] == '1')
             s.localOnlyFlg = 1;
     }},
    {'B', [](Settings &s, RunInput &, const char *, const char *) { s.varFlg = 0; }},
    {'C',
     [](Settings &s, RunInput &, const char *arg, const char *) {
         if (arg[0] == 0 || arg[0] == '0')
             s.relMask = 0;
         else if (arg[0] >= '1' && arg[0] <= '3')
             s.relMask = arg[0] - '0';
     }},
    {'D', [](Settings &s, RunInput &, const char *, const char *) { s.dbgFlg = 1; }},
    {'E',
     [](Settings &s, RunInput &, const char *arg, const char *text) {
         if (!arg[0])
             OPT_Error(text);
         s.msgPath = arg;
     }},
    {'F', [](Settings &s, RunInput &, const char *, const char *) { s.funcOnlyFlg = 1; }},
    {'G', [](Settings &s, RunInput &, const char *, const char *) { s.splitFlg = 1; }},
    {'K', [](Settings &s, RunInput &, const char *, const char *) { s.blankFlg = 0; }},
    {'M', [](Settings &s, RunInput &, const char *, const char *) { s.allCallFlg = 1; }},
    {'N', [](Settings &s, RunInput &, const char *, const char *) { s.nameOnlyFlg = 1; }},
    {'O',
     [](Settings &s, RunInput &, const char *arg, const char *text) {
         if (!arg[0])
             OPT_Error(text);
         s.outPath = arg;
     }},
    {'R',
     [](Settings &s, RunInput &in, const char *arg, const char *) {
         s.rootFlg = 1;
         if (arg[0])
             OPT_AddRoot(in, arg);
     }},
    {'T',
     [](Settings &s, RunInput &, const char *arg, const char *) {
         if (arg[0] == '1')
             s.allCallFlg = 1;
         else if (arg[0] == '2')
             s.funcOnlyFlg = 1;
         else if (arg[0] == '3')
             s.nameOnlyFlg = 1;
     }},
    {'V',
     [](Settings &s, RunInput &, const char *arg, const char *text) {
         long n = strtol(arg, nullptr, 10);   // read as atol reads it
         if (n < 0 || n > 80)
             OPT_Error(text);
         s.fileColW = static_cast<int>(n);
     }},
    {'Y', [](Settings &s, RunInput &, const char *, const char *) { s.progFlg = 0; }},
};
}

void OPT_Set(Settings &settings, RunInput &input, const char *text)
{
    if (text[0] == '-') {
        OPT_Long(settings, input, text + 1, text);
        return;
    }
    const char *arg = text[0] ? text + 1 : text;
    int letter = OPT_Letter(static_cast<unsigned char>(text[0]));
    if (letter == '?' || letter == 0)
        OPT_Usage();
    for (const LetterOption &o : letterOptions)
        if (o.letter == letter)
            return o.set(settings, input, arg, text);
    OPT_Error(text);
}
