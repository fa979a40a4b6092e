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
    try {
        // A signal to end closes every window as its close button would; exec() returns 0.
        const window::TerminationSignals endOnSignal([] { QApplication::closeAllWindows(); });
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
