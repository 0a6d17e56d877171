// The database and the site are each written on a thread of their own
// beside the reports: they read the records as the reports do and change
// nothing, and they wait for the call tree only for what carries its
// numbers.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/jobs.h"
#include "report/site_tree.h"

struct OutputSet;
struct Run;

struct BesideWriter {
    using Write = std::function<void(const std::function<bool()> &numbered)>;
    std::thread thread;
    JobEnd end;
    std::mutex m;
    std::condition_variable cv;
    int state = 0;   // 1 numbered, -1 the run ends without

    bool AwaitNumbers();
    void Tell(int s);
    void Numbered() { Tell(1); }
    void Start(Write write);
    void Finish();
    ~BesideWriter();
};

// The writers beside the reports that this run asks for.
struct BesideWriters {
    SiteTree tree;   // read by the site's thread: it goes after it
    BesideWriter db, site;
    OutputSet *outputs = nullptr;
    std::string dbPath, htmlPath;

    void Start(Run &run);
    // The call tree has numbered the records: the writers go on.
    void Numbered();
    // A database or a site is installed only whole: an end that keeps
    // the reports written so far (the depth error's) keeps the old ones.
    void Finish();
};
