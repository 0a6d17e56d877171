#include "base/encoding.h"

#include <cerrno>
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
            out += *in++;   // EILSEQ or EINVAL: the byte as it is
            inLeft--;
            iconv(cd[t][f], nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

const char *ENC_Out(const char *s)
{
    if (!s || inUtf8 == outUtf8 || ENC_IsAscii(s))
        return s;
    // A few results stay good at once, as printf arguments need; per thread.
    thread_local std::string ring[8];
    thread_local int next;
    std::string &slot = ring[next++ % 8];
    slot = outUtf8 ? ENC_Convert(s, "UTF-8", "CP932") : ENC_Convert(s, "CP932", "UTF-8");
    return slot.c_str();
}

std::string ENC_Utf8(const char *s)
{
    if (!s)
        return "";
    if (inUtf8 || ENC_IsAscii(s))
        return s;
    return ENC_Convert(s, "UTF-8", "CP932");
}

// East Asian wide characters take two columns; half-width katakana and
// the rest below U+1100 one.
static int ENC_CodeWidth(unsigned cp)
{
    if (cp < 0x1100 || (cp >= 0xFF61 && cp <= 0xFF9F))
        return 1;
    return 2;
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

int ENC_Width(const char *s)
{
    if (!outUtf8)
        return static_cast<int>(strlen(s));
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
