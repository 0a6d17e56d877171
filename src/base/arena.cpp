#include "base/arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/fatal.h"
#include "base/jobs.h"

// Records, nodes and names are many, small and never given back: they are
// cut from large zero-filled blocks, which saves the heap's own overhead
// per block and keeps what is allocated together close together in memory.
// The blocks stay reachable through their chain to the end of the run.
namespace {
struct Block {
    Block *next;
};
Block *blocks;
std::mutex blocksMutex;
constexpr size_t BLOCK_SIZE = 1 << 20;
}
PER_THREAD ArenaCursor arena;
static PER_THREAD ArenaCursor textArena;

// The first write to each page of a fresh block costs a fault.  When the
// work is spread over threads, a helper takes those faults: it keeps one
// block written through ahead of the threads' need.
namespace {
struct BlockStock {
    std::mutex m;
    std::condition_variable want;
    void *ready = nullptr;
    bool asked = false;
    bool quit = false;
    std::thread helper;

    void Serve();
};
BlockStock *stock;   // never destroyed: its thread is joined at exit
}

void BlockStock::Serve()
{
    std::unique_lock<std::mutex> lk(m);
    for (;;) {
        want.wait(lk, [&] { return quit || asked; });
        if (quit)
            return;
        asked = false;
        lk.unlock();
        void *raw = calloc(1, BLOCK_SIZE);
        if (raw)
            for (size_t at = 0; at < BLOCK_SIZE; at += 4096)
                static_cast<volatile char *>(raw)[at] = 0;
        lk.lock();
        if (ready)
            free(raw);
        else
            ready = raw;
    }
}

static void CHK_StopStock()
{
    {
        std::lock_guard<std::mutex> lk(stock->m);
        stock->quit = true;
    }
    stock->want.notify_one();
    stock->helper.join();
    free(stock->ready);
    stock->ready = nullptr;
}

// A zero-filled block: the stocked one if it is there, and another asked for.
static void *CHK_NewBlock()
{
    if (!JOB_Spread())
        return calloc(1, BLOCK_SIZE);
    static bool made = [] {   // once, whichever thread comes first
        stock = new BlockStock;
        if (!JOB_StartThread(stock->helper, [] { stock->Serve(); }))
            CHK_NoMemory();   // no thread to be had: no memory either
        atexit(CHK_StopStock);
        return true;
    }();
    (void)made;
    void *raw;
    {
        std::lock_guard<std::mutex> lk(stock->m);
        raw = stock->ready;
        stock->ready = nullptr;
        stock->asked = true;
    }
    stock->want.notify_one();
    return raw ? raw : calloc(1, BLOCK_SIZE);
}

static void *CHK_CarveFrom(ArenaCursor &at, size_t n)
{
    n = (n + 15) & ~static_cast<size_t>(15);
    if (static_cast<size_t>(at.end - at.next) < n) {
        void *raw = CHK_NewBlock();
        if (!raw)
            CHK_NoMemory();
        Block *b = static_cast<Block *>(raw);
        {
            std::lock_guard<std::mutex> lk(blocksMutex);
            b->next = blocks;
            blocks = b;
        }
        at.next = static_cast<char *>(raw) + 16;
        at.end = static_cast<char *>(raw) + BLOCK_SIZE;
    }
    void *p = at.next;
    at.next += n;
    return p;
}

void *CHK_Carve(size_t n) { return CHK_CarveFrom(arena, n); }

void *CHK_Alloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        CHK_NoMemory();
    if (count * size <= CHK_SMALL_MAX)
        return CHK_Carve(count * size);
    void *p = calloc(count, size);
    if (!p)
        CHK_NoMemory();
    return p;
}

char *CHK_TextCopy(const char *s, size_t len)
{
    size_t n = len + 1;
    char *p = static_cast<char *>(n <= CHK_SMALL_MAX ? CHK_CarveFrom(textArena, n) : CHK_Alloc(n, 1));
    memcpy(p, s, len);
    p[len] = '\0';
    return p;
}

char *CHK_Strdup(const char *s) { return CHK_TextCopy(s, strlen(s)); }

