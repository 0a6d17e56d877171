// How far a long run is, on one line of standard error that is written
// over in place: the stage (a pass over the files, or the reports) and the
// files it has come to of all.  The line is drawn by a thread of its own,
// only where the driver found standard error a terminal free for it, only
// once the run has taken a second, at most four times a second, and it is
// erased at the end, however the run ends.  No other output changes.
#pragma once

// Starts the clock, and the drawing when shown; a second call (the run
// made again without a file) goes on with the first.
void PROG_Start(bool shown);
// The stage from here on: text is one of the program's own, with %d for
// the files come to and %d for all of them when files is above 0.
void PROG_Stage(const char *text, int files);
// One more file of the stage; on any thread.
void PROG_Step();
// The drawing stopped and the line erased.
void PROG_End();
