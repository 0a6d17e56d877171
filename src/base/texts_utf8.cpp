// The program's texts as UTF-8, for --output-encoding=utf-8, and the
// English ones, for --lang=en.
#include "base/texts.h"

const char *const txtUtf8[TXT_COUNT] = {
#define TEXT(id, ja, en) ja,
#include "base/texts_list.h"
#undef TEXT
};

const char *const txtEn[TXT_COUNT] = {
#define TEXT(id, ja, en) en,
#include "base/texts_list.h"
#undef TEXT
};

const char *const *txtTbl = txtCp932;

void TXT_Select(bool utf8, int lang) { txtTbl = lang == LANG_EN ? txtEn : utf8 ? txtUtf8 : txtCp932; }

const char *TXT_Utf8(TextId id) { return (txtTbl == txtEn ? txtEn : txtUtf8)[id]; }
