#include "window/startup_failure.h"

#include "window/environment.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace window {

namespace {

struct PluginSource {
    std::string_view plugin;
    // The variable that names its display, if it has one.
    const char* displayVariable;
    // The Debian and Ubuntu package that installs it.
    std::string_view package;
};

constexpr std::array<PluginSource, 7> pluginSources{{
    {"wayland", "WAYLAND_DISPLAY", "qt6-wayland"},
    {"wayland-egl", "WAYLAND_DISPLAY", "qt6-wayland"},
    {"xcb", "DISPLAY", "libqt6gui6"},
    {"offscreen", nullptr, "libqt6gui6"},
    {"minimal", nullptr, "libqt6gui6"},
    {"linuxfb", nullptr, "libqt6gui6"},
    {"eglfs", nullptr, "libqt6opengl6"},
}};

const PluginSource* sourceOf(std::string_view plugin) {
    const auto* found =
        std::find_if(pluginSources.begin(), pluginSources.end(),
                     [plugin](const PluginSource& s) { return s.plugin == plugin; });
    return found == pluginSources.end() ? nullptr : found;
}

// QT_QPA_PLATFORM holds plugin names separated by ';', each with optional ":arguments".
bool askedFor(std::string_view plugin) {
    const char* platform = environment("QT_QPA_PLATFORM");
    if (platform == nullptr) {
        return false;
    }
    std::string_view rest = platform;
    while (!rest.empty()) {
        const std::string_view entry = rest.substr(0, rest.find(';'));
        rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
        if (entry.substr(0, entry.find(':')) == plugin) {
            return true;
        }
    }
    return false;
}

bool displayIsThere(const PluginSource* source) {
    return source != nullptr && source->displayVariable != nullptr &&
           environment(source->displayVariable) != nullptr;
}

std::string missingPluginMessage(const std::string& programName, const std::string& plugin) {
    std::string line = programName + ": the Qt platform plugin \"" + plugin + "\" is not installed";
    if (const PluginSource* source = sourceOf(plugin); source != nullptr) {
        line += " (the package " + std::string(source->package) + " brings it)";
    }
    return line;
}

std::string noDisplayMessage(const std::string& programName) {
    const char* platform = environment("QT_QPA_PLATFORM");
    const char* display = environment("DISPLAY");
    const char* wayland = environment("WAYLAND_DISPLAY");
    if (platform != nullptr && display == nullptr && wayland == nullptr) {
        return programName + ": cannot start the display platform \"" + platform + "\"";
    }
    if (display == nullptr && wayland == nullptr) {
        return programName + ": no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    if (display != nullptr) {
        return programName + ": cannot open the display \"" + display + "\"";
    }
    return programName + ": cannot open the Wayland display \"" + wayland + "\"";
}

} // namespace

std::string startupFailureMessage(const std::string& programName,
                                  const std::vector<std::string>& missingPlugins) {
    for (const std::string& plugin : missingPlugins) {
        if (askedFor(plugin) || displayIsThere(sourceOf(plugin))) {
            return missingPluginMessage(programName, plugin);
        }
    }
    return noDisplayMessage(programName);
}

} // namespace window
