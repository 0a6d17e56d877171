#include "base/encoding.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

int inUtf8;
int outUtf8;

void ENC_Select(int in, int out)
{
    inUtf8 = in;
    outUtf8 = out;
}

static bool ENC_IsAscii(const char *s)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; p++)
        if (*p >= 0x80)
            return false;
    return true;
}

// What a UTF-8 lead byte c asks of the bytes after it: how many, and the
// range of the first (the others are 0x80-0xBF).  False for a byte that
// leads no valid sequence.
static bool ENC_Utf8Lead(unsigned c, int &need, unsigned char &lo, unsigned char &hi)
{
    lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        need = 1;
    else if (c >= 0xE0 && c <= 0xEF)
        need = 2, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4)
        need = 3, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else
        return false;
    return true;
}

// The length of the valid sequence at p, 0 for none, where the bytes end
// at end (they may hold a NUL, and a sequence may be cut there).  The
// bytes after p are read only up to the first that does not fit.
static int ENC_ValidSeqBefore(const unsigned char *p, const unsigned char *end)
{
    int need;
    unsigned char lo, hi;
    if (*p < 0x80)
        return 1;
    if (!ENC_Utf8Lead(*p, need, lo, hi) || end - p <= need)
        return 0;
    for (int i = 1; i <= need; i++, lo = 0x80, hi = 0xBF)
        if (p[i] < lo || p[i] > hi)
            return 0;
    return need + 1;
}

// The same in a text that ends with NUL, which no sequence holds.
static int ENC_ValidSeq(const unsigned char *p) { return ENC_ValidSeqBefore(p, p + 4); }

// Invalid bytes in UTF-8 output become U+FFFD, the replacement character.
static const char REPLACEMENT[] = "\xEF\xBF\xBD";

