// The program's texts as code page 932 bytes: this unit is compiled with
// -fexec-charset=CP932 (see CMakeLists.txt).
#include "base/texts.h"

const char *const txtCp932[TXT_COUNT] = {
#define TEXT(id, ja, en) ja,
#include "base/texts_list.h"
#undef TEXT
};
