#include <QApplication>
#include <gtest/gtest.h>

// The window suites need an application object; off screen unless a platform was chosen.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
    const QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Project1"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
