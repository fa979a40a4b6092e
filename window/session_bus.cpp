#include "window/session_bus.h"

#include "window/environment.h"

#include <QByteArray>
#include <QtGlobal>

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace window {

namespace {

// The user bus of systemd and elogind sessions: a socket of ours at $XDG_RUNTIME_DIR/bus.
std::string userBusSocket() {
    const char* runtime = environment("XDG_RUNTIME_DIR");
    if (runtime == nullptr) {
        return {};
    }
    std::string path = std::string(runtime) + "/bus";
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) ||
        status.st_uid != ::getuid()) {
        return {};
    }
    return path;
}

// A D-Bus address value keeps letters, digits and -_/.\* as they are; the rest is %-escaped.
std::string escapedForAddress(std::string_view value) {
    constexpr std::string_view hex = "0123456789abcdef";
    std::string escaped;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= 'A' && byte <= 'Z') ||
                           std::string_view("-_/.\\*").find(c) != std::string_view::npos;
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += hex.at(byte >> 4U);
            escaped += hex.at(byte & 0xFU);
        }
    }
    return escaped;
}

} // namespace

void keepToTheSessionBus() {
    if (environment("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
        return;
    }
    const std::string socket = userBusSocket();
    // Named outright, so that the bus library has nothing to fall back on; "disabled:" is
    // a transport that no library knows, so a connection to it fails without a launch.
    const std::string address =
        socket.empty() ? std::string("disabled:") : "unix:path=" + escapedForAddress(socket);
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(address));
}

} // namespace window
