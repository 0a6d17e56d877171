// Token reader: names into tokBuf, constants stepped over as wholes,
// everything else one character at a time; newlines are tokens.
#pragma once

constexpr int TOK_MAX = 64;       // longer names are cut
constexpr int TOK_NAME = 'A';
constexpr int TOK_CONST = '0';
constexpr int TOK_DEFINE = 254;   // pushed back for a #define line

extern char tokBuf[TOK_MAX + 1];

int TOK_Get();
void TOK_SkipCharRest(int c);
