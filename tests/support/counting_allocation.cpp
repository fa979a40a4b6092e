#include "tests/support/counting_allocation.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

// These replace the allocation functions of the binary that links them. They stand in a
// translation unit of their own: where a delete expression is inlined into the deallocation
// function beside them, GCC 14 takes the malloc inside operator new for a mismatched free.

// NOLINTBEGIN(cppcoreguidelines-no-malloc): these are the allocation functions themselves
namespace {

std::atomic<std::ptrdiff_t>& allocated() {
    static std::atomic<std::ptrdiff_t> bytes{0};
    return bytes;
}

void* allocate(std::size_t size) noexcept {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory != nullptr) {
        allocated().fetch_add(static_cast<std::ptrdiff_t>(malloc_usable_size(memory)),
                              std::memory_order_relaxed);
    }
    return memory;
}

void release(void* memory) noexcept {
    if (memory != nullptr) {
        allocated().fetch_sub(static_cast<std::ptrdiff_t>(malloc_usable_size(memory)),
                              std::memory_order_relaxed);
        std::free(memory);
    }
}

} // namespace

std::ptrdiff_t window::testing::bytesAllocated() {
    return allocated().load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    if (void* memory = allocate(size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    return allocate(size);
}

void operator delete(void* memory) noexcept {
    release(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept {
    release(memory);
}
void operator delete(void* memory, const std::nothrow_t& /*tag*/) noexcept {
    release(memory);
}
// NOLINTEND(cppcoreguidelines-no-malloc)
