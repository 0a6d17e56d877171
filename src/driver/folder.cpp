#include "driver/folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/arena.h"
#include "base/encoding.h"
#include "base/fatal.h"
#include "base/run_input.h"
#include "base/texts.h"

namespace {
// The sources of one folder argument, gathered whole before any is added:
// all the headers go before all the .c files, so that the prototypes,
// macros and types are registered before the files that use them.
struct FolderSources {
    std::vector<std::string> headers;
    std::vector<std::string> sources;
};
}

static bool FOLDER_IsFolder(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// 'c' or 'h' for a name that ends ".c" or ".h" after at least one byte,
// else 0.
static char FOLDER_SourceKind(const std::string &name)
{
    size_t n = name.size();
    if (n < 3 || name[n - 2] != '.')
        return 0;
    return name[n - 1] == 'c' || name[n - 1] == 'h' ? name[n - 1] : 0;
}

// A build tree of CMake below the folder named: it holds CMakeCache.txt,
// or it is CMake's own CMakeFiles, made among the sources by a build in
// place.  Its generated sources (a compiler check with a main of its own)
// are not the program's.
static bool FOLDER_IsBuildTree(const std::string &path, const std::string &name)
{
    struct stat st;
    return name == "CMakeFiles" || stat((path + "/CMakeCache.txt").c_str(), &st) == 0;
}

// The names in the folder, "." and ".." left out.
static std::vector<std::string> FOLDER_Names(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        CHK_OpenFailed(folder, errno);
    std::vector<std::string> names;
    while (const dirent *e = readdir(dir))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(dir);
    return names;
}

static void FOLDER_Walk(const std::string &prefix, FolderSources &found);

// One entry: a source file is taken by its path, a folder walked unless
// it is a build tree; a hidden file or folder (.git and the like) is
// passed over.  A symbolic link is not followed, to a file or a folder: a
// tree of links may loop, and most often leads to a file or folder the
// tree holds already, which would be read twice.
static void FOLDER_Entry(const std::string &path, const std::string &name, FolderSources &found)
{
    struct stat st;
    if (name[0] == '.' || lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (!FOLDER_IsBuildTree(path, name))
            FOLDER_Walk(path + "/", found);
        return;
    }
    char kind = FOLDER_SourceKind(name);
    if (S_ISREG(st.st_mode) && kind)
        (kind == 'h' ? found.headers : found.sources).push_back(path);
}

// prefix is the folder's path as the files' paths begin, "" for the
// working folder.
static void FOLDER_Walk(const std::string &prefix, FolderSources &found)
{
    for (const std::string &name : FOLDER_Names(prefix.empty() ? "." : prefix))
        FOLDER_Entry(prefix + name, name, found);
}

// The paths of the files begin with the folder as it was named and one
// '/'; those of "." and "./" begin with their own names, as "*.c" gives
// them.
static std::string FOLDER_Prefix(const char *name)
{
    std::string prefix = name;
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    if (prefix == ".")
        return "";
    if (prefix.back() != '/')
        prefix += '/';
    return prefix;
}

void FOLDER_AddInput(RunInput &input, const char *name)
{
    if (!FOLDER_IsFolder(name)) {
        input.AddFile(name);
        return;
    }
    FolderSources found;
    FOLDER_Walk(FOLDER_Prefix(name), found);
    if (found.headers.empty() && found.sources.empty())
        FATAL_Throw(1, Fatal::MESSAGES, TXT_FOLDER_EMPTY, ENC_Out(name));
    for (std::vector<std::string> *paths : {&found.headers, &found.sources}) {
        // std::string compares as unsigned bytes: the order of LC_ALL=C sort.
        std::sort(paths->begin(), paths->end());
        for (const std::string &path : *paths)
            input.AddFile(CHK_Strdup(path.c_str()));
    }
}
