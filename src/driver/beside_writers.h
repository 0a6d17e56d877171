// The database and the site are each written on a thread of their own
// beside the reports, once the call tree is numbered: they read the
// records as the reports do and change nothing.
#pragma once
#include <string>
#include <thread>
#include <vector>

#include "base/jobs.h"

struct OutputSet;
struct ReportInput;
struct Run;
struct TreeNumbers;

struct BesideWriters {
    std::vector<std::thread> threads;
    JobEnd dbEnd, siteEnd;
    OutputSet *outputs = nullptr;
    std::string dbPath, htmlPath;   // as named
    std::string dbTemp, htmlTemp;   // where they are written
    std::vector<std::string> dbParts;   // the files the database is made in beside it

    // Their outputs are made before the call tree is numbered, as the
    // reports' are.
    void Reserve(Run &run);
    void Start(const ReportInput &in, const TreeNumbers &numbers);
    // A database or a site is installed only whole: an end that keeps
    // the reports written so far (the depth error's) keeps the old ones.
    void Finish();
    ~BesideWriters() { JOB_JoinAll(threads); }
};
