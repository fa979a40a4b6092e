#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

// The yardstick for what the game costs a desktop: a main window with the same size and the
// same two-item menu, and nothing else.
int main(int argc, char* argv[]) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(696, 480);
    window.menuBar()->addAction(QStringLiteral("&new"));
    window.menuBar()->addAction(QStringLiteral("&pull"));
    window.setCentralWidget(new QWidget(&window));
    window.show();
    return QApplication::exec();
}
