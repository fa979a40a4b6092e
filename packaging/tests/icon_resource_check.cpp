// Loads the window icon the way the game does, from the resource named by the desktop id,
// and checks that it draws: a missing resource or a missing SVG icon engine both give an
// icon that paints nothing.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QString>

#include <iostream>
#include <set>

namespace {

int fail(const char* message) {
    std::cerr << "icon resource: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        return fail("usage: icon_resource_check <desktop file>");
    }
    const QString desktopFile = QString::fromLocal8Bit(argv[1]);
    const QGuiApplication application(argc, argv);

    const QString id = QStringLiteral(VELLISK_DESKTOP_ID);
    if (QFileInfo(desktopFile).fileName() != id + QStringLiteral(".desktop")) {
        return fail("VELLISK_DESKTOP_ID does not name the desktop file");
    }

    const QString path = QStringLiteral(":/icons/") + id + QStringLiteral(".svg");
    if (!QFile::exists(path)) {
        return fail("the SVG is not in the resource under :/icons/<desktop id>.svg");
    }
    const QIcon icon(path);
    const QImage image = icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull() || image.width() != 64 || image.height() != 64) {
        return fail("the icon does not render at 64x64; is the Qt SVG icon engine installed?");
    }
    // A drawn icon has its field, its targets and their black outlines: many colours.
    std::set<QRgb> colours;
    bool black = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            colours.insert(pixel);
            black = black || (qAlpha(pixel) == 255 && qRed(pixel) < 40 && qGreen(pixel) < 40 &&
                              qBlue(pixel) < 40);
        }
    }
    if (colours.size() < 8 || !black) {
        return fail("the icon renders blank or without its black outlines");
    }
    return 0;
}
