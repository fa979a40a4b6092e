#pragma once

#include <atomic>

// This binary's allocation functions fail on request, so that a handler meets the
// out-of-memory it would meet on a starved machine. They stand in a translation unit of their
// own: where a delete expression is inlined into the deallocation function beside them, GCC 14
// takes the malloc inside operator new for a mismatched allocation of the free.

// The next allocation fails, once.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the switch tests flip
extern std::atomic<bool> failNextAllocation;
// Every allocation fails until this is cleared.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the switch tests flip
extern std::atomic<bool> failEveryAllocation;
