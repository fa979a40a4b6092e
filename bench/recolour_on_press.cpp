#include <QApplication>
#include <QColor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>

namespace {

// The least a Qt widget can do for a hit: a press anywhere paints the whole widget in a new
// random colour, as a hit recolours the game's field. latency_benchmark measures the game's
// press to the screen against it.
class RecolourOnPress final : public QWidget {
public:
    RecolourOnPress() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setWindowTitle(QStringLiteral("Recolour on press"));
    }

protected:
    void mousePressEvent(QMouseEvent* /*event*/) override {
        colour_ = QColor::fromRgb(QRandomGenerator::global()->generate() & 0xFFFFFFU);
        update();
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), colour_);
    }

private:
    QColor colour_ = palette().color(QPalette::Window);
};

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
    const QApplication application(argc, argv);
    RecolourOnPress widget;
    // The size of the game's field.
    widget.resize(696, 440);
    widget.show();
    return QApplication::exec();
}
