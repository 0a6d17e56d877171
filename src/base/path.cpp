/*
 * Finds where the base name starts by scanning for the last separator; the extension helpers build
 * on that offset and edit the caller's string in place. Resolving works apart from them: it asks
 * the file system and splits at '/' alone.
 */
#include "base/path.h"

#include <climits>
#include <cstdlib>

#include "base/encoding.h"

size_t PATH_Base(const std::string &path)
{
    size_t base = 0;
    bool sjis = !ENC_InputIsUtf8(path.c_str());
    for (size_t i = 0; i < path.size(); i++) {
        unsigned char c = path[i];
        // A Shift_JIS pair is passed over whole: its second byte may be 0x5C.
        // (UTF-8 never hides a separator inside a sequence.)
        if (sjis && ENC_IsSjisLead(c) && i + 1 < path.size() && path[i + 1] != 0) {
            i++;
            continue;
        }
        if (c == ':' || c == '/' || c == '\\')
            base = i + 1;
    }
    return base;
}

// Position of the '.' that starts the extension, or npos.
static size_t PATH_ExtDot(const std::string &path)
{
    size_t base = PATH_Base(path);
    size_t dot = path.rfind('.');
    // A dot before the base name belongs to a folder: in "a.d/f" the dot is at 1 and the base at
    // 4, so there is no extension.
    return dot != std::string::npos && dot >= base ? dot : std::string::npos;
}

std::string &PATH_SetExt(std::string &path, const char *ext)
{
    size_t dot = PATH_ExtDot(path);
    if (dot != std::string::npos)
        path.erase(dot + 1);
    else
        path += '.';
    path += ext;
    return path;
}

std::string &PATH_AddExt(std::string &path, const char *ext)
{
    if (PATH_ExtDot(path) == std::string::npos) {
        path += '.';
        path += ext;
    }
    return path;
}

std::string PATH_Resolved(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    char real[PATH_MAX];
    if (realpath(path.c_str(), real))
        return real;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // realpath fails when the last component is missing, so the folder is resolved in its place
    // and the name put back.
    if (base.empty() || base == "." || base == ".." || !realpath(dir.c_str(), real))
        return path;
    std::string resolved = real;
    // The root already ends in its slash: "/" and "new" give "/new".
    if (resolved.back() != '/')
        resolved += '/';
    return resolved + base;
}
