// The files a run writes (the reports, the graph): each is written under a
// temporary name beside its own, "<name>.nrxt-tmp", and when the run has
// written them all they are installed together, each renamed over the old
// one.  A run that ends early leaves the old files as they were; a run
// killed outright leaves at most its temporary files, which the next run
// into the same set removes.
//
// One run at a time writes a set: from before its first output to the end
// it holds the set's lock, an flock on "<set>.nrxt-lock", which is there
// only while a run holds it.
//
// SIGINT, SIGTERM and SIGHUP end the run the same way at any moment: the
// temporary and lock files go, one line says so, and the status is
// 128 + the signal.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct OutputSet {
    OutputSet() = default;
    OutputSet(const OutputSet &) = delete;
    OutputSet &operator=(const OutputSet &) = delete;
    // What a run that is made again leaves: nothing.
    ~OutputSet() { Discard(); }

    // The lock of the set whose lock file is path; a set that another run
    // is writing ends this one.  The temporary files of every final name
    // given are removed (what a killed run left).
    void Lock(const std::string &path, const std::vector<std::string> &finals);
    // A new file for final, under its temporary name.
    FILE *Create(const std::string &final);
    // The file written whole: checked and closed, to be installed.
    void Close(FILE *fp, const std::string &final);
    // A new file for final that another writer fills by its name (the
    // database): its temporary name, to be installed only once marked
    // whole, as a folder is.
    std::string Reserve(const std::string &final);
    // A new folder for final (the site), under its temporary name, filled
    // by another writer.  It replaces the old folder as a whole, and only
    // once marked whole: an end that installs what it wrote leaves the old
    // folder.  What a killed run left is removed first.
    std::string ReserveDir(const std::string &final);
    void MarkWhole(const std::string &final);
    // Every file closed is renamed over its final name, in the order they
    // were created; the locks are let go.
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
        std::string final, temp;   // temp "" for a file written straight
        FILE *fp;                  // null once closed
        bool dir = false;          // a folder ...
        bool reserved = false;     // ... or a file another writer fills ...
        bool whole = false;        // ... marked whole
    };
    std::vector<Entry> files;
    std::vector<std::pair<std::string, int>> locks;   // path, descriptor
};

// Whether path may take a site: it is not there, or it is an empty folder,
// or a folder that holds marker (a site written before); a folder that
// nrxt did not write is never replaced.
bool OUT_MayTakeSite(const std::string &path, const char *marker);

// The stopping signals are caught from here on: the line written at a stop
// is the text given (already in the output encoding), to the descriptor
// given (the message stream's).
void OUT_CatchStops(const char *text, int fd);
// The message stream moved (-e).
void OUT_StopMessagesTo(int fd);
