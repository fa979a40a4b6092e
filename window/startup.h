#pragma once

#include <functional>
#include <string>

class QWidget;

namespace window {

// Turns Qt's high-DPI scaling off, unless the user asked for it, so that pixels stay
// pixels. Must run before the application object exists.
void keepPixelsAsPixels();

// While the application object is being made, a platform that cannot start ends the
// program with one clear line on standard error and exit code 1, instead of an abort.
// What Qt says meanwhile is held back, and passed on only if the start succeeds.
class StartupGuard {
public:
    explicit StartupGuard(std::string programName);
    StartupGuard(const StartupGuard&) = delete;
    StartupGuard& operator=(const StartupGuard&) = delete;
    StartupGuard(StartupGuard&&) = delete;
    StartupGuard& operator=(StartupGuard&&) = delete;
    ~StartupGuard();
};

// Runs `action` once, when `widget` has painted its first frame: for what the first frame
// does not need, so that it does not keep the window waiting.
void afterFirstFrame(QWidget& widget, std::function<void()> action);

} // namespace window
