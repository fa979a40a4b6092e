#include "window/tair.h"

#include "rules/function_ref.h"
#include "rules/random_source.h"
#include "window/field_view.h"
#include "window/frame_fitter.h"
#include "window/frame_pacer.h"
#include "window_core/field.h"
#include "window_core/form_description.h"
#include "window_core/pointer_router.h"
#include "window_core/resolution.h"
#include "window_core/session.h"
#include "window_core/stacking_list.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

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
    // Where the system has no font of that name, the desktop's own font stands in: the menu
    // bar has resolved it already, where fontconfig's search for a stand-in would be slow.
    // Looking the name up lists every family, so the answer is kept for the run.
    static const QString family = [] {
        const QString wanted = qs(form::fontName);
        return QFontDatabase::hasFamily(wanted) ? wanted : QFontInfo(QApplication::font()).family();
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

} // namespace

Tair::Tair(std::unique_ptr<rules::RandomSource> random, int dotsPerInch)
    : random_(std::move(random))
    , dotsPerInch_(dotsPerInch == 0 ? screenDotsPerInch() : dotsPerInch)
    , labelFont_(windowFont(dotsPerInch_))
    , session_(measureIn(labelFont_), *random_)
    , reportFailure_([this](const QString& title, const QString& message) {
        QMessageBox::critical(this, title, message);
    })
    , movetimer(new QTimer(this))
    , MainMenu1(menuBar())
    , new1(MainMenu1->addAction(qs(form::newCaption)))
    , pull1(MainMenu1->addAction(qs(form::pullCaption)))
    , view_(new FieldView(session_.field(), *this, this))
    , pacer_(new FramePacer(*view_->canvas()))
    , ticks_(*movetimer, form::tickInterval, [this] { movetimerTimer(); })
    , accessibility_(*view_->canvas(), *MainMenu1) {
    setWindowTitle(qs(form::caption));
    resize(form::outerWidth, form::outerHeight);
    // The outer size includes the frame, which is known only once the window is shown.
    new FrameFitter(*this, QSize(form::outerWidth, form::outerHeight),
                    [this](rules::FunctionRef<void()> step) { handle(step); });
    // The labels take the window's font; the menu bar keeps the desktop's own.
    view_->canvas()->setFont(labelFont_);
    setCentralWidget(view_);

    // The form's own name for it.
    movetimer->setObjectName(QStringLiteral("movetimer"));
    // The menu tells assistive technology that focus went to its item; it is in the field
    // again once the menu is done with the command. Guarded apart, so that the command runs
    // even when that fails.
    connect(new1, &QAction::triggered, this, [this] {
        handle([this] { accessibility_.returnFocusAfterMenu(); });
        newClick();
    });
    connect(pull1, &QAction::triggered, this, [this] {
        handle([this] { accessibility_.returnFocusAfterMenu(); });
        pullClick();
    });

    // A failure here ends the program, so it runs unguarded, and the window is the game's
    // one window only once it is whole.
    FormCreate();
    showResult();
    air = this;
}

Tair::~Tair() {
    // The view reads the field, which goes before Qt deletes the window's children.
    delete takeCentralWidget();
    if (air == this) {
        air = nullptr;
    }
}

void Tair::FormCreate() {
    session_.start(SessionStart{dotsPerInch_, QFontMetrics(labelFont_).height(),
                                view_->styleScrollBarThickness(), view_->width(), view_->height()});
}

void Tair::pullClick() {
    handle([this] { session_.pull(); });
}

void Tair::movetimerTimer() {
    handle([this] { session_.tick(); });
}

void Tair::newClick() {
    handle([this] { session_.startNew(); });
}

void Tair::pointerPressed(const PointerEvent& event) {
    handle([this, &event] { session_.press(event); });
}

void Tair::pointerReleased(const PointerEvent& event) {
    handle([this, &event] { session_.release(event); });
}

void Tair::fieldResized(int width, int height) {
    handle([this, width, height] { session_.resize(width, height); });
}

void Tair::scrolled(ScrollAxis axis, int position) {
    handle([this, axis, position] { session_.scrollTo(axis, position); });
}

// The field shrinks by the bars as they are drawn, so it follows the style's thickness.
void Tair::scrollBarThicknessChanged(int thickness) {
    handle([this, thickness] { session_.setScrollBarThickness(thickness); });
}

// Reported once the frame is over, through the same guard as any handler: a message box
// must not open inside a paint.
void Tair::paintFailed(std::exception_ptr failure) noexcept {
    try {
        QTimer::singleShot(0, this,
                           [this, failure] { handle([&] { std::rethrow_exception(failure); }); });
    } catch (...) { // NOLINT(bugprone-empty-catch): the frame is lost; the next change repaints
    }
}

template <class Event>
void Tair::handle(Event&& event) noexcept {
    // The messages are literals: reporting that memory ran out must not need any.
    try {
        event();
        showResult();
    } catch (const std::bad_alloc&) {
        report(QStringLiteral("Out of memory."));
    } catch (const std::exception& error) {
        report(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report(QStringLiteral("An unknown error occurred."));
    }
    // Also after a failure: the timer, once needed, stays running.
    wakeForTicksWhileTargetsFly();
}

void Tair::report(const QString& message) noexcept {
    // A failing timer would otherwise stack a new box every tick while the first is open.
    if (reporting_) {
        return;
    }
    reporting_ = true;
    // What the event did before it failed is shown whole, since what reached the screen is
    // not known; the report goes out even if that fails too.
    try {
        session_.settle();
        view_->showLayout();
        view_->canvas()->update();
        accessibility_.announceChanges();
    } catch (...) { // NOLINT(bugprone-empty-catch): the report below says what went wrong
    }
    try {
        reportFailure_(QApplication::applicationName(), message);
    } catch (...) { // NOLINT(bugprone-empty-catch): nothing is left to report a failure with
    }
    reporting_ = false;
}

void Tair::wakeForTicksWhileTargetsFly() noexcept {
    ticks_.setWanted(session_.field().elements().targetCount() > 0);
}

void Tair::showResult() {
    const SessionChanges changes = session_.takeChanges();
    if (changes.layoutChanged) {
        view_->showLayout();
    }
    pacer_->request(changes.dirty);
    accessibility_.announceChanges();
}

} // namespace window
