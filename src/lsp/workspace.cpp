#include "lsp/workspace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/encoding.h"

namespace lsp {

static int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PathOfUri(const std::string &uri)
{
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return "";
    // file://host/path: only the local host's files are ours.
    size_t slash = uri.find('/', scheme.size());
    if (slash == std::string::npos)
        return "";
    std::string path;
    for (size_t i = slash; i < uri.size(); i++) {
        int hi, lo;
        if (uri[i] == '%' && i + 2 < uri.size() && (hi = HexValue(uri[i + 1])) >= 0 && (lo = HexValue(uri[i + 2])) >= 0) {
            path += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (uri[i] == '?' || uri[i] == '#') {
            break;
        } else {
            path += uri[i];
        }
    }
    return path;
}

std::string UriOfPath(const std::string &path)
{
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (isalnum(c) || strchr("/._-~", c)) {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri;
}

std::string AbsolutePath(const std::string &path, const std::string &base)
{
    std::string whole = !path.empty() && path[0] == '/' ? path : base + "/" + path;
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= whole.size()) {
        size_t end = whole.find('/', at);
        if (end == std::string::npos)
            end = whole.size();
        std::string part = whole.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string &p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

bool Workspace::Holds(const std::string &path) const
{
    for (const std::string &f : folders)
        if (path.compare(0, f.size(), f) == 0 && (path.size() == f.size() || path[f.size()] == '/' || f == "/"))
            return true;
    return false;
}

static bool IsSource(const std::string &name)
{
    size_t n = name.size();
    return n > 2 && name[n - 2] == '.' && (name[n - 1] == 'c' || name[n - 1] == 'h');
}

static void SourcesIn(const std::string &folder, std::vector<std::string> &out)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (struct dirent *e = readdir(dir))
        if (e->d_name[0] != '.')   // ".", "..", and hidden files and folders
            names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            SourcesIn(path, out);
        else if (IsSource(name) && (S_ISREG(st.st_mode) || (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))))
            out.push_back(path);
    }
}

std::vector<std::string> Workspace::Sources() const
{
    std::vector<std::string> out;
    for (const std::string &f : folders)
        SourcesIn(f, out);
    return out;
}

std::string Workspace::Config() const
{
    if (folders.empty())
        return "";
    std::string path = folders[0] + "/" + CONFIG_NAME;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : "";
}

// Read as a list file is read: a word that is no option, in the part of
// the file that names files (its start, and after @file), is a file.
bool ListNamesFiles(const std::string &path, bool (*valueOption)(const char *))
{
    FILE *fp = fopen(path.c_str(), "r");
    if (!fp)
        return false;
    bool files = true, skipping = false, found = false, value = false;
    char line[4096];
    while (!found && fgets(line, sizeof line, fp)) {
        char *pos = line;
        while (char *tok = strtok_r(pos, " \t\r\n", &pos)) {
            std::string w = tok;
            if (w[0] == ';')
                break;
            if (w == "@if0" || w == "@endif") {
                skipping = w == "@if0";
                break;
            }
            if (skipping)
                break;
            if (value) {
                value = false;
            } else if (w == "@file") {
                files = true;
            } else if (w == "@word" || w == "@comment" || w == "@group" || w == "@groupfile") {
                files = false;
                if (w != "@word" && w != "@comment")
                    break;
            } else if (w[0] == '-') {
                value = w.compare(0, 2, "--") == 0 && valueOption(w.c_str() + 2);
            } else if (files) {
                found = true;
                break;
            }
        }
        value = false;   // a value stands on its option's line
    }
    fclose(fp);
    return found;
}

bool Text::Utf8() const
{
    if (utf8 < 0) {
        Utf8Check check;
        check.Feed(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
        utf8 = !check.bad && check.need == 0;
    }
    return utf8 != 0;
}

std::string Text::Line(size_t n) const
{
    size_t from = starts[n], to = starts[n + 1];
    while (to > from && (bytes[to - 1] == '\n' || bytes[to - 1] == '\r'))
        to--;
    return bytes.substr(from, to - from);
}

// The bytes of the character at p (1 for a byte that starts none).
static size_t CharBytes(const Text &text, const std::string &line, size_t at)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(line.c_str()) + at;
    if (text.Utf8()) {
        unsigned cp;
        int n = ENC_Utf8Seq(p, &cp);
        return n > 0 ? static_cast<size_t>(n) : 1;
    }
    return ENC_IsSjisLead(p[0]) && at + 1 < line.size() ? 2 : 1;
}

// The units of the character of n bytes at p.
static int CharUnits(const Text &text, const char *p, size_t n, Units units)
{
    std::string u;
    if (text.Utf8() && n > 1)
        u.assign(p, n);
    else
        ENC_AppendUtf8(u, p, n, text.utf8);
    if (units == Units::UTF8)
        return static_cast<int>(u.size());
    int count = 0;
    for (unsigned char c : u)
        count += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
    return count;
}

int ColumnOf(const Text &text, const std::string &line, size_t at, Units units)
{
    int col = 0;
    for (size_t i = 0; i < at && i < line.size();) {
        size_t n = CharBytes(text, line, i);
        col += static_cast<unsigned char>(line[i]) < 0x80 ? 1 : CharUnits(text, line.data() + i, n, units);
        i += n;
    }
    return col;
}

bool ByteAt(const Text &text, const std::string &line, int col, Units units, size_t &at)
{
    int here = 0;
    size_t i = 0;
    while (i < line.size()) {
        if (here >= col)
            break;
        size_t n = CharBytes(text, line, i);
        int w = static_cast<unsigned char>(line[i]) < 0x80 ? 1 : CharUnits(text, line.data() + i, n, units);
        if (here + w > col)   // inside a character: its start
            break;
        here += w;
        i += n;
    }
    at = i;
    return col >= 0 && (here >= col || i < line.size());
}

static bool IsNameByte(unsigned char c) { return isalnum(c) || c == '_'; }

std::string NameAt(const std::string &line, size_t at, size_t &start)
{
    if (at >= line.size() || !IsNameByte(static_cast<unsigned char>(line[at]))) {
        if (at == 0 || at > line.size() || !IsNameByte(static_cast<unsigned char>(line[at - 1])))
            return "";
        at--;
    }
    size_t from = at, to = at;
    while (from > 0 && IsNameByte(static_cast<unsigned char>(line[from - 1])))
        from--;
    while (to < line.size() && IsNameByte(static_cast<unsigned char>(line[to])))
        to++;
    if (isdigit(static_cast<unsigned char>(line[from])))
        return "";   // a number
    start = from;
    return line.substr(from, to - from);
}

size_t FindName(const std::string &line, const std::string &name, int nth)
{
    size_t found = std::string::npos;
    int seen = 0;
    for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
        size_t end = at + name.size();
        if ((at > 0 && IsNameByte(static_cast<unsigned char>(line[at - 1]))) ||
            (end < line.size() && IsNameByte(static_cast<unsigned char>(line[end]))))
            continue;
        found = at;
        if (seen++ == nth)
            break;
    }
    return found;
}

