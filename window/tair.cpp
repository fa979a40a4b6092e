#include "window/tair.h"

#include "window/form_description.h"
#include "window/frame_fitter.h"
#include "window/resolution.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

namespace window {

Tair* air = nullptr; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

namespace {

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int screenDotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? form::designDotsPerInch
                             : static_cast<int>(std::lround(screen->logicalDotsPerInch()));
}

QFont windowFont(int dotsPerInch) {
    // Where the system has no font of that name, fontconfig picks a sans one. That search
    // is slow, so the family it settles on is remembered for the rest of the run.
    static const QString family = [] {
        QFont wanted{qs(form::fontName)};
        wanted.setStyleHint(QFont::SansSerif);
        wanted.setPixelSize(form::fontPixelHeight);
        return QFontInfo(wanted).family();
    }();
    QFont font{family};
    font.setPixelSize(fontPixelHeightAt(dotsPerInch));
    return font;
}

Field::TextMeasure measureIn(const QFont& font) {
    return [metrics = QFontMetrics(font)](std::string_view text) {
        return TextSize{metrics.horizontalAdvance(qs(text)), metrics.height()};
    };
}

// A display refresh at 60 Hz.
constexpr qint64 frameMilliseconds = 16;

} // namespace

Tair::Tair(std::unique_ptr<rules::RandomSource> random, int dotsPerInch)
    : random_(std::move(random))
    , dotsPerInch_(dotsPerInch == 0 ? screenDotsPerInch() : dotsPerInch)
    , labelFont_(windowFont(dotsPerInch_))
    , field_(measureIn(labelFont_))
    , game_(field_, *random_)
    , router_(field_.elements(), *this)
    , reportFailure_([this](const QString& title, const QString& message) {
        QMessageBox::critical(this, title, message);
    })
    , movetimer(new QTimer(this))
    , MainMenu1(menuBar())
    , new1(MainMenu1->addAction(qs(form::newCaption)))
    , pull1(MainMenu1->addAction(qs(form::pullCaption)))
    , view_(new FieldView(field_, *this, this))
    , frameTimer_(new QTimer(this))
    , accessibility_(*view_->canvas()) {
    air = this;
    setWindowTitle(qs(form::caption));
    resize(form::outerWidth, form::outerHeight);
    // The outer size includes the frame, which is known only once the window is shown.
    new FrameFitter(*this, QSize(form::outerWidth, form::outerHeight));
    // The labels take the window's font; the menu bar keeps the desktop's own.
    view_->canvas()->setFont(labelFont_);
    setCentralWidget(view_);
    field_.setScrollBarThickness(view_->scrollBarThickness());

    const int textHeight = QFontMetrics(labelFont_).height();
    for (const form::LabelPlace& place : form::labels) {
        field_.placeLabel(place.label, scaledLabelCoordinate(place.left, dotsPerInch_, textHeight),
                          scaledLabelCoordinate(place.top, dotsPerInch_, textHeight),
                          std::string(place.caption));
    }

    frameTimer_->setSingleShot(true);
    connect(frameTimer_, &QTimer::timeout, this, &Tair::paintFrame);

    movetimer->setTimerType(Qt::PreciseTimer);
    movetimer->setInterval(form::tickInterval);
    connect(movetimer, &QTimer::timeout, this, &Tair::movetimerTimer);
    movetimer->start();

    connect(new1, &QAction::triggered, this, &Tair::newClick);
    connect(pull1, &QAction::triggered, this, &Tair::pullClick);

    FormCreate();
    showResult();
}

Tair::~Tair() {
    // The view reads the field, which goes before Qt deletes the window's children.
    delete takeCentralWidget();
    if (air == this) {
        air = nullptr;
    }
}

void Tair::FormCreate() {
    game_.FormCreate();
}

void Tair::pullClick() {
    handle([this] { game_.pullClick(); });
}

void Tair::movetimerTimer() {
    handle([this] { game_.movetimerTimer(); });
}

void Tair::newClick() {
    handle([this] { game_.newClick(); });
}

// Shots arrive from the pointer router, inside the guarded handling of a press or release.
void Tair::vanilla(TargetId target, const Shot& /*shot*/) {
    game_.vanilla(target);
}

void Tair::FormClick() {
    game_.FormClick();
}

template <class Handler>
void Tair::handle(Handler&& handler) noexcept {
    try {
        handler();
        showResult();
    } catch (const std::bad_alloc&) {
        report(tr("Out of memory."));
    } catch (const std::exception& error) {
        report(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report(tr("An unknown error occurred."));
    }
}

void Tair::report(const QString& message) noexcept {
    // A failing timer would otherwise stack a new box every tick while the first is open.
    if (reporting_) {
        return;
    }
    reporting_ = true;
    try {
        showResult();
        reportFailure_(QApplication::applicationName(), message);
    } catch (...) { // NOLINT(bugprone-empty-catch): nothing is left to report a failure with
    }
    reporting_ = false;
}

void Tair::showResult() {
    field_.layOutScrollBars();
    view_->showLayout(field_.scrollLayout());
    accessibility_.announceChanges();
    if (field_.takeRepaintRequest()) {
        requestFrame();
    }
}

void Tair::requestFrame() {
    // At most one frame per display refresh, and painting takes at most half the time, so
    // that a flood of input on a crowded field is never starved. A lone change is still
    // painted at once.
    if (frameTimer_->isActive()) {
        return;
    }
    const qint64 interval =
        std::max(frameMilliseconds, 2 * view_->canvas()->lastPaintMilliseconds());
    const qint64 sinceLastFrame = lastFrame_.isValid() ? lastFrame_.elapsed() : interval;
    if (sinceLastFrame >= interval) {
        paintFrame();
    } else {
        frameTimer_->start(static_cast<int>(interval - sinceLastFrame));
    }
}

void Tair::paintFrame() {
    lastFrame_.start();
    view_->canvas()->update();
}

void Tair::pointerPressed(const PointerEvent& event) {
    handle([this, &event] { router_.press(event); });
}

void Tair::pointerReleased(const PointerEvent& event) {
    handle([this, &event] { router_.release(event, field_.fieldWidth(), field_.fieldHeight()); });
}

void Tair::fieldResized(int width, int height) {
    handle([this, width, height] { field_.resize(width, height); });
}

void Tair::scrolled(ScrollAxis axis, int position) {
    handle([this, axis, position] { field_.scrollTo(axis, position); });
}

} // namespace window
