// The program's texts as UTF-8, for --output-encoding=utf-8.
#include "base/texts.h"

const char *const txtUtf8[TXT_COUNT] = {
#define TEXT(id, text) text,
#include "base/texts_list.h"
#undef TEXT
};

const char *const *txtTbl = txtCp932;

void TXT_Select(bool utf8) { txtTbl = utf8 ? txtUtf8 : txtCp932; }
