#include "failing_allocation.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the switch tests flip
std::atomic<bool> failNextAllocation{false};
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the switch tests flip
std::atomic<bool> failEveryAllocation{false};

// NOLINTBEGIN(cppcoreguidelines-no-malloc): these are the allocation functions themselves
void* operator new(std::size_t size) {
    if (failNextAllocation.exchange(false) || failEveryAllocation) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
// NOLINTEND(cppcoreguidelines-no-malloc)
