#include "window/startup.h"

#include <QByteArray>
#include <QEvent>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace window {

namespace {

std::string& guardedProgramName() {
    static std::string name;
    return name;
}

const char* environment(const char* name) {
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): one thread at start-up
    return value != nullptr && *value != '\0' ? value : nullptr;
}

void startupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (type == QtFatalMsg) {
        const std::string line = noDisplayMessage(guardedProgramName());
        std::fputs(line.c_str(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        // Qt would abort next; nothing has been built that needs tearing down.
        std::_Exit(1);
    }
    // The platform plugin's own account of a failed start would only bury that line;
    // everything else passes through as Qt would print it.
    if (context.category != nullptr && std::strncmp(context.category, "qt.qpa", 6) == 0) {
        return;
    }
    std::fputs(qPrintable(qFormatLogMessage(type, context, message)), stderr);
    std::fputc('\n', stderr);
}

// Watches for the first paint and, once that frame is on its way, runs the action.
class FirstFrameWatch final : public QObject {
public:
    FirstFrameWatch(QWidget& widget, std::function<void()> action)
        : QObject(&widget)
        , action_(std::move(action)) {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so that the frame is sent before the action runs.
            QTimer::singleShot(0, watched, std::move(action_));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

void afterFirstFrame(QWidget& widget, std::function<void()> action) {
    new FirstFrameWatch(
        widget, std::move(action)); // NOLINT(cppcoreguidelines-owning-memory): the widget owns it
}

void keepPixelsAsPixels() {
    if (environment("QT_ENABLE_HIGHDPI_SCALING") == nullptr &&
        environment("QT_SCALE_FACTOR") == nullptr &&
        environment("QT_SCREEN_SCALE_FACTORS") == nullptr) {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
    }
}

StartupGuard::StartupGuard(std::string programName) {
    guardedProgramName() = std::move(programName);
    qInstallMessageHandler(startupMessageHandler);
}

StartupGuard::~StartupGuard() {
    qInstallMessageHandler(nullptr);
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

} // namespace window