const Text *Texts::Get(const std::string &path)
{
    auto seen = texts.find(path);
    if (seen != texts.end() && seen->second.checked == request)
        return &seen->second;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        texts.erase(path);
        return nullptr;
    }
    auto it = texts.find(path);
    if (it != texts.end() && it->second.mtime == st.st_mtim.tv_sec && it->second.mtimeNs == st.st_mtim.tv_nsec &&
        it->second.size == st.st_size) {
        it->second.checked = request;
        return &it->second;
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    Text t;
    t.mtime = st.st_mtim.tv_sec;
    t.mtimeNs = st.st_mtim.tv_nsec;
    t.size = st.st_size;
    t.checked = request;
    // Read whole at its size, and more while it grows.
    t.bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t have = 0;
    for (ssize_t n; (n = read(fd, &t.bytes[have], t.bytes.size() - have)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        have += static_cast<size_t>(n);
        if (have == t.bytes.size())
            t.bytes.resize(have * 2);
    }
    close(fd);
    t.bytes.resize(have);
    t.starts.push_back(0);
    for (const char *p = t.bytes.data(), *end = p + have; (p = static_cast<const char *>(memchr(p, '\n', end - p))); p++)
        t.starts.push_back(static_cast<size_t>(p - t.bytes.data()) + 1);
    if (t.starts.back() != t.bytes.size() || t.bytes.empty())
        t.starts.push_back(t.bytes.size());
    bytes += t.bytes.size() + t.starts.size() * sizeof(size_t);
    return &(texts[path] = std::move(t));
}

} // namespace lsp
