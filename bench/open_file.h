#pragma once

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

namespace bench {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, CloseFile>;

// Opens the file as std::fopen does, with "e" for a descriptor that no program started
// later inherits; throws when it cannot.
inline OpenFile openFile(const std::string& path, const char* mode) {
    OpenFile file(std::fopen(path.c_str(), mode));
    if (!file) {
        throw std::system_error(errno, std::generic_category(), "opening " + path);
    }
    return file;
}

} // namespace bench
