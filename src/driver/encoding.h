// Encodings of the input and the output.  By default both are code page
// 932, and nothing here changes a byte.  With --output-encoding=utf-8 the
// program's texts are written in UTF-8, and texts that came from the input
// (file names, titles, comments, names) are converted to the output
// encoding where the two differ.
#pragma once
#include <string>

extern int inUtf8;    // --input-encoding=utf-8
extern int outUtf8;   // --output-encoding=utf-8

// The text in the output encoding.  The result stays valid until a few
// more calls have been made (it may be a buffer of a small ring).
const char *ENC_Out(const char *s);
// The text in UTF-8, whatever the output encoding (for DOT files).
std::string ENC_Utf8(const char *s);
// Columns a text in the output encoding takes on the screen: its bytes in
// code page 932, where a half-width katakana is one byte and a kanji two.
int ENC_Width(const char *s);
