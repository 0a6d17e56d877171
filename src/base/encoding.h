// Encodings of the input and the output.  By default both are code page
// 932, and nothing here changes a byte.  With --output-encoding=utf-8 the
// program's texts are written in UTF-8, and texts that came from the input
// (file names, titles, comments, names) are converted to the output
// encoding where the two differ.
#pragma once
#include <cstring>
#include <string>

// The encodings in use, as the settings chose them (ENC_Select).  The
// input is code page 932 or UTF-8, or ENC_AUTO: each file and each text
// is taken as UTF-8 when its bytes are valid UTF-8 holding non-ASCII,
// else as code page 932.
enum { ENC_CP932 = 0, ENC_UTF8 = 1, ENC_AUTO = 2 };
extern int inUtf8;
extern int outUtf8;
void ENC_Select(int in, int out);

// Checks bytes fed in pieces for the auto rule: valid UTF-8 (no overlong
// form, no surrogate, nothing above U+10FFFF) with a byte from 0x80.
struct Utf8Check {
    int need = 0;                  // continuation bytes still to come
    unsigned char lo = 0, hi = 0;  // the range of the next one
    bool bad = false;
    bool nonAscii = false;
    void Feed(const unsigned char *p, size_t n);
    // Whether the bytes so far are UTF-8 by the rule; a sequence cut at
    // the end counts when more may follow.
    bool LooksUtf8(bool whole) const { return !bad && nonAscii && (need == 0 || !whole); }
};

// Whether a text that came from the input is UTF-8.
bool ENC_InputIsUtf8(const char *s);

// First byte of a Shift_JIS double-byte character: 0x81-0x9F, 0xE0-0xFC.
inline bool ENC_IsSjisLead(int c)
{
    return static_cast<unsigned>((c ^ 0x20) - 0xA1) < 60;
}

// The length of the UTF-8 sequence at p (1 for ASCII) with its code point
// in *cp, or 0 when the bytes there make no whole sequence.  p ends with NUL.
int ENC_Utf8Seq(const unsigned char *p, unsigned *cp);

// The text in the output encoding.  The result stays valid until a few
// more calls have been made (it may be a buffer of a small ring).
const char *ENC_Out(const char *s);
// Whether n bytes are ASCII: such a text is written as it is in every
// encoding, ENC_Out(s) == s.
inline bool ENC_IsAsciiBytes(const char *s, size_t n)
{
    unsigned char any = 0;
    for (size_t i = 0; i < n; i++)
        any |= static_cast<unsigned char>(s[i]);
    return any < 0x80;
}
// The text in UTF-8, whatever the output encoding (for the database, the
// site and DOT files); a byte of a UTF-8 text that is not part of valid
// UTF-8 becomes U+FFFD, as in ENC_Out.
std::string ENC_Utf8(const char *s);
// n bytes of a file read in UTF-8 (isUtf8) or code page 932, appended in
// UTF-8: an invalid byte becomes U+FFFD.
void ENC_AppendUtf8(std::string &out, const char *p, size_t n, bool isUtf8);
// Columns a text in the output encoding takes on the screen: its bytes in
// code page 932, where a half-width katakana is one byte and a kanji two.
int ENC_WidthUtf8(const char *s);
inline int ENC_Width(const char *s)
{
    return outUtf8 ? ENC_WidthUtf8(s) : static_cast<int>(strlen(s));
}
