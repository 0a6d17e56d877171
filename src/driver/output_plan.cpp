#include "driver/output_plan.h"

#include <cerrno>
#include <sys/stat.h>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/path.h"
#include "base/texts.h"
#include "driver/driver.h"
#include "driver/question.h"
#include "report/database.h"
#include "report/site.h"

// The report files that this run writes with -O, in order; all, the whole
// set that one -O names, whether this run writes each or not.
static std::vector<std::string> PLAN_ReportPaths(const Run &run, bool all)
{
    std::vector<std::string> paths;
    if (run.settings.outPath.empty())
        return paths;
    for (const char *ext : {"T01", "T02", "T03", "T04", "T05", "T06"}) {
        if (!all && ((ext[2] == '5' && !run.settings.splitFlg) || (ext[2] == '6' && !QUESTION_Asked(run))))
            continue;
        std::string p = run.settings.outPath;
        paths.push_back(PATH_SetExt(p, ext));
    }
    return paths;
}

// Where a path leads: the file it names, or, for a file not made yet, the
// folder it would be made in and its name there.  Devices and pipes
// (/dev/null, /dev/stdout) are no place: any number of outputs may go there.
namespace {
struct Place {
    dev_t dev;
    ino_t ino;
    std::string name;   // "" for a file that is there
};
}

static bool PLAN_PlaceOf(const std::string &path, Place &place)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        place = {st.st_dev, st.st_ino, ""};
        return S_ISREG(st.st_mode);
    }
    size_t base = PATH_Base(path);
    std::string dir = base ? path.substr(0, base) : ".";
    if (stat(dir.c_str(), &st) != 0)
        return false;
    place = {st.st_dev, st.st_ino, path.substr(base)};
    return true;
}

static bool PLAN_SamePlace(const Place &a, const Place &b)
{
    return a.dev == b.dev && a.ino == b.ino && a.name == b.name;
}

// Before anything is written: no output may be a file that the run reads
// (a source, a list file, a configuration file), nor another output.
// The site replaces its folder whole: nothing that the run reads or
// writes may lie inside it.
static void PLAN_CheckSiteFolder(const Run &run, const std::string &site, const std::vector<std::string> &outputs)
{
    if (site.empty())
        return;
    std::string folder = PATH_Resolved(site);
    std::string inside = folder + "/";
    auto against = [&](const std::string &other) {
        if (PATH_Resolved(other).compare(0, inside.size(), inside) == 0)
            FATAL_Throw(1, Fatal::MESSAGES, TXT_SITE_HOLDS, ENC_Out(site.c_str()), ENC_Out(other.c_str()));
    };
    for (const std::string &o : outputs) {
        if (PATH_Resolved(o) == folder)
            FATAL_Throw(1, Fatal::MESSAGES, TXT_OUTPUT_CLASH, ENC_Out(o.c_str()), ENC_Out(site.c_str()));
        against(o);
    }
    for (const FileNode *f = run.input.fileList; f; f = f->next)
        against(f->name);
    for (const std::string &l : run.input.listFiles)
        against(l);
    for (const auto &c : run.input.configFiles)
        if (c.second)
            against(c.first);
}

OutputPlan PLAN_Make(const Run &run)
{
    const Settings &s = run.settings;
    OutputPlan plan;
    plan.reports = PLAN_ReportPaths(run, false);
    if (!s.outPath.empty()) {
        plan.reportSet = PLAN_ReportPaths(run, true);
        plan.reportLock = s.outPath;
        PATH_SetExt(plan.reportLock, "nrxt-lock");
    }
    plan.dot = s.dotPath;
    plan.db = s.dbPath;
    plan.site = s.htmlPath;
    plan.files = plan.reports;
    for (const std::string *own : {&s.dotPath, &s.dbPath, &s.msgPath})
        if (!own->empty())
            plan.files.push_back(*own);
    return plan;
}

using Placed = std::vector<std::pair<std::string, Place>>;

