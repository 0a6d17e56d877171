// With --keep-going: the files a try of the run left out, taken out of
// the input list of the next try, and told at the end.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

struct Run;

// The files left out so far, by their place in the list that the
// arguments make, and the message stream, both kept from one try of the
// run to the next.
struct LeftOut {
    std::map<int, std::string> files;
    FILE *msgFp = nullptr;
    int msgFd = STDOUT_FILENO;   // its descriptor, for the line of a stop
    int tries = 0;
};

// The files left out by an earlier try are taken out of the list; the
// result tells each file that stays its place in the whole list.
std::vector<int> LEFT_DropLeftOut(Run &run, const LeftOut &left);
// The files the registration pass left out (gone, by their place in the
// list it was given) are taken out of it too, and place with them.
void LEFT_TakeOut(Run &run, LeftOut &left, std::vector<int> &place, const std::vector<int> &gone);
// The count of the files left out, at the end; with -E, which they are.
void LEFT_Tell(const Run &run, const LeftOut &left);
