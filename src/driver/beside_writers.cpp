#include "driver/beside_writers.h"

#include <string>
#include <system_error>
#include <vector>

#include "base/fatal.h"
#include "base/output_set.h"
#include "driver/driver.h"
#include "report/database.h"
#include "report/primitives.h"
#include "report/site.h"

bool BesideWriter::AwaitNumbers()
{
    std::unique_lock<std::mutex> lk(m);
    cv.wait(lk, [&] { return state != 0; });
    return state > 0;
}

void BesideWriter::Tell(int s)
{
    {
        std::lock_guard<std::mutex> lk(m);
        if (state == 0)
            state = s;
    }
    cv.notify_all();
}

void BesideWriter::Start(Write write)
{
    try {
        thread = std::thread([this, write] { end = JOB_Guarded([&] { write([this] { return AwaitNumbers(); }); }); });
    } catch (const std::system_error &) {
        CHK_NoMemory();
    }
}

void BesideWriter::Finish()
{
    Tell(1);
    if (thread.joinable())
        thread.join();
    if (end)
        throw *end;
}

BesideWriter::~BesideWriter()
{
    Tell(-1);
    if (thread.joinable())
        thread.join();
}

void BesideWriters::Start(Run &run)
{
    dbPath = run.settings.dbPath;
    if (!dbPath.empty()) {
        std::string temp = run.outputs.Reserve(dbPath);
        std::vector<std::string> parts;
        for (int k = 0; k < DB_PARTS; k++)
            parts.push_back(run.outputs.Scratch(dbPath));
        db.Start([this, temp, parts](const std::function<bool()> &numbered) {
            WriteDatabase(temp, dbPath, numbered, parts);
        });
    }
    htmlPath = run.settings.htmlPath;
    outputs = &run.outputs;
    if (!htmlPath.empty()) {
        reports.site = &tree;
        std::string temp = run.outputs.ReserveDir(htmlPath);
        site.Start([this, temp](const std::function<bool()> &numbered) {
            WriteSite(temp, htmlPath, tree, numbered);
        });
    }
}

void BesideWriters::Numbered()
{
    reports.site = nullptr;
    db.Numbered();
    site.Numbered();
}

void BesideWriters::Finish()
{
    db.Finish();
    site.Finish();
    if (!dbPath.empty())
        outputs->MarkWhole(dbPath);
    if (!htmlPath.empty())
        outputs->MarkWhole(htmlPath);
}
