// SPDX-License-Identifier: GPL-3.0-or-later
#include "MallocCounter.h"

#include <atomic>
#include <cstddef>

// glibc's own entry points; the definitions below interpose on every library's calls.
extern "C" void* __libc_malloc(std::size_t size);
// The definitions below call glibc's own entry points so that they do not call themselves.
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* pointer, std::size_t size);

namespace {
// One counter for the whole process, shared by all threads; relaxed ordering is enough because
// only the total is read, never any ordering against other memory.
std::atomic<long> calls{0};
}

// Each call is counted before it is handed to glibc, whether or not the allocation then succeeds.
extern "C" void* malloc(std::size_t size)
{
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, std::size_t size)
{
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

long MallocCalls()
{
    // Counts are read as a difference of two calls, before and after the measured work.
    return calls.load(std::memory_order_relaxed);
}
