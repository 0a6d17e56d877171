// The arena: records, nodes and names are many, small and never given
// back, so they are cut from large zero-filled blocks that stay to the end
// of the run.  An allocation that fails ends the run.
#pragma once
#include <cstddef>

#include "base/per_thread.h"

// Each thread cuts from blocks of its own; the blocks are kept in one
// chain to the end of the run.
void *CHK_Alloc(size_t count, size_t size);
// Allocations up to this size are cut from blocks; larger ones come from
// the heap.
constexpr size_t CHK_SMALL_MAX = 1024;
// Names and texts are cut from blocks of their own: the workers read the
// names while the main thread writes the records, and a name in a cache
// line with a record's counts would be fetched again after every change.
char *CHK_Strdup(const char *s);
char *CHK_TextCopy(const char *s, size_t len);   // len bytes and a NUL

// Where the thread's next small allocation is cut from its block
// (CHK_Carve takes a new block when it is used up): a record or a node is
// cut in line.  It is moved all through the passes, so it has a cache line
// of its own, away from what other threads read.
struct alignas(64) ArenaCursor {
    char *next;
    char *end;
};
extern PER_THREAD ArenaCursor arena;
void *CHK_Carve(size_t n);

template <class T> T *CHK_New()
{
    constexpr size_t n = (sizeof(T) + 15) & ~static_cast<size_t>(15);
    if constexpr (n > CHK_SMALL_MAX)
        return static_cast<T *>(CHK_Alloc(1, sizeof(T)));   // from the heap, as CHK_Alloc gives it
    if (static_cast<size_t>(arena.end - arena.next) >= n) {
        void *p = arena.next;
        arena.next += n;
        return static_cast<T *>(p);
    }
    return static_cast<T *>(CHK_Carve(n));
}
