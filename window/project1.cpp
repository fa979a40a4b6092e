#include "rules/random_source.h"
#include "window/session_bus.h"
#include "window/startup.h"
#include "window/tair.h"
#include "window/termination_signals.h"
#include "window_core/resolution.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <exception>
#include <memory>
#include <string>

int main(int argc, char* argv[]) {
    // Before the application object starts a thread, so that every thread inherits the block.
    window::TerminationSignals::block();
    const std::string title = window::applicationTitle(argc > 0 ? argv[0] : "Project1");
    window::keepPixelsAsPixels();
    window::keepToTheSessionBus();
    std::unique_ptr<QApplication> application;
    {
        const window::StartupGuard guard(title);
        application = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setApplicationName(QString::fromStdString(title));
    // The desktop entry's name lets Wayland docks match the window to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELLISK_DESKTOP_ID));
    // A signal to end, one that came during the start-up too, closes every window as its close
    // button would, once an event loop runs: the game's, whose exec() then returns 0, or that
    // of the message box below.
    const window::TerminationSignals endOnSignal([] { QApplication::closeAllWindows(); });
    try {
        window::Tair window(std::make_unique<rules::ClockSeededRandom>());
        // The icon brings the SVG engine and the image plugins with it; the first frame
        // needs neither.
        window::afterFirstFrame(*window.view()->canvas(), [] {
            QApplication::setWindowIcon(
                QIcon(QStringLiteral(":/icons/" VELLISK_DESKTOP_ID ".svg")));
        });
        window.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QString::fromStdString(title),
                              QString::fromLocal8Bit(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QString::fromStdString(title),
                              QStringLiteral("The game window could not be built."));
    }
    return 1;
}