[[noreturn]] static void PLAN_Clash(const std::string &out, const char *other)
{
    FATAL_Throw(1, Fatal::MESSAGES, TXT_OUTPUT_CLASH, ENC_Out(out.c_str()), ENC_Out(other));
}

static void PLAN_CheckEachOther(const Placed &outs)
{
    for (size_t i = 0; i < outs.size(); i++)
        for (size_t j = i + 1; j < outs.size(); j++)
            if (PLAN_SamePlace(outs[i].second, outs[j].second))
                PLAN_Clash(outs[j].first, outs[i].first.c_str());
}

static void PLAN_CheckAgainstInputs(const Run &run, const Placed &outs)
{
    auto against = [&](const char *input) {
        struct stat st;
        if (stat(input, &st) != 0 || !S_ISREG(st.st_mode))
            return;
        for (const auto &o : outs)
            if (o.second.name.empty() && o.second.dev == st.st_dev && o.second.ino == st.st_ino)
                PLAN_Clash(o.first, input);
    };
    for (const FileNode *f = run.input.fileList; f; f = f->next)
        against(f->name);
    for (const std::string &l : run.input.listFiles)
        against(l.c_str());
    for (const auto &c : run.input.configFiles)
        if (c.second)
            against(c.first.c_str());
}

void PLAN_CheckClashes(const Run &run, const OutputPlan &plan)
{
    PLAN_CheckSiteFolder(run, plan.site, plan.files);
    Placed outs;
    for (const std::string &o : plan.files) {
        Place p;
        if (PLAN_PlaceOf(o, p))
            outs.push_back({o, p});
    }
    if (outs.empty())
        return;
    PLAN_CheckEachOther(outs);
    PLAN_CheckAgainstInputs(run, outs);
}

// The files the run reads, resolved: what a killed run left is removed
// beside the outputs, but never one of them.
static std::vector<std::string> PLAN_Inputs(const Run &run)
{
    std::vector<std::string> inputs;
    for (const FileNode *f = run.input.fileList; f; f = f->next)
        inputs.push_back(PATH_Resolved(f->name));
    for (const std::string &l : run.input.listFiles)
        inputs.push_back(PATH_Resolved(l));
    for (const auto &c : run.input.configFiles)
        if (c.second)
            inputs.push_back(PATH_Resolved(c.first));
    return inputs;
}

// The outputs are this run's alone until it ends: the report set's lock,
// and the graph's, the database's and the site's.  Each is checked under
// its lock: no other run changes what it replaces meanwhile.
void PLAN_LockOutputs(Run &run, const OutputPlan &plan)
{
    run.outputs.inputs = [&run] { return PLAN_Inputs(run); };
    const std::string &db = plan.db;
    if (!plan.reportLock.empty())
        run.outputs.Lock(plan.reportLock, plan.reportSet);
    for (const std::string *own : {&plan.dot, &plan.db}) {
        Place p;
        if (!own->empty() && PLAN_PlaceOf(*own, p))
            run.outputs.Lock(*own + ".nrxt-lock", {*own});
    }
    if (!db.empty() && !DB_MayReplace(db))
        FATAL_Throw(1, Fatal::MESSAGES, TXT_DB_NOT_DB, ENC_Out(db.c_str()));
    const std::string &site = plan.site;
    if (!site.empty()) {
        run.outputs.Lock(PATH_Resolved(site) + ".nrxt-lock", {site});
        if (!OUTSET_MayTakeSite(site, SITE_MARKER))
            FATAL_Throw(1, Fatal::MESSAGES, TXT_SITE_NOT_SITE, ENC_Out(site.c_str()));
        // Found now, not after all the work: a mount point cannot be renamed.
        if (OUTSET_IsMountPoint(site))
            FATAL_Throw(EBUSY, Fatal::MESSAGES, TXT_SITE_MOUNTED, ENC_Out(site.c_str()));
    }
}
