#include "driver/left_out.h"

#include "base/encoding.h"
#include "base/texts.h"
#include "driver/driver.h"

// The files left out by an earlier try are taken out of the list; place
// tells each file that stays its place in the whole list.
std::vector<int> LEFT_DropLeftOut(Run &run, const LeftOut &left)
{
    std::vector<int> place;
    FileNode **link = &run.input.fileList;
    for (int k = 0; *link; k++) {
        if (left.files.count(k)) {
            *link = (*link)->next;
            continue;
        }
        place.push_back(k);
        link = &(*link)->next;
    }
    run.input.fileTail = link;
    return place;
}

// The files the registration pass left out, by their place in the list
// it was given, are taken out of it too: the rest of the run never sees
// them.
void LEFT_TakeOut(Run &run, LeftOut &left, std::vector<int> &place, const std::vector<int> &gone)
{
    std::vector<int> kept;
    FileNode **link = &run.input.fileList;
    size_t g = 0;
    for (int i = 0; *link; i++) {
        if (g < gone.size() && gone[g] == i) {
            left.files[place[i]] = (*link)->name;
            *link = (*link)->next;
            g++;
            continue;
        }
        kept.push_back(place[i]);
        link = &(*link)->next;
    }
    run.input.fileTail = link;
    place.swap(kept);
}

// The count of the files left out, at the end; with -E, which they are.
void LEFT_Tell(const Run &run, const LeftOut &left)
{
    fprintf(run.msgFp, TXT_LEFT_OUT_COUNT, static_cast<int>(left.files.size()));
    if (run.settings.msgPath.empty())
        return;
    for (const auto &f : left.files)
        fprintf(run.msgFp, TXT_LEFT_OUT_NAME, ENC_Out(f.second.c_str()));
}
