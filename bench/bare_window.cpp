#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>

#include <cstring>

// The yardstick for what the game costs a desktop: a main window with the same size and the
// same two-item menu, and nothing else. With --timer it also runs an empty 50 ms timer, the
// floor of what the game's own timer costs; with --scroll-bar it shows a plain scroll bar at
// the bottom, drawn by the style as the game's are.
int main(int argc, char* argv[]) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
    const QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(696, 480);
    window.menuBar()->addAction(QStringLiteral("&new"));
    window.menuBar()->addAction(QStringLiteral("&pull"));
    auto* field = new QWidget(&window);
    window.setCentralWidget(field);
    QTimer timer;
    const bool withTimer = argc > 1 && std::strcmp(argv[1], "--timer") == 0;
    const bool withBar = argc > 1 && std::strcmp(argv[1], "--scroll-bar") == 0;
    if (withTimer) {
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(50);
    }
    if (withBar) {
        auto* bar = new QScrollBar(Qt::Horizontal, field);
        bar->setGeometry(0, 420, 696, bar->sizeHint().height());
        bar->setRange(0, 100);
        bar->setPageStep(600);
    }
    window.show();
    return QApplication::exec();
}
