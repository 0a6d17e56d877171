// Token reader: names into tokBuf, constants stepped over as wholes,
// everything else one character at a time; newlines are tokens.
#pragma once
#include "scan/scan_state.h"

constexpr int TOK_NAME = 'A';
constexpr int TOK_CONST = '0';
constexpr int TOK_DEFINE = 254;   // pushed back for a #define line

void TOK_InitClasses();   // once, before the first TOK_Get
int TOK_Get(Source &src);
void TOK_SkipCharConst(Source &src);   // with --lenient, after the opening quote
