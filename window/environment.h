#pragma once

#include <cstdlib>

namespace window {

// A variable of the environment, or null where it is unset or empty, which the desktop's
// programs take alike. Read at start-up, while the program has one thread.
inline const char* environment(const char* name) {
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): one thread at start-up
    return value != nullptr && *value != '\0' ? value : nullptr;
}

} // namespace window
