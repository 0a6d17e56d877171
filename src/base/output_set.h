// The files a run writes (the reports, the graph, the database, the site):
// each is written under a temporary name of its own beside its final one,
// "<name>.nrxt-tmp.XXXXXX", made new by this run, and when the run has
// written them all they are installed together: every one renamed over
// the old one first, the old folders removed after.  A run that ends early
// leaves the old files as they were; a run killed outright leaves at most
// its temporary files, which the next run into the same outputs removes.
// A replaced file keeps the old one's mode and group.
//
// Every output is named by its resolved path (links followed), so two
// spellings of one file are one output.  One run at a time writes an
// output: from before its first file to the end it holds the lock, an
// flock on "<resolved name>.nrxt-lock", which is there only while a run
// holds it.
//
// SIGINT, SIGTERM and SIGHUP end the run the same way at any moment: the
// temporary files and folders and the lock files go, one line says so,
// and the status is 128 + the signal.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct OutputSet {
    OutputSet() = default;
    OutputSet(const OutputSet &) = delete;
    OutputSet &operator=(const OutputSet &) = delete;
    // What a run that is made again leaves: nothing.
    ~OutputSet() { Discard(); }

    // The lock whose lock file is path (resolved here); a lock this run
    // holds already is held once, one that another run holds ends this
    // one.  What a killed run left beside each final name given is removed
    // (a folder it had moved aside put back), except the files in spare.
    void Lock(const std::string &path, const std::vector<std::string> &finals);
    // A new file for final, under its temporary name.
    FILE *Create(const std::string &final);
    // The file written whole: checked and closed, to be installed.
    void Close(FILE *fp, const std::string &final);
    // A new file for final that another writer fills by its name (the
    // database): its temporary name, to be installed only once marked
    // whole, as a folder is.
    std::string Reserve(const std::string &final);
    // A file beside final for its writer's own use while it writes (the
    // parts of a database), under a temporary name: never installed,
    // removed at the end however the run ends.
    std::string Scratch(const std::string &final);
    // A new folder for final (the site), under its temporary name, filled
    // by another writer.  It replaces the old folder as a whole, and only
    // once marked whole: an end that installs what it wrote leaves the old
    // folder.
    std::string ReserveDir(const std::string &final);
    void MarkWhole(const std::string &final);
    // Every file closed is renamed over its final name, in the order they
    // were created, then the old folders go; the locks are let go.
    void Install();
    // The files still open are closed as they stand (an end whose partial
    // output stays, the depth error's), to be installed with the others.
    void CloseAsTheyStand();
    // The temporary files go, the old files stay; the locks are let go.
    void Discard();
    // The final names of the set that this run did not write are removed,
    // so that what was installed is not taken for part of an older set.
    void RemoveUnwritten(const std::vector<std::string> &finals);

    struct Entry {
        std::string final, temp;   // final resolved; temp "" for a file written straight
        std::string shown;         // final as the user named it
        FILE *fp;                  // null once closed
        bool dir = false;          // a folder ...
        bool reserved = false;     // ... or a file another writer fills ...
        bool whole = false;        // ... marked whole
        bool scratch = false;      // a writer's own file, never installed
    };
    // The lock file at path made and locked.
    void Take(const std::string &path, const std::string &shown, const std::vector<std::string> &finals);

    std::vector<Entry> files;
    std::vector<std::pair<std::string, int>> locks;   // path, descriptor
    // The resolved paths of the run's inputs: never taken for leftovers;
    // made from inputs() when first needed.
    std::vector<std::string> spare;
    std::function<std::vector<std::string>()> inputs;
};

// Whether path may take a site: it is not there, or it is an empty folder,
// or a folder that holds marker (a site written before), both the folder
// and the marker the user's own; a folder that nrxt did not write for this
// user is never replaced.
bool OUTSET_MayTakeSite(const std::string &path, const char *marker);
// Whether path is a folder that a file system is mounted on: it cannot be
// renamed, so it cannot take a site.
bool OUTSET_IsMountPoint(const std::string &path);

// The stopping signals are caught from here on: the line written at a stop
// is the text given (already in the output encoding), to the descriptor
// given (the message stream's).
void OUTSET_CatchStops(const char *text, int fd);
// The message stream moved (-e).
void OUTSET_StopMessagesTo(int fd);
// What a stop writes first to standard error, to erase a line drawn there
// (a text that lives to the end of the run); null for nothing.
void OUTSET_StopErases(const char *line);
