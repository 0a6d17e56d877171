/*
 * Feeds option texts, without their leading '-', to OPT_Set and checks what they do to the
 * settings and the run input. Both are flattened into one list of "name=value" strings, and the
 * list taken after the options is compared with the one taken right after UT_Reset, so a case
 * states only what changed. Texts that end the run are checked through the status and text of the
 * Fatal they throw.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "driver/options.h"
#include "unit_support.h"

namespace {

// Every setting as "name=value", in a fixed order.
std::vector<std::string> SettingTexts()
{
    const Settings &s = UT_Settings();
    const RunInput &in = UT_Input();
    std::string roots;
    for (int i = 0; i < in.rootCnt; i++)
        roots += (i ? "," : "") + std::string(in.rootTbl[i]);
    std::string callers;
    for (const std::string &name : in.callersNames)
        callers += (callers.empty() ? "" : ",") + name;
    // The values are copied into text, so the list is a snapshot that later options do not alter.
    // A setting without an entry here could change without a test seeing it.
    return {
        "dbg=" + std::to_string(s.dbgFlg),
        "prog=" + std::to_string(s.progFlg),
        "blank=" + std::to_string(s.blankFlg),
        "var=" + std::to_string(s.varFlg),
        "local=" + std::to_string(s.localFlg),
        "localOnly=" + std::to_string(s.localOnlyFlg),
        "root=" + std::to_string(s.rootFlg),
        "allCall=" + std::to_string(s.allCallFlg),
        "funcOnly=" + std::to_string(s.funcOnlyFlg),
        "nameOnly=" + std::to_string(s.nameOnlyFlg),
        "rel=" + std::to_string(s.relMask),
        "split=" + std::to_string(s.splitFlg),
        "colW=" + std::to_string(s.fileColW),
        "out=" + s.outPath,
        "msg=" + s.msgPath,
        "roots=" + roots,
        "depth=" + std::to_string(s.depthCut),
        "cluster=" + std::to_string(s.dotCluster),
        "callers=" + callers,
    };
}

// The settings that differ from the start values, separated by blanks.
std::string Changes(const std::vector<std::string> &start)
{
    std::vector<std::string> now = SettingTexts();
    std::string s;
    // Both lists come from SettingTexts, so the same index means the same setting in each.
    for (size_t i = 0; i < now.size(); i++)
        if (now[i] != start[i])
            s += (s.empty() ? "" : " ") + now[i];
    return s;
}

struct OptCase {
    std::vector<const char *> opts;   // texts without the '-', applied in order
    // The expected result of Changes, in the order of SettingTexts and not of opts; empty when the
    // values end where they started.
    const char *changes;
};

TEST(Options, SetWhatEachLetterChanges)
{
    const OptCase cases[] = {
        {{"f"}, "funcOnly=1"},
        {{"F"}, "funcOnly=1"},
        {{"Fanything"}, "funcOnly=1"},
        {{"fk"}, "funcOnly=1"},   // one letter per argument
        {{"V0"}, "colW=0"},
        {{"V80"}, "colW=80"},
        {{"V"}, "colW=0"},
        {{"Vx"}, "colW=0"},
        {{"V34abc"}, "colW=34"},   // digits up to the first other character
        {{"V 7"}, "colW=7"},
        {{"v+9"}, "colW=9"},
        {{"C7"}, ""},
        {{"Cx"}, ""},
        {{"C2"}, "rel=2"},
        {{"C3", "C"}, ""},
        {{"C1", "C0"}, ""},
        {{"T"}, ""},
        {{"T0"}, ""},
        {{"T9"}, ""},
        {{"T1"}, "allCall=1"},
        {{"T2"}, "funcOnly=1"},
        {{"T3"}, "nameOnly=1"},
        {{"A"}, "local=1"},
        {{"A2"}, "local=1"},
        {{"A1"}, "local=1 localOnly=1"},
        {{"R"}, "root=1"},
        {{"Rname"}, "root=1 roots=name"},
        {{"rmain", "R", "R+f"}, "root=1 roots=main,+f"},
        {{"Omy.out", "Oother"}, "out=other"},
        {{"Emsg.txt"}, "msg=msg.txt"},
        {{"d", "y", "k", "b", "g", "m", "n"},
         "dbg=1 prog=0 blank=0 var=0 allCall=1 nameOnly=1 split=1"},
        {{"-depth=3"}, "depth=3"},
        {{"-depth=100000"}, "depth=100000"},
        {{"-dot-cluster=file"}, "cluster=1"},
        {{"-dot-cluster=none", "-dot-cluster=group"}, ""},
        {{"-callers=luaD_call", "-callers=f"}, "callers=luaD_call,f"},
    };
    for (const OptCase &c : cases) {
        UT_Reset();
        // Taken after the reset and before the first option, so the differences belong to this
        // case alone.
        const std::vector<std::string> start = SettingTexts();
        std::string what;
        for (const char *o : c.opts) {
            // The text is overwritten afterwards: what is kept must be a copy.
            char text[64];
            // The longest texts in the table have 18 characters; one of more than 63 would be cut
            // short here.
            snprintf(text, sizeof text, "%s", o);
            OPT_Set(UT_Settings(), UT_Input(), text);
            memset(text, 'X', sizeof text - 1);
            what += std::string(" -") + o;
        }
        EXPECT_EQ(Changes(start), c.changes) << what;
    }

    // Roots beyond 53 are dropped; the driver then refuses the full table.
    UT_Reset();
    // Offers f0 to f59; f0 to f52 fill the 53 places, so index 52 holds f52. Each text is a
    // temporary that is gone after its call, so the check of f52 also needs a copy to have been
    // kept.
    for (int i = 0; i < 60; i++)
        OPT_Set(UT_Settings(), UT_Input(), ("Rf" + std::to_string(i)).c_str());
    EXPECT_EQ(UT_Input().rootCnt, 53);
    EXPECT_STREQ(UT_Input().rootTbl[52], "f52");
}

TEST(Options, ErrorsAndUsageEndTheRun)
{
    struct ExitCase {
        const char *opt;
        int status;
    };
    // V81 and depth=100001 lie one past the largest values that the test above sees accepted, 80
    // and 100000.
    const ExitCase cases[] = {
        {"V81", 1}, {"V-1", 1}, {"Z", 1}, {"zap", 1}, {"E", 1}, {"O", 1}, {"?", 0}, {"", 0},
        {"-depth=0", 1}, {"-depth=x", 1}, {"-depth=", 1}, {"-depth=100001", 1},
        {"-dot-cluster=room", 1}, {"-dot-cluster=", 1}, {"-callers=", 1},
    };
    for (const ExitCase &c : cases) {
        UT_Reset();
        // The option error names the text as it was given.
        std::string expect = c.status ? "(" + std::string(c.opt) + ")" : "usage: nrxt";
        try {
            OPT_Set(UT_Settings(), UT_Input(), c.opt);
            // Reached only if OPT_Set returns. The other checks sit in the handler, so without
            // this line such a case would pass unnoticed.
            ADD_FAILURE() << "-" << c.opt << " did not end the run";
        } catch (const Fatal &end) {
            EXPECT_EQ(end.status, c.status) << "-" << c.opt;
            // For V81 the text must contain "(V81)"; for the two cases of status 0 it must contain
            // the usage line instead.
            EXPECT_NE(end.text.find(expect), std::string::npos) << "-" << c.opt << ": " << end.text;
        }
    }
}

} // namespace
