#include "window/startup_failure.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <stdlib.h> // NOLINT(modernize-deprecated-headers): setenv and unsetenv are POSIX
#include <string>
#include <vector>

namespace window {
namespace {

constexpr std::array<const char*, 3> variables{"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};

struct StartupCase {
    const char* name;
    // QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY; null where unset.
    std::array<const char*, 3> environment;
    std::vector<std::string> missingPlugins;
    std::string expected;
};

void PrintTo(const StartupCase& row, std::ostream* out) {
    *out << row.name;
}

// Sets the three variables for one row and puts back what the suite ran with.
class StartupFailureTest : public ::testing::TestWithParam<StartupCase> {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            const char* value = std::getenv(variables.at(i)); // NOLINT(concurrency-mt-unsafe)
            saved_.at(i) = value == nullptr ? std::nullopt : std::optional<std::string>(value);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            const std::optional<std::string>& saved = saved_.at(i);
            set(variables.at(i), saved ? saved->c_str() : nullptr);
        }
    }
    static void set(const char* name, const char* value) {
        if (value == nullptr) {
            ::unsetenv(name); // NOLINT(concurrency-mt-unsafe): the tests run on one thread
        } else {
            ::setenv(name, value, 1); // NOLINT(concurrency-mt-unsafe)
        }
    }

private:
    std::array<std::optional<std::string>, 3> saved_{};
};

TEST_P(StartupFailureTest, NamesWhatIsMissing) {
    const StartupCase& row = GetParam();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        set(variables.at(i), row.environment.at(i));
    }
    EXPECT_EQ(startupFailureMessage("Project1", row.missingPlugins), row.expected);
}

const std::string xcbMissing =
    R"(Project1: the Qt platform plugin "xcb" is not installed (the package libqt6gui6 brings it))";
const std::string waylandMissing =
    R"(Project1: the Qt platform plugin "wayland" is not installed (the package qt6-wayland brings it))";

INSTANTIATE_TEST_SUITE_P(
    Environments, StartupFailureTest,
    ::testing::Values(
        StartupCase{"no display at all",
                    {nullptr, nullptr, nullptr},
                    {},
                    "Project1: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        StartupCase{"empty variables count as unset",
                    {"", "", ""},
                    {},
                    "Project1: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        StartupCase{"an X display that does not answer",
                    {nullptr, ":5", nullptr},
                    {},
                    R"(Project1: cannot open the display ":5")"},
        StartupCase{"a Wayland display that does not answer",
                    {nullptr, nullptr, "wayland-1"},
                    {},
                    R"(Project1: cannot open the Wayland display "wayland-1")"},
        StartupCase{"both displays named, X11 said first",
                    {nullptr, ":5", "wayland-1"},
                    {},
                    R"(Project1: cannot open the display ":5")"},
        StartupCase{"a platform asked for without any display",
                    {"vnc", nullptr, nullptr},
                    {},
                    R"(Project1: cannot start the display platform "vnc")"},
        StartupCase{"the X11 plugin missing beside its display",
                    {nullptr, ":0", nullptr},
                    {"xcb"},
                    xcbMissing},
        StartupCase{"the Wayland plugin missing beside its display",
                    {nullptr, ":0", "wayland-0"},
                    {"wayland", "xcb"},
                    waylandMissing},
        StartupCase{"a missing Wayland plugin is no reason without a Wayland display",
                    {nullptr, ":0", nullptr},
                    {"wayland"},
                    R"(Project1: cannot open the display ":0")"},
        StartupCase{"the first plugin asked for in a list",
                    {"wayland;xcb", nullptr, nullptr},
                    {"wayland", "xcb"},
                    waylandMissing},
        StartupCase{"a plugin asked for with arguments",
                    {"xcb:nomitshm", nullptr, nullptr},
                    {"xcb"},
                    xcbMissing},
        StartupCase{
            "a later entry of the list", {"eglfs;xcb", nullptr, nullptr}, {"xcb"}, xcbMissing},
        StartupCase{"a plugin of no known package",
                    {"vnc", nullptr, nullptr},
                    {"vnc"},
                    R"(Project1: the Qt platform plugin "vnc" is not installed)"},
        StartupCase{"a name that only begins like a plugin",
                    {"xcbx", nullptr, nullptr},
                    {"xcb"},
                    R"(Project1: cannot start the display platform "xcbx")"}));

} // namespace
} // namespace window
