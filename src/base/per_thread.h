// What every thread keeps for itself, and the small helpers of threads
// that differ between machines.
#pragma once
#include <cstdio>
#include <thread>

// __thread rather than thread_local: the state is plain data, and needs no
// guard on every access for a first use.
#define PER_THREAD __thread

// A short wait in a spin loop: the pause instruction where there is one,
// else a yield.
inline void CPU_Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#else
    std::this_thread::yield();
#endif
}

// fwrite without taking the stream's lock, where the C library has it.
inline size_t FWRITE_Unlocked(const void *p, size_t size, size_t n, FILE *fp)
{
#if defined(__GLIBC__)
    return fwrite_unlocked(p, size, n, fp);
#else
    return fwrite(p, size, n, fp);
#endif
}
