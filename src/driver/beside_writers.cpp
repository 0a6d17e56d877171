/*
 * Runs the database and site writers in the background and installs what they made. Reserve comes
 * first, since Start writes to the temporary paths it fills in; Finish waits for both threads
 * before it marks anything whole. An empty path skips its writer at each step.
 */
#include "driver/beside_writers.h"

#include "base/fatal.h"
#include "base/output_set.h"
#include "driver/driver.h"
#include "report/database.h"
#include "report/site.h"

void BesideWriters::Reserve(Run &run)
{
    outputs = &run.outputs;
    dbPath = run.settings.dbPath;
    if (!dbPath.empty()) {
        dbTemp = run.outputs.Reserve(dbPath);
        for (int k = 0; k < DB_PARTS; k++)
            dbParts.push_back(run.outputs.Scratch(dbPath));
    }
    htmlPath = run.settings.htmlPath;
    if (!htmlPath.empty())
        htmlTemp = run.outputs.ReserveDir(htmlPath);
}

// A writer that cannot have its thread cannot have memory either.
void BesideWriters::Start(const ReportInput &in, const TreeNumbers &numbers)
{
    // The thread holds in and numbers by reference, so both must live until the threads are
    // joined.
    if (!dbPath.empty() && !JOB_StartThread(threads, [this, &in, &numbers] {
            dbEnd = JOB_Guarded([&] { WriteDatabase(in, numbers, dbTemp, dbPath, dbParts); });
        }))
        CHK_NoMemory();
    if (!htmlPath.empty() && !JOB_StartThread(threads, [this, &in, &numbers] {
            siteEnd = JOB_Guarded([&] { WriteSite(in, numbers, htmlTemp, htmlPath); });
        }))
        CHK_NoMemory();
}

void BesideWriters::Finish()
{
    JOB_JoinAll(threads);
    // An error caught on a thread is rethrown here, the database's first if both failed, and then
    // neither output is marked.
    for (const JobEnd *end : {&dbEnd, &siteEnd})
        if (*end)
            throw **end;
    if (!dbPath.empty())
        outputs->MarkWhole(dbPath);
    if (!htmlPath.empty())
        outputs->MarkWhole(htmlPath);
}
