// The one way a run ends early: a Fatal is thrown wherever the run cannot
// go on, on any thread; the thread pool carries it to the main thread in
// item order, and the driver catches it once, writes its text and returns
// its status.
#pragma once
#include <string>

struct Fatal {
    // Where the text goes: the run's message stream, or a standard stream
    // (a fault of the program itself, or the message stream that failed).
    enum To { MESSAGES, STDOUT, STDERR };
    int status;
    std::string text;
    To to = MESSAGES;
    // The end is about the file being read (its text, or opening it), not
    // the run: with --keep-going that file is left out instead.
    bool ofFile = false;
    bool unopened = false;   // ... and the file could not even be opened
    // The output written up to the end stands (the depth error's: the call
    // tree ends with the partial line), and is installed as it is.
    bool keepsOutput = false;
    bool tooDeep = false;    // the call tree went deeper than --max-depth lets it
    // Memory ran out: the text is the program's own, taken when written,
    // since making a copy of it may need the memory there is not.
    bool noMemory = false;

    static Fatal NoMemory()
    {
        Fatal end{1, std::string()};
        end.noMemory = true;
        return end;
    }
    const char *Message() const;
};

// Throws the fatal end; fmt is one of the program's own texts, with only
// %s and %d.
[[noreturn]] void FATAL_Throw(int status, Fatal::To to, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
// The same for an end that is about the file being read.
[[noreturn]] void FATAL_ThrowOfFile(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// The text in fmt filled as printf would; fmt is one of the program's own.
std::string FATAL_Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// The standard ends: a file that cannot be opened (with the system's error
// number), and memory that cannot be had.
[[noreturn]] void CHK_OpenFailed(const std::string &path, int err);
[[noreturn]] void CHK_NoMemory();
