#include "report/asked.h"

#include <cstdio>
#include <cstring>

#include "base/encoding.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/primitives.h"
#include "scan/token.h"

AskedName ASK_Lookup(const char *text)
{
    AskedName asked;
    asked.name.assign(text, strnlen(text, TOK_MAX));
    OUT_Drain();   // the lookup's trace and the report may share a stream
    asked.rec = TREE_Find(asked.name);
    return asked;
}

void ASK_TellMissing(const AskedName &asked)
{
    OUT_Drain();
    fprintf(reports.msgFp, TXT_ROOT_MISSING, ENC_Out(asked.name.c_str()));
}