static bool ENC_IsValidUtf8(const char *s)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p;) {
        int n = ENC_ValidSeq(p);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

static std::string ENC_Mended(const char *s)
{
    std::string out;
    ENC_AppendUtf8(out, s, strlen(s), true);
    return out;
}

void Utf8Check::Feed(const unsigned char *p, size_t n)
{
    for (const unsigned char *end = p + n; p < end && !bad; p++) {
        // Sources are mostly ASCII: eight bytes at a time between sequences.
        if (need == 0)
            for (uint64_t w; end - p >= 8 && (memcpy(&w, p, 8), (w & 0x8080808080808080ull) == 0);)
                p += 8;
        if (p == end)
            break;
        unsigned c = *p;
        if (need > 0) {
            if (c < lo || c > hi) {
                bad = true;
                break;
            }
            need--;
            lo = 0x80, hi = 0xBF;
            continue;
        }
        if (c < 0x80)
            continue;
        nonAscii = true;
        if (!ENC_Utf8Lead(c, need, lo, hi))
            bad = true;
    }
}

bool ENC_InputIsUtf8(const char *s)
{
    if (inUtf8 != ENC_AUTO)
        return inUtf8 == ENC_UTF8;
    Utf8Check check;
    check.Feed(reinterpret_cast<const unsigned char *>(s), strlen(s));
    return check.LooksUtf8(true);
}

// Converts with iconv; a byte that does not convert is kept as it is.
// The converters of one thread, closed when it ends.
namespace {
struct Converters {
    iconv_t cd[2][2] = {{(iconv_t)-1, (iconv_t)-1}, {(iconv_t)-1, (iconv_t)-1}};
    ~Converters()
    {
        for (auto &row : cd)
            for (iconv_t c : row)
                if (c != (iconv_t)-1)
                    iconv_close(c);
    }
};
thread_local Converters converters;
}

static std::string ENC_Convert(const char *s, const char *to, const char *from)
{
    iconv_t (&cd)[2][2] = converters.cd;
    int t = strcmp(to, "UTF-8") == 0, f = strcmp(from, "UTF-8") == 0;
    if (cd[t][f] == (iconv_t)-1)
        cd[t][f] = iconv_open(to, from);
    std::string out;
    if (cd[t][f] == (iconv_t)-1)
        return s;
    char *in = const_cast<char *>(s);
    size_t inLeft = strlen(s);
    while (inLeft > 0) {
        char buf[256];
        char *o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(cd[t][f], &in, &inLeft, &o, &oLeft);
        out.append(buf, o - buf);
        if (r == (size_t)-1 && errno != E2BIG) {
            // EILSEQ or EINVAL: the byte as it is, or in UTF-8 the
            // replacement character, so that the output stays valid.
            if (t)
                out += REPLACEMENT;
            else
                out += *in;
            in++;
            inLeft--;
            iconv(cd[t][f], nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

// The ASCII bytes from u on, the same in either encoding, appended as they
// are; returns where they end.
static const unsigned char *ENC_AppendAscii(std::string &out, const unsigned char *u, const unsigned char *end)
{
    const unsigned char *run = u;
    while (u < end && *u < 0x80)
        u++;
    out.append(reinterpret_cast<const char *>(run), static_cast<size_t>(u - run));
    return u;
}

void ENC_AppendUtf8(std::string &out, const char *p, size_t n, bool isUtf8)
{
    const unsigned char *u = reinterpret_cast<const unsigned char *>(p), *end = u + n;
    if (isUtf8) {
        while ((u = ENC_AppendAscii(out, u, end)) < end) {
            int k = ENC_ValidSeqBefore(u, end);
            if (k == 0) {
                out += REPLACEMENT;
                u++;
            } else {
                out.append(reinterpret_cast<const char *>(u), static_cast<size_t>(k));
                u += k;
            }
        }
        return;
    }
    // Code page 932 keeps ASCII as it is: only the other characters, a
    // byte or a pair each, go through iconv.
    iconv_t &cd = converters.cd[1][0];
    if (cd == (iconv_t)-1)
        cd = iconv_open("UTF-8", "CP932");
    while ((u = ENC_AppendAscii(out, u, end)) < end) {
        size_t len = ENC_IsSjisLead(*u) && u + 1 < end ? 2 : 1;
        char *in = reinterpret_cast<char *>(const_cast<unsigned char *>(u));
        size_t inLeft = len;
        char buf[8];
        char *o = buf;
        size_t oLeft = sizeof buf;
        if (cd != (iconv_t)-1 && iconv(cd, &in, &inLeft, &o, &oLeft) != (size_t)-1 && inLeft == 0) {
            out.append(buf, static_cast<size_t>(o - buf));
        } else {
            out += REPLACEMENT;
            len = 1;
            if (cd != (iconv_t)-1)
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        u += len;
    }
}

// The text converted, or as it is when it is in the output encoding
// already (under auto, a text may be): away from ENC_Out's fast path.
static __attribute__((noinline)) const char *ENC_OutConverted(const char *s)
{
    bool textUtf8 = ENC_InputIsUtf8(s);
    if (!outUtf8 && !textUtf8)
        return s;
    if (outUtf8 && textUtf8 && ENC_IsValidUtf8(s))
        return s;
    // A few results stay good at once, as printf arguments need; per thread.
    thread_local std::string ring[8];
    thread_local int next;
    std::string &slot = ring[next++ % 8];
    slot = !outUtf8 ? ENC_Convert(s, "CP932", "UTF-8") : textUtf8 ? ENC_Mended(s) : ENC_Convert(s, "UTF-8", "CP932");
    return slot.c_str();
}

const char *ENC_Out(const char *s)
{
    if (!s || (inUtf8 == outUtf8 && !outUtf8) || ENC_IsAscii(s))
        return s;
    return ENC_OutConverted(s);
}

std::string ENC_Utf8(const char *s)
{
    if (!s)
        return "";
    if (ENC_IsAscii(s))
        return s;
    // Mended as ENC_Out mends it: the database, the site and the graph
    // show a text, and the site hashes a name, as the reports do.
    if (ENC_InputIsUtf8(s))
        return ENC_IsValidUtf8(s) ? s : ENC_Mended(s);
    return ENC_Convert(s, "UTF-8", "CP932");
}

// The bytes each character of the Basic Multilingual Plane takes in code
// page 932, 0 for one it does not have: made once, from every byte and
// every pair that code page 932 gives a character.
static const unsigned char *ENC_Cp932Bytes()
{
    static const unsigned char *const bytes = [] {
        unsigned char *t = new unsigned char[0x10000]();
        iconv_t cd = iconv_open("UTF-8", "CP932");
        if (cd == (iconv_t)-1)
            return static_cast<const unsigned char *>(t);
        auto enter = [&](const char *code, size_t len) {
            char in[2] = {code[0], len > 1 ? code[1] : '\0'}, out[8] = {};
            char *ip = in, *op = out;
            size_t il = len, ol = sizeof out - 1;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            unsigned cp;
            if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1 || il != 0)
                return;
            if (ENC_Utf8Seq(reinterpret_cast<unsigned char *>(out), &cp) > 0 && cp < 0x10000 && !t[cp])
                t[cp] = static_cast<unsigned char>(len);
        };
        for (int b = 0; b < 256; b++) {
            char c[1] = {static_cast<char>(b)};
            if (!ENC_IsSjisLead(b))
                enter(c, 1);
            else
                for (int trail = 0x40; trail <= 0xFC; trail++) {
                    char pair[2] = {static_cast<char>(b), static_cast<char>(trail)};
                    enter(pair, 2);
                }
        }
        iconv_close(cd);
        return static_cast<const unsigned char *>(t);
    }();
    return bytes;
}

// The wide (W) and fullwidth (F) characters of Unicode's East Asian Width
// (Unicode 14), unassigned code points between them included.
static const unsigned wideRanges[][2] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0},
    {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F},
    {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
    {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728},
    {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    {0x2E80, 0x303E}, {0x3041, 0x3247}, {0x3250, 0x4DBF}, {0x4E00, 0xA4C6}, {0xA960, 0xA97C},
    {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6B}, {0xFF01, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x16FE0, 0x1B2FB}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E,
    0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C},
    {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4,
    0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
    {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4,
    0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7F0}, {0x1F90C,
    0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAF6}, {0x20000, 0x3FFFD}
};

static bool ENC_IsWide(unsigned cp)
{
    size_t lo = 0, hi = sizeof wideRanges / sizeof wideRanges[0];
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (cp < wideRanges[mid][0])
            hi = mid;
        else if (cp > wideRanges[mid][1])
            lo = mid + 1;
        else
            return true;
    }
    return false;
}

// The columns a character takes on the screen.  One that code page 932
// has takes those of its bytes there, so that the UTF-8 output lines up
// as the default does; any other takes two when it is wide, else one.
static int ENC_CodeWidth(unsigned cp)
{
    if (cp < 0x80)
        return 1;
    if (cp < 0x10000) {
        if (int n = ENC_Cp932Bytes()[cp])
            return n;
    }
    return ENC_IsWide(cp) ? 2 : 1;
}

int ENC_Utf8Seq(const unsigned char *p, unsigned *cp)
{
    unsigned c = *p;
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0)
        return 0;
    *cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (int i = 1; i < len; i++) {
        if ((p[i] & 0xC0) != 0x80)   // also stops at the NUL
            return 0;
        *cp = (*cp << 6) | (p[i] & 0x3F);
    }
    return len;
}

int ENC_WidthUtf8(const char *s)
{
    int w = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    while (*p) {
        unsigned cp;
        int len = ENC_Utf8Seq(p, &cp);
        if (len == 0) {   // not a whole sequence: one column a byte
            w++;
            p++;
            continue;
        }
        w += ENC_CodeWidth(cp);
        p += len;
    }
    return w;
}
