#include "window/startup.h"

#include "window/environment.h"
#include "window/startup_failure.h"

#include <QByteArray>
#include <QEvent>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace window {

namespace {

// What the handler keeps, for Qt may log from threads of its own while the application
// object is being made.
struct StartupAccount {
    std::mutex mutex;
    std::string programName;
    std::vector<std::string> missingPlugins;
    std::vector<std::string> heldBack;
    // False once the guard has passed on what was held back: a thread that was already in
    // the handler then says its line at once, rather than into a store nobody reads.
    bool holdingBack = false;
};

StartupAccount& account() {
    static StartupAccount theAccount;
    return theAccount;
}

void writeLine(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
}

// Qt's word that it has no plugin of a name, as in: Could not find the Qt platform plugin "wayland"
// in ""
std::optional<std::string> missingPluginIn(const QMessageLogContext& context,
                                           const QString& message) {
    constexpr std::string_view plugins = "qt.qpa.plugin";
    constexpr std::string_view notFound = "Could not find the Qt platform plugin \"";
    if (context.category == nullptr || context.category != plugins) {
        return std::nullopt;
    }
    const std::string text = message.toStdString();
    if (!text.starts_with(notFound)) {
        return std::nullopt;
    }
    const std::size_t end = text.find('"', notFound.size());
    if (end == std::string::npos) {
        return std::nullopt;
    }
    return text.substr(notFound.size(), end - notFound.size());
}

void startupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    // Formatted before the lock is taken, so that no lock of Qt's is ever taken under it;
    // under it, the handler calls nothing of Qt's.
    std::optional<std::string> missingPlugin = missingPluginIn(context, message);
    std::string line = qFormatLogMessage(type, context, message).toStdString();
    StartupAccount& kept = account();
    const std::scoped_lock lock(kept.mutex);
    if (type == QtFatalMsg) {
        writeLine(startupFailureMessage(kept.programName, kept.missingPlugins));
        std::fflush(stderr);
        // Qt would abort next; nothing has been built that needs tearing down.
        std::_Exit(1);
    }
    if (missingPlugin) {
        kept.missingPlugins.push_back(std::move(*missingPlugin));
    }
    if (kept.holdingBack) {
        kept.heldBack.push_back(std::move(line));
    } else {
        writeLine(line);
    }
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
    {
        StartupAccount& kept = account();
        const std::scoped_lock lock(kept.mutex);
        kept.programName = std::move(programName);
        kept.holdingBack = true;
    }
    qInstallMessageHandler(startupMessageHandler);
}

StartupGuard::~StartupGuard() {
    qInstallMessageHandler(nullptr);
    StartupAccount& kept = account();
    const std::scoped_lock lock(kept.mutex);
    for (const std::string& line : kept.heldBack) {
        writeLine(line);
    }
    kept.heldBack.clear();
    kept.holdingBack = false;
}

} // namespace window
