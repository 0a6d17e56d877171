// A folder named among the input files, on the command line or in a list
// file: it stands for the C sources under it.
#pragma once

struct RunInput;

// Adds name to the input list: a file as it is (name must live as long as
// the run), a folder as its .h files and then its .c files, each in the
// byte order of their paths, from it and every folder below it but hidden
// ones and CMake's build trees; symbolic links below it are not followed.
// A folder that holds no such file ends the run.
void FOLDER_AddInput(RunInput &input, const char *name);
