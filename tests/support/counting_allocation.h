#pragma once

#include <cstddef>

namespace window::testing {

// The bytes this program's allocation functions hand out and have not had back, by the size
// the heap gives each block. A binary that links this counts every new and delete.
[[nodiscard]] std::ptrdiff_t bytesAllocated();

} // namespace window::testing
