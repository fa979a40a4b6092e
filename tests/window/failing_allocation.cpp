#include "failing_allocation.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the switch tests flip
std::atomic<bool> failNextAllocation{false};
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the switch tests flip
std::atomic<bool> failEveryAllocation{false};

// NOLINTBEGIN(cppcoreguidelines-no-malloc): these are the allocation functions themselves
namespace {

void* allocate(std::size_t size) noexcept {
    if (failNextAllocation.exchange(false) || failEveryAllocation) {
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void* operator new(std::size_t size) {
    if (void* memory = allocate(size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// GoogleTest allocates some of its own with this one, which must free as the others do.
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    return allocate(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t& /*tag*/) noexcept {
    std::free(memory);
}
// NOLINTEND(cppcoreguidelines-no-malloc)
