#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The least a Qt widget can do for the game's volleys: "pull" puts five squares in the left
// half, a 50 ms timer moves each 5 pixels to the right while any is on the field, and only
// the squares' old and new places are repainted.
class Squares final : public QWidget {
public:
    explicit Squares(QWidget* parent)
        : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, &Squares::step);
    }

    void pull() {
        for (int i = 0; i < 5; ++i) {
            const QRect square(QRandomGenerator::global()->bounded(std::max(width() / 2, 1)),
                               QRandomGenerator::global()->bounded(std::max(height() - 10, 1)), 20,
                               10);
            squares_.push_back(square);
            update(square);
        }
        if (!timer_.isActive()) {
            timer_.start();
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Button));
        for (const QRect& square : squares_) {
            if (square.intersects(event->rect())) {
                painter.fillRect(square, Qt::black);
                painter.fillRect(square.adjusted(1, 1, -1, -1), Qt::red);
            }
        }
    }

private:
    void step() {
        std::erase_if(squares_, [this](QRect& square) {
            update(square);
            square.translate(5, 0);
            update(square);
            return square.left() > width();
        });
        if (squares_.empty()) {
            timer_.stop();
        }
    }

    std::vector<QRect> squares_;
    QTimer timer_;
};

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
    const QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Five squares"));
    window.resize(696, 480);
    window.menuBar()->addAction(QStringLiteral("&new"));
    auto* squares = new Squares(&window);
    QObject::connect(window.menuBar()->addAction(QStringLiteral("&pull")), &QAction::triggered,
                     squares, &Squares::pull);
    window.setCentralWidget(squares);
    window.show();
    return QApplication::exec();
}
