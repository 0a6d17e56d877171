#include "decl/nametbl.h"

#include <cstring>

std::vector<const char *> nameTbl;
int nameCnt;

static const char *const keywords[] = {
    "", "auto", "break", "case", "char", "const", "continue", "default",
    "defined", "do", "double", "else", "enum", "extern", "float", "for",
    "goto", "if", "int", "long", "register", "return", "short", "signed",
    "sizeof", "static", "struct", "switch", "typedef", "typeof", "union",
    "unsigned", "void", "volatile", "while",
};

void NAME_Init()
{
    nameTbl.assign(std::begin(keywords), std::end(keywords));
    nameCnt = static_cast<int>(nameTbl.size());
}

// Binary search; on a miss *slot is the number of entries below the key.
static int NAME_Search(const char *const *tbl, int n, const char *key, int *slot)
{
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = (lo + hi - 1) / 2;
        int d = strcmp(key, tbl[mid]);   // strcmp compares bytes as unsigned
        if (d < 0)
            hi = mid;
        else if (d > 0)
            lo = mid + 1;
        else
            return mid;
    }
    *slot = lo;
    return -1;
}

int NAME_Find(const char *const *tbl, int n, const char *key)
{
    int slot;
    return NAME_Search(tbl, n, key, &slot);
}

int NAME_Insert(std::vector<const char *> &tbl, int &n, const char *s)
{
    int slot;
    if (NAME_Search(tbl.data(), n, s, &slot) >= 0)
        return -1;
    tbl.resize(n);
    tbl.insert(tbl.begin() + slot, s);
    n++;
    return 0;
}
