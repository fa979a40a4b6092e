#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <cstring>

// The yardstick for what the game costs a desktop: a main window with the same size and the
// same two-item menu, and nothing else. With --timer it also runs an empty 50 ms timer, the
// floor of what the game's own timer costs.
int main(int argc, char* argv[]) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(696, 480);
    window.menuBar()->addAction(QStringLiteral("&new"));
    window.menuBar()->addAction(QStringLiteral("&pull"));
    window.setCentralWidget(new QWidget(&window));
    QTimer timer;
    if (argc > 1 && std::strcmp(argv[1], "--timer") == 0) {
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(50);
    }
    window.show();
    return QApplication::exec();
}
