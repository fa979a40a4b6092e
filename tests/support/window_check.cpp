#include "tests/support/window_check.h"

#include "rules/colour.h"
#include "rules/random_source.h"
#include "tests/support/window_parts.h"
#include "tests/support/window_steps.h"
#include "window/field_view.h"
#include "window/tair.h"
#include "window_core/auto_scroll.h"
#include "window_core/field.h"
#include "window_core/form_description.h"
#include "window_core/pointer_router.h"
#include "window_core/session.h"
#include "window_core/stacking_list.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <ios>
#include <limits>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VELLISK_CHECK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLISK_CHECK_ASAN 1
#endif
#endif
#ifdef VELLISK_CHECK_ASAN
// From the sanitizer's allocator interface, whose header GCC does not install.
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
std::size_t __sanitizer_get_allocated_size(const volatile void* block);
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
}
#endif

namespace window::check {

namespace {

// The same draws for the window and the model: two sources from one seed, which fail alike
// when told to.
class SeededRandom final : public rules::RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed)
        : engine_(seed) {}
    void seedFromClock() override {}
    std::int32_t drawBelow(std::int32_t bound) override {
        if (drawsBeforeFailure_ && (*drawsBeforeFailure_)-- == 0) {
            drawsBeforeFailure_.reset();
            throw std::runtime_error("no more numbers");
        }
        const std::uint64_t value = engine_();
        return bound > 0 ? static_cast<std::int32_t>(value % static_cast<std::uint64_t>(bound)) : 0;
    }
    // The draw after the next `draws` throws, once.
    void failAfter(int draws) { drawsBeforeFailure_ = std::max(draws, 0); }

private:
    std::mt19937_64 engine_;
    std::optional<int> drawsBeforeFailure_;
};

// Holds back the platform's word that the window is exposed, as a compositor that maps a
// new window late does: until Qt hears it the window is not mapped, and paints nothing.
class ExposeHold final : public QObject {
public:
    explicit ExposeHold(QWidget& widget)
        : widget_(widget)
        , window_(*widget.windowHandle()) {
        window_.installEventFilter(this);
        widget_.installEventFilter(this);
    }
    ~ExposeHold() override {
        window_.removeEventFilter(this);
        widget_.removeEventFilter(this);
    }
    ExposeHold(const ExposeHold&) = delete;
    ExposeHold& operator=(const ExposeHold&) = delete;
    ExposeHold(ExposeHold&&) = delete;
    ExposeHold& operator=(ExposeHold&&) = delete;

    // Qt takes the window for exposed all the same, so a repaint that a step asks for, such
    // as a press on the menu bar makes, can bring the first frame before its time.
    [[nodiscard]] bool paintedWhileHeld() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_) {
            painted_ = painted_ || event->type() == QEvent::Paint;
            return false;
        }
        return event->type() == QEvent::Expose;
    }

private:
    QWidget& widget_;
    QWindow& window_;
    bool painted_ = false;
};

std::string text(const QRect& rect) {
    std::ostringstream out;
    out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    return out.str();
}

MouseButton buttonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::left;
    case Qt::RightButton:
        return MouseButton::right;
    case Qt::MiddleButton:
        return MouseButton::middle;
    default:
        return MouseButton::other;
    }
}

// What a mouse event on the canvas is to the input rules: client pixels as 16-bit values.
PointerEvent pointerOf(const QMouseEvent& event, bool doubleClick) {
    PointerEvent pointer;
    pointer.button = buttonOf(event.button());
    const auto wrap16 = [](double value) {
        const auto whole = static_cast<std::int64_t>(std::floor(value));
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(whole & 0xFFFF));
    };
    pointer.x = wrap16(event.position().x());
    pointer.y = wrap16(event.position().y());
    pointer.doubleClick = doubleClick;
    return pointer;
}

QRgb colourOf(rules::Colour colour, const QPalette& palette) {
    if (!colour.isSystem()) {
        return qRgb(colour.red(), colour.green(), colour.blue());
    }
    return colour.system() == rules::SystemColour::buttonFace
               ? palette.color(QPalette::Active, QPalette::Button).rgb()
               : palette.color(QPalette::Active, QPalette::WindowText).rgb();
}

// The whole field as it must look: background, opaque labels, then outlined targets.
QImage wholeRepaint(const Field& field, QSize size, const QFont& font, const QPalette& palette) {
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    const QColor background = QColor::fromRgb(colourOf(field.background(), palette));
    QPainter painter(&image);
    painter.fillRect(image.rect(), background);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(colourOf(rules::clWindowText, palette)));
    for (const LabelElement& label : field.elements().labels()) {
        const QRect box(label.left, label.top, label.width, label.height);
        painter.fillRect(box, background);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QString::fromStdString(label.text));
    }
    field.elements().forEachTargetOldestFirst([&](const TTarget& target) {
        const QRect box(target.left, target.top, TTarget::width, TTarget::height);
        painter.fillRect(box, Qt::black);
        painter.fillRect(box.adjusted(1, 1, -1, -1),
                         QColor::fromRgb(colourOf(target.colour, palette)));
    });
    return image;
}

std::string firstDifference(const QImage& shown, const QImage& expected) {
    if (shown.size() != expected.size()) {
        return "the screen shows " + std::to_string(shown.width()) + "x" +
               std::to_string(shown.height()) + " pixels where " +
               std::to_string(expected.width()) + "x" + std::to_string(expected.height()) +
               " were expected";
    }
    // Both are 32-bit RGB, where equal rows hold equal bytes; a row that differs is searched.
    const auto rowBytes = static_cast<std::size_t>(shown.width()) * sizeof(QRgb);
    for (int y = 0; y < shown.height(); ++y) {
        if (std::memcmp(shown.constScanLine(y), expected.constScanLine(y), rowBytes) == 0) {
            continue;
        }
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb seen = shown.pixel(x, y) & 0xFFFFFFU;
            const QRgb wanted = expected.pixel(x, y) & 0xFFFFFFU;
            if (seen != wanted) {
                std::ostringstream out;
                out << "pixel " << x << "," << y << " is #" << std::hex << seen << ", expected #"
                    << wanted;
                return out.str();
            }
        }
    }
    return {};
}

// The label's child of the field, the screen's order being top to bottom.
std::array<ScoreLabel, 3> screenOrder(const Field& field) {
    std::array<ScoreLabel, 3> order{ScoreLabel::targets, ScoreLabel::hits, ScoreLabel::misses};
    std::stable_sort(order.begin(), order.end(), [&](ScoreLabel a, ScoreLabel b) {
        const LabelElement& first = field.elements().label(a);
        const LabelElement& second = field.elements().label(b);
        return std::pair(first.top, first.left) < std::pair(second.top, second.left);
    });
    return order;
}

struct Told {
    std::string text;
    QRect place;
};

// Bytes the program holds on the heap. glibc counts what it keeps in its arenas and what it
// maps for large blocks apart, and where a block of a given size goes depends on what was
// freed before, so both count. Under AddressSanitizer its allocator serves every block.
#ifdef VELLISK_CHECK_ASAN
// The sanitizer's own count is kept per thread and merged without a lock, so a pool thread
// that has just ended can leave it megabytes off for a moment; its allocator's hooks keep an
// exact count of every block from the moment they are installed.
std::atomic<std::ptrdiff_t> bytesSinceHooked{0};

void countMalloc(const volatile void* /*block*/, std::size_t size) {
    bytesSinceHooked.fetch_add(static_cast<std::ptrdiff_t>(size), std::memory_order_relaxed);
}

void countFree(const volatile void* block) {
    bytesSinceHooked.fetch_sub(static_cast<std::ptrdiff_t>(__sanitizer_get_allocated_size(block)),
                               std::memory_order_relaxed);
}
#endif

std::size_t heapInUse() {
#ifdef VELLISK_CHECK_ASAN
    static const std::size_t whenHooked = [] {
        const std::size_t before = __sanitizer_get_current_allocated_bytes();
        if (__sanitizer_install_malloc_and_free_hooks(countMalloc, countFree) == 0) {
            std::fputs("window check: the sanitizer took no allocator hooks\n", stderr);
            std::abort();
        }
        return before;
    }();
    return whenHooked + static_cast<std::size_t>(bytesSinceHooked.load(std::memory_order_relaxed));
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The heap without what Qt keeps for a while of its own accord: the pixmaps its style keeps
// of bars it drew, and the thread of its pool, which ends 30 s after its last image work.
std::size_t heapAtRest() {
    QPixmapCache::clear();
    QThreadPool::globalInstance()->waitForDone();
    return heapInUse();
}

// How far the heap may stand above its first measure once the window rests. Qt keeps what it
// learnt along the way, about 50 KB the first time in a process (the shortcut map's first
// keys, glyphs of the digits it drew, a style's hints) and a few kilobytes after that, none
// of it growing with play. A leaked or never-shrunk frame buffer, or 16 bytes kept per target
// over the six thousand targets of a row, stands above it.
constexpr std::size_t restingHeapSlack = std::size_t{128} * 1024;
// A menu bar too narrow for its commands makes a fold-out menu, which Qt keeps with its own
// window until the main window closes: once, whatever the play.
constexpr std::size_t foldOutMenuAllowance = std::size_t{128} * 1024;
// glibc's per-thread cache keeps up to seven freed blocks of each small size, counted as in
// use, so without GLIBC_TUNABLES=glibc.malloc.tcache_count=0 (as CTest runs the check) the
// count wanders by up to seven of each of its 64 sizes, 32 to 1040 bytes.
constexpr std::size_t threadCacheCeiling = std::size_t{7} * (64 * 32 + 16 * (63 * 64 / 2));

std::size_t heapCountWanders() {
#ifdef VELLISK_CHECK_ASAN
    return 0;
#else
    const char* tunables = std::getenv("GLIBC_TUNABLES"); // NOLINT(concurrency-mt-unsafe)
    return tunables != nullptr && std::strstr(tunables, "glibc.malloc.tcache_count=0") != nullptr
               ? 0
               : threadCacheCeiling;
#endif
}

// Ticks enough for a target anywhere on a field of the first size to fly out.
constexpr int restTicksAtMost = 4000;

} // namespace

class WindowCheck::State final : public QObject {
public:
    State(int dotsPerInch, std::uint64_t drawSeed, bool lateFirstFrame)
        : windowRandom_(new SeededRandom(drawSeed))
        , modelRandom_(drawSeed) {
        // Qt's image work runs in a pool of a thread a core, and every thread that ran keeps a
        // few kilobytes of the heap once it has ended: one thread, so that the heap measures
        // alike on every machine.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        window_ = std::make_unique<Tair>(std::unique_ptr<rules::RandomSource>(windowRandom_),
                                         dotsPerInch);
        window_->setFailureReporter([this](const QString& title, const QString& message) {
            failures_.push_back(title.toStdString() + ": " + message.toStdString());
        });
        if (lateFirstFrame) {
            // The native window, and with it the QWindow that the hold watches, made now.
            (void)window_->winId();
            exposeHold_ = std::make_unique<ExposeHold>(*window_);
        }
        window_->show();
        // The outer size is fitted once the first frame is out, before the model starts; a
        // late first frame leaves the fit to come during the run.
        if (!lateFirstFrame) {
            (void)QTest::qWaitForWindowExposed(window_.get());
            (void)QTest::qWaitFor([this] {
                return window_->frameGeometry().size() ==
                       QSize(form::outerWidth, form::outerHeight);
            });
        }
        heldTicks_ = std::make_unique<testing::TickHold>(*window_);

        FieldCanvas* canvas = window_->view()->canvas();
        const QFont font = canvas->font();
        model_ = std::make_unique<Session>(
            [metrics = QFontMetrics(font)](std::string_view label) {
                const QString string =
                    QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
                return TextSize{metrics.horizontalAdvance(string), metrics.height()};
            },
            modelRandom_);
        model_->start(SessionStart{
            dotsPerInch, QFontMetrics(font).height(),
            window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window_->view()),
            window_->view()->width(), window_->view()->height()});

        canvas->installEventFilter(this);
        window_->view()->installEventFilter(this);
        connect(&testing::pullCommand(*window_), &QAction::triggered, this,
                [this] { modelEvent([this] { model_->pull(); }); });
        connect(&testing::newCommand(*window_), &QAction::triggered, this,
                [this] { modelEvent([this] { model_->startNew(); }); });
        window_->accessibility().setListener([this](QAccessibleEvent& event) { hear(event); });
        // A narrow menu bar folds its commands into a pop-up whose own event loop would hold
        // the run; the pop-up is closed as soon as it opens.
        connect(&popupCloser_, &QTimer::timeout, this, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            }
        });
        popupCloser_.start(5);
        settle();
        told_ = tellable();

        // The check's own parts are made before the heap is first measured, and the screen
        // and the accessible texts read once, so that only the window's memory is compared.
        plainHorizontal_ = plainBarOf(Qt::Horizontal);
        plainVertical_ = plainBarOf(Qt::Vertical);
        checkPixels();
        checkAccessibility();
        violations_.clear();
        startSize_ = window_->size();
        takeTheRestingMeasure();
    }

    ~State() override {
        if (window_) {
            window_->accessibility().setListener([](QAccessibleEvent&) {});
            window_->view()->canvas()->removeEventFilter(this);
            window_->view()->removeEventFilter(this);
        }
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    State(State&&) = delete;
    State& operator=(State&&) = delete;

    std::vector<std::string> apply(const Step& step) {
        violations_.clear();
        heard_.clear();
        due_.clear();
        deliver(step);
        settle();
        if (step.kind == Step::Kind::firstFrame && firstFrameJustShown_ && fitDueNow_) {
            checkFittedAfterTheFirstFrame();
        }
        checkState();
        checkWidgets();
        checkPixels();
        checkAccessibility();
        checkNothingEscaped();
        if (step.kind == Step::Kind::rest) {
            checkMemory();
        }
        if (step.kind == Step::Kind::firstFrame && firstFrameJustShown_) {
            // What the first frame made, the backing store above all, stays while the window
            // shows, so the resting measure is taken again.
            firstFrameJustShown_ = false;
            takeTheRestingMeasure();
        }
        return violations_;
    }

    [[nodiscard]] Tair& window() const { return *window_; }
    [[nodiscard]] const Field& model() const { return model_->field(); }
    [[nodiscard]] QRect canvasInWindow() const {
        const FieldCanvas* canvas = window_->view()->canvas();
        return {canvas->mapTo(window_.get(), QPoint(0, 0)), canvas->size()};
    }
    [[nodiscard]] QRect barInWindow(ScrollAxis axis) const {
        const QScrollBar* bar = barOf(axis);
        if (bar == nullptr || !bar->isVisible()) {
            return {};
        }
        return {bar->mapTo(window_.get(), QPoint(0, 0)), bar->size()};
    }
    [[nodiscard]] QRect menuItemInWindow(bool pull) const {
        QMenuBar* bar = window_->menuBar();
        const QRect item = bar->actionGeometry(pull ? &testing::pullCommand(*window_)
                                                    : &testing::newCommand(*window_));
        return item.translated(bar->mapTo(window_.get(), QPoint(0, 0)));
    }
    [[nodiscard]] Qt::MouseButtons buttonsHeld() const { return held_; }
    [[nodiscard]] bool firstFrameHeld() const { return exposeHold_ != nullptr; }
    [[nodiscard]] int failedHandlers() const { return failedHandlers_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        Session& session = *model_;
        const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
        if (watched == window_->view()->canvas() && mouse != nullptr) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                const PointerEvent pointer =
                    pointerOf(*mouse, event->type() == QEvent::MouseButtonDblClick);
                if (pointer.button == MouseButton::left) {
                    missDueInside_ = !pointer.doubleClick &&
                                     model().elements().topmostAt(pointer.x, pointer.y).kind ==
                                         Element::Kind::window;
                }
                modelEvent([&] { session.press(pointer); });
                break;
            }
            case QEvent::MouseButtonRelease: {
                const PointerEvent pointer = pointerOf(*mouse, false);
                PointerOutcome outcome;
                modelEvent([&] { outcome = session.release(pointer); });
                if (pointer.button == MouseButton::left) {
                    judgeRelease(outcome, *mouse);
                }
                break;
            }
            default:
                break;
            }
        } else if (const auto* resize = dynamic_cast<const QResizeEvent*>(event);
                   watched == window_->view() && resize != nullptr) {
            const QSize size = resize->size();
            modelEvent([&] { session.resize(size.width(), size.height()); });
        }
        return false;
    }

private:
    [[nodiscard]] QScrollBar* barOf(ScrollAxis axis) const { return window_->view()->bar(axis); }

    void fail(std::string message) { violations_.push_back(std::move(message)); }

    // The first measure, once the window rests as it first showed.
    void takeTheRestingMeasure() { heapAtStart_ = heapAtRest(); }

    // One event of the model, and what the window's handler of it must tell assistive
    // technology: each label whose text or place it changed.
    template <class Event>
    void modelEvent(Event&& event) {
        try {
            event();
        } catch (const std::exception& failure) {
            // The window's guard lays out what the handler did before it failed, and reports
            // the failure; the model does the first and expects the second.
            model_->settle();
            ++failedHandlers_;
            failuresDue_.emplace_back(failure.what());
        }
        const std::array<Told, form::labels.size()> now = tellable();
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now.at(i).text != told_.at(i).text) {
                ++due_[{QAccessible::NameChanged, now.at(i).text}];
            }
            if (now.at(i).place != told_.at(i).place) {
                ++due_[{QAccessible::LocationChanged, now.at(i).text}];
            }
        }
        told_ = now;
    }

    // The player's moves of a bar reach the model as they reach the window.
    void followBars() {
        for (const ScrollAxis axis : {ScrollAxis::horizontal, ScrollAxis::vertical}) {
            QScrollBar* bar = barOf(axis);
            auto& followed =
                axis == ScrollAxis::horizontal ? followedHorizontal_ : followedVertical_;
            if (bar != nullptr && followed != bar) {
                followed = bar;
                connect(bar, &QScrollBar::valueChanged, this, [this, axis](int value) {
                    modelEvent([&] { model_->scrollTo(axis, value); });
                });
            }
        }
    }

    // Whether a left release misses is decided from where Qt puts the canvas, not from the
    // session's account of its client area: after a plain left press on the empty field, a
    // release over the canvas misses, and one over a bar, the corner or outside means nothing.
    void judgeRelease(const PointerOutcome& outcome, const QMouseEvent& release) {
        const QPoint at(static_cast<int>(std::floor(release.position().x())),
                        static_cast<int>(std::floor(release.position().y())));
        const bool due =
            std::exchange(missDueInside_, false) && window_->view()->canvas()->rect().contains(at);
        if ((outcome.kind == PointerOutcome::Kind::miss) != due) {
            fail("a left release at " + std::to_string(at.x()) + "," + std::to_string(at.y()) +
                 " of a canvas " + text(window_->view()->canvas()->rect()) +
                 (due ? " did not miss" : " missed") + " after a press on the empty field");
        }
    }

    // Notches of the wheel at a point, to whatever widget is there, as Qt gives each.
    void wheel(QPoint at, int notches) {
        QWidget* under = window_->childAt(at);
        QWidget* target = under != nullptr ? under : window_.get();
        const QPointF local = target->mapFrom(window_.get(), QPointF(at));
        const QPointF global = window_->mapToGlobal(QPointF(at));
        const int delta =
            notches < 0 ? -QWheelEvent::DefaultDeltasPerStep : QWheelEvent::DefaultDeltasPerStep;
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(local, global, QPoint(), QPoint(0, delta), held_, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
        }
    }

    // However late the first frame and whatever came before it, the window's outer size is
    // fitted once that frame is out.
    void checkFittedAfterTheFirstFrame() {
        const QSize outer(form::outerWidth, form::outerHeight);
        if (!QTest::qWaitFor([this, outer] { return window_->frameGeometry().size() == outer; },
                             2000)) {
            fail("after the first frame the window's outer size is " +
                 std::to_string(window_->frameGeometry().width()) + "x" +
                 std::to_string(window_->frameGeometry().height()) + ", not fitted to " +
                 std::to_string(outer.width()) + "x" + std::to_string(outer.height()));
        }
        settle();
    }

    // The platform tells the window at last that it is exposed, once the window has waited
    // as long as a busy compositor keeps it waiting.
    void showFirstFrame(int lateByMilliseconds) {
        if (!exposeHold_) {
            return;
        }
        QTest::qWait(lateByMilliseconds);
        // A frame that came early was fitted then, and a resize since is the player's to keep.
        fitDueNow_ = !exposeHold_->paintedWhileHeld();
        exposeHold_.reset();
        QWindow* handle = window_->windowHandle();
        QExposeEvent expose{QRegion(QRect(QPoint(), handle->size()))};
        QCoreApplication::sendEvent(handle, &expose);
        firstFrameJustShown_ = true;
    }

    void deliver(const Step& step) {
        followBars();
        QWindow* handle = window_->windowHandle();
        for (int i = 0; i < std::max(step.repeat, 1); ++i) {
            pointer_ = pointerAfter(step);
            if (step.kind == Step::Kind::move) {
                buttonsSinceMove_.clear();
            } else if (step.kind == Step::Kind::press || step.kind == Step::Kind::release ||
                       step.kind == Step::Kind::doubleClick) {
                buttonsSinceMove_.push_back(pointer_);
            }
            switch (step.kind) {
            case Step::Kind::pullKey:
                QTest::keyClick(handle, Qt::Key_P, Qt::AltModifier);
                break;
            case Step::Kind::newKey:
                QTest::keyClick(handle, Qt::Key_N, Qt::AltModifier);
                break;
            case Step::Kind::pullMenu:
            case Step::Kind::newMenu: {
                const QPoint item = menuItemInWindow(step.kind == Step::Kind::pullMenu).center();
                QTest::mouseClick(handle, Qt::LeftButton, {}, item);
                break;
            }
            case Step::Kind::tick:
                window_->movetimerTimer();
                modelEvent([this] { model_->tick(); });
                break;
            case Step::Kind::press:
                held_ |= step.button;
                QTest::mousePress(handle, step.button, {}, step.at);
                break;
            case Step::Kind::release:
                held_ &= ~Qt::MouseButtons(step.button);
                QTest::mouseRelease(handle, step.button, {}, step.at);
                break;
            case Step::Kind::doubleClick:
                QTest::mouseDClick(handle, step.button, {}, step.at);
                break;
            case Step::Kind::move:
                QTest::mouseMove(handle, step.at);
                break;
            case Step::Kind::resize:
                window_->resize(step.size);
                break;
            case Step::Kind::rest:
                rest(handle);
                break;
            case Step::Kind::wheel:
                wheel(step.at, step.amount);
                break;
            case Step::Kind::failDraw:
                windowRandom_->failAfter(step.amount);
                modelRandom_.failAfter(step.amount);
                break;
            case Step::Kind::firstFrame:
                showFirstFrame(step.amount);
                break;
            }
            followBars();
        }
    }

    void rest(QWindow* handle) {
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if ((held_ & button) != 0) {
                QTest::mouseRelease(handle, button, {}, pointer_);
            }
        }
        held_ = Qt::NoButton;
        window_->resize(startSize_);
        settle();
        for (int tick = 0; tick < restTicksAtMost && model().elements().targetCount() > 0; ++tick) {
            window_->movetimerTimer();
            modelEvent([this] { model_->tick(); });
            if (tick % 50 == 49) {
                settle();
            }
        }
        settle();
        QTest::keyClick(handle, Qt::Key_N, Qt::AltModifier);
    }

    // Once nothing flies and the counts are back at zero, the window holds what it held when
    // it first showed: the heap as a whole must stand within a few of Qt's caches of its first
    // measure.
    void checkMemory() {
        if (model().elements().targetCount() > 0) {
            fail("targets still fly after " + std::to_string(restTicksAtMost) + " ticks");
            return;
        }
        // What the check itself kept of the step's events goes first.
        std::vector<std::pair<QAccessible::Event, std::string>>().swap(heard_);
        if (exposeHold_ && exposeHold_->paintedWhileHeld() && !earlyFrameMeasured_) {
            // The first frame came early, past the hold: what it made stays while the window
            // shows, so the resting measure is taken after it.
            earlyFrameMeasured_ = true;
            takeTheRestingMeasure();
            return;
        }
        const std::size_t heap = heapAtRest();
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool folded =
            std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* widget) {
                return qobject_cast<const QMenu*>(widget) != nullptr;
            });
        const std::size_t allowed = heapAtStart_ + restingHeapSlack + heapCountWanders() +
                                    (folded ? foldOutMenuAllowance : 0);
        if (heap > allowed) {
            fail("the window at rest holds " + std::to_string(heap - heapAtStart_) +
                 " bytes more on the heap than when it first showed");
        }
    }

    [[nodiscard]] QPoint pointerAfter(const Step& step) const {
        switch (step.kind) {
        case Step::Kind::press:
        case Step::Kind::release:
        case Step::Kind::doubleClick:
        case Step::Kind::move:
            return step.at;
        case Step::Kind::pullMenu:
        case Step::Kind::newMenu:
            return menuItemInWindow(step.kind == Step::Kind::pullMenu).center();
        default:
            return pointer_;
        }
    }

    // Lets everything that the step set going reach the screen: posted repaints, layouts,
    // and a frame that the pacer holds back for the next refresh.
    void settle() {
        for (int round = 0; round < 10; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (testing::frameHeldBack(*window_)) {
                (void)QTest::qWaitFor([this] { return !testing::frameHeldBack(*window_); }, 1000);
                continue;
            }
            break;
        }
        followBars();
    }

    void checkState() {
        // The counts are what the labels read, which are compared below.
        const Field& shown = testing::fieldOf(*window_);
        const Field& expected = model();
        std::vector<TTarget> targets;
        std::vector<TTarget> modelTargets;
        shown.elements().forEachTargetOldestFirst([&](const TTarget& t) { targets.push_back(t); });
        expected.elements().forEachTargetOldestFirst(
            [&](const TTarget& t) { modelTargets.push_back(t); });
        if (targets != modelTargets) {
            fail("the window has " + std::to_string(targets.size()) + " targets, the model " +
                 std::to_string(modelTargets.size()) + ", or they stand elsewhere");
        }
        for (std::size_t i = 0; i < form::labels.size(); ++i) {
            const LabelElement& label = shown.elements().labels().at(i);
            const LabelElement& wanted = expected.elements().labels().at(i);
            if (label.text != wanted.text || label.left != wanted.left || label.top != wanted.top ||
                label.width != wanted.width || label.height != wanted.height) {
                fail("label \"" + label.text + "\" at " +
                     text(QRect(label.left, label.top, label.width, label.height)) +
                     ", the model's \"" + wanted.text + "\" at " +
                     text(QRect(wanted.left, wanted.top, wanted.width, wanted.height)));
            }
        }
        if (shown.background() != expected.background()) {
            fail("the background differs from the model's");
        }
        if (!(shown.scrollLayout() == expected.scrollLayout())) {
            fail("the scroll layout differs from the model's");
        }
        // A failed handler too leaves the timer running exactly while targets fly.
        const bool ticking = testing::gameTimer(*window_).isActive();
        if (ticking != (expected.elements().targetCount() > 0)) {
            fail(std::string("the game's timer ") + (ticking ? "runs" : "is stopped") + " with " +
                 std::to_string(expected.elements().targetCount()) + " targets in flight");
        }
    }

    void checkWidgets() {
        const ScrollLayout& layout = model().scrollLayout();
        const int thickness = model().scrollBarThickness();
        // The field is all of the window below the menu bar, however small the window.
        const int menuBar = window_->menuBar()->height();
        const QRect below(0, menuBar, window_->width(), std::max(window_->height() - menuBar, 1));
        if (window_->view()->geometry() != below) {
            fail("the field stands at " + text(window_->view()->geometry()) + " in a window of " +
                 std::to_string(window_->width()) + "x" + std::to_string(window_->height()) +
                 " below a menu bar " + std::to_string(menuBar) + " high");
        }
        const FieldCanvas* canvas = window_->view()->canvas();
        if (canvas->geometry() != QRect(0, 0, layout.clientWidth, layout.clientHeight)) {
            fail("the canvas stands at " + text(canvas->geometry()) + ", the client is " +
                 std::to_string(layout.clientWidth) + "x" + std::to_string(layout.clientHeight));
        }
        checkBar(ScrollAxis::horizontal, layout.horizontal,
                 QRect(0, layout.clientHeight, layout.clientWidth, thickness), layout.clientWidth,
                 furthest(true));
        checkBar(ScrollAxis::vertical, layout.vertical,
                 QRect(layout.clientWidth, 0, thickness, layout.clientHeight), layout.clientHeight,
                 furthest(false));
    }

    // The furthest right (or bottom) edge of anything on the model's field.
    [[nodiscard]] std::int64_t furthest(bool right) const {
        std::int64_t edge = std::numeric_limits<std::int64_t>::min();
        for (const LabelElement& label : model().elements().labels()) {
            edge = std::max(edge, right ? std::int64_t{label.left} + label.width
                                        : std::int64_t{label.top} + label.height);
        }
        model().elements().forEachTargetOldestFirst([&](const TTarget& t) {
            edge = std::max(edge, right ? std::int64_t{t.left} + TTarget::width
                                        : std::int64_t{t.top} + TTarget::height);
        });
        return edge;
    }

    void checkBar(ScrollAxis axis, const ScrollBarState& state, const QRect& where, int client,
                  std::int64_t edge) {
        const std::string name = axis == ScrollAxis::horizontal ? "bottom bar" : "right bar";
        const QScrollBar* bar = barOf(axis);
        const bool visible = bar != nullptr && bar->isVisible();
        if (visible != state.shown) {
            fail("the " + name + " is " + (visible ? "shown" : "hidden") + " against the layout");
            return;
        }
        if (!visible) {
            return;
        }
        if (bar->geometry() != where || bar->minimum() != 0 || bar->maximum() != state.maximum() ||
            bar->pageStep() != std::max(state.page, 1) || bar->value() != state.position) {
            fail("the " + name + " at " + text(bar->geometry()) + " holds " +
                 std::to_string(bar->minimum()) + ".." + std::to_string(bar->maximum()) + " page " +
                 std::to_string(bar->pageStep()) + " value " + std::to_string(bar->value()) +
                 ", the layout " + text(where) + " 0.." + std::to_string(state.maximum()) +
                 " page " + std::to_string(state.page) + " value " +
                 std::to_string(state.position));
        }
        if (state.position == state.maximum() && state.range > client && edge != client) {
            fail("the " + name + " at its end leaves the furthest edge at " + std::to_string(edge) +
                 ", not at the client's edge " + std::to_string(client));
        }
    }

    [[nodiscard]] QImage screen(const QRect& inWindow) const {
        QScreen* screen = window_->screen();
        return screen
            ->grabWindow(window_->winId(), inWindow.x(), inWindow.y(), inWindow.width(),
                         inWindow.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // What the screen shows of a widget at `where` against how it must look; only the part
    // inside the window reaches the screen.
    [[nodiscard]] std::string compareOnScreen(const QRect& where, const QImage& expected) const {
        const QRect shown = where & window_->rect();
        if (shown.isEmpty()) {
            return {};
        }
        return firstDifference(screen(shown), expected.copy(shown.translated(-where.topLeft())));
    }

    void checkPixels() {
        if (firstFrameHeld()) {
            return;
        }
        const QRect canvas = canvasInWindow();
        if (!canvas.isEmpty()) {
            const FieldCanvas* widget = window_->view()->canvas();
            const QImage expected =
                wholeRepaint(model(), canvas.size(), widget->font(), widget->palette());
            const std::string difference = compareOnScreen(canvas, expected);
            if (!difference.empty()) {
                fail("on the field, " + difference);
            }
        }
        for (const ScrollAxis axis : {ScrollAxis::horizontal, ScrollAxis::vertical}) {
            const QRect where = barInWindow(axis);
            // A bar under the pointer or held down is drawn in its hovered or sunken state; Qt
            // takes a bar to be under the pointer until the pointer next moves.
            // A bar with no room for its two arrows, or thicker than the window is narrow, is
            // left out. Such a bar grabbed alone is a plain bar's pixel for pixel, with the
            // same size, palette, state and range, and repainting it changes nothing; only
            // where Qt puts it into the window's own picture do some of its shades come out
            // one to five levels apart (resize 13x77 at 144 dpi, 1345x5 at 120 dpi).
            const QScrollBar* bar = barOf(axis);
            if (where.isEmpty() || bar == nullptr) {
                continue;
            }
            const QRect geometry = bar->geometry();
            const int length =
                axis == ScrollAxis::horizontal ? geometry.width() : geometry.height();
            const bool fits = window_->view()->rect().contains(geometry) &&
                              length >= 2 * model().scrollBarThickness();
            // Qt 6.8 keeps a bar's hovered shade after a press or release on it until the
            // pointer moves, even where a later press or release came from elsewhere.
            const bool hoverMayStick =
                std::any_of(buttonsSinceMove_.cbegin(), buttonsSinceMove_.cend(),
                            [&where](const QPoint& at) { return where.contains(at); });
            if (!fits || where.contains(pointer_) || bar->underMouse() || held_ != Qt::NoButton ||
                hoverMayStick) {
                continue;
            }
            const std::string difference = compareOnScreen(where, plainBar(axis, where.size()));
            if (!difference.empty()) {
                fail(std::string("on the ") +
                     (axis == ScrollAxis::horizontal ? "bottom" : "right") + " bar, " + difference);
            }
        }
    }

    // A plain bar of the style with the layout's range, page and value.
    static std::unique_ptr<QScrollBar> plainBarOf(Qt::Orientation orientation) {
        auto bar = std::make_unique<QScrollBar>(orientation);
        bar->setAttribute(Qt::WA_DontShowOnScreen);
        return bar;
    }

    QImage plainBar(ScrollAxis axis, QSize size) {
        const auto& reference = axis == ScrollAxis::horizontal ? plainHorizontal_ : plainVertical_;
        const ScrollBarState& state = axis == ScrollAxis::horizontal
                                          ? model().scrollLayout().horizontal
                                          : model().scrollLayout().vertical;
        reference->resize(size);
        reference->setRange(0, state.maximum());
        reference->setPageStep(std::max(state.page, 1));
        reference->setValue(state.position);
        return reference->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // What assistive technology can know of each label: its text and where it stands.
    [[nodiscard]] std::array<Told, form::labels.size()> tellable() const {
        std::array<Told, form::labels.size()> told;
        for (std::size_t i = 0; i < told.size(); ++i) {
            const LabelElement& label = model().elements().labels().at(i);
            told.at(i) = {label.text, QRect(label.left, label.top, label.width, label.height)};
        }
        return told;
    }

    void hear(QAccessibleEvent& event) {
        QAccessibleInterface* field =
            QAccessible::queryAccessibleInterface(window_->view()->canvas());
        QAccessibleInterface* source = event.accessibleInterface();
        if (field == nullptr || source == nullptr || source == field) {
            return;
        }
        const int child = field->indexOfChild(source);
        if (child < 0 || child >= 3 || source->role() != QAccessible::StaticText) {
            return;
        }
        heard_.emplace_back(event.type(), source->text(QAccessible::Name).toStdString());
    }

    void checkAccessibility() {
        QAccessibleInterface* field =
            QAccessible::queryAccessibleInterface(window_->view()->canvas());
        if (field == nullptr) {
            fail("the field has no accessible interface");
            return;
        }
        const std::array<ScoreLabel, 3> order = screenOrder(model());
        const FieldCanvas* canvas = window_->view()->canvas();
        for (std::size_t i = 0; i < order.size(); ++i) {
            QAccessibleInterface* child = field->child(static_cast<int>(i));
            const LabelElement& label = model().elements().label(order.at(i));
            const QRect drawn(canvas->mapToGlobal(QPoint(label.left, label.top)),
                              QSize(label.width, label.height));
            if (child == nullptr || child->role() != QAccessible::StaticText) {
                fail("accessible child " + std::to_string(i) + " is not a static text");
                continue;
            }
            const std::string name = child->text(QAccessible::Name).toStdString();
            if (name != label.text || child->rect() != drawn) {
                fail("accessible text " + std::to_string(i) + " reads \"" + name + "\" at " +
                     text(child->rect()) + ", the label \"" + label.text + "\" at " + text(drawn));
            }
        }
        const auto& expected = due_;
        std::map<std::pair<QAccessible::Event, std::string>, int> heard;
        for (const auto& [type, name] : heard_) {
            if (type == QAccessible::NameChanged || type == QAccessible::LocationChanged) {
                ++heard[{type, name}];
            }
        }
        if (heard != expected) {
            // Appends, not " " + string: GCC 12 sees a false overlap in that insert at -O3.
            const auto list = [](const auto& events) {
                std::string all;
                for (const auto& [what, count] : events) {
                    all += what.first == QAccessible::NameChanged ? " name" : " place";
                    all += " of \"";
                    all += what.second;
                    all += "\" x";
                    all += std::to_string(count);
                }
                return all;
            };
            const std::string said = list(heard);
            const std::string due = list(expected);
            fail("assistive technology was told" + (said.empty() ? " nothing" : said) +
                 "; due:" + (due.empty() ? " nothing" : due));
        }
    }

    // Every failure reported is one that the model's handler met, in the same order.
    void checkNothingEscaped() {
        const bool alike =
            std::equal(failures_.begin(), failures_.end(), failuresDue_.begin(), failuresDue_.end(),
                       [](const std::string& reported, const std::string& due) {
                           return reported.ends_with(": " + due);
                       });
        if (!alike) {
            std::string reported;
            for (const std::string& failure : failures_) {
                reported += " \"" + failure + "\"";
            }
            std::string due;
            for (const std::string& failure : failuresDue_) {
                due += " \"" + failure + "\"";
            }
            fail("the failures reported were" + (reported.empty() ? " none" : reported) +
                 "; due:" + (due.empty() ? " none" : due));
        }
        failures_.clear();
        failuresDue_.clear();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) {
                fail("a message box is open");
                widget->close();
            }
        }
    }

    SeededRandom* windowRandom_;
    SeededRandom modelRandom_;
    std::unique_ptr<Tair> window_;
    std::unique_ptr<testing::TickHold> heldTicks_;
    std::unique_ptr<Session> model_;
    std::vector<std::string> failures_;
    std::vector<std::string> failuresDue_;
    int failedHandlers_ = 0;
    // Whether the latest left press on the canvas was plain and on the empty field.
    bool missDueInside_ = false;
    std::unique_ptr<ExposeHold> exposeHold_;
    bool firstFrameJustShown_ = false;
    bool fitDueNow_ = false;
    bool earlyFrameMeasured_ = false;
    std::vector<std::string> violations_;
    std::vector<std::pair<QAccessible::Event, std::string>> heard_;
    std::array<Told, form::labels.size()> told_{};
    std::map<std::pair<QAccessible::Event, std::string>, int> due_;
    QScrollBar* followedHorizontal_ = nullptr;
    QScrollBar* followedVertical_ = nullptr;
    std::unique_ptr<QScrollBar> plainHorizontal_;
    std::unique_ptr<QScrollBar> plainVertical_;
    Qt::MouseButtons held_;
    QTimer popupCloser_;
    // Where the last pointer event left the pointer; off screen, Qt's cursor does not follow.
    QPoint pointer_{-1, -1};
    std::vector<QPoint> buttonsSinceMove_;
    QSize startSize_;
    std::size_t heapAtStart_ = 0;
};

WindowCheck::WindowCheck(int dotsPerInch, std::uint64_t drawSeed, bool lateFirstFrame)
    : state_(std::make_unique<State>(dotsPerInch, drawSeed, lateFirstFrame)) {}

WindowCheck::~WindowCheck() = default;

std::vector<std::string> WindowCheck::apply(const Step& step) {
    return state_->apply(step);
}
Tair& WindowCheck::window() const {
    return state_->window();
}
const Field& WindowCheck::model() const {
    return state_->model();
}
QRect WindowCheck::canvasInWindow() const {
    return state_->canvasInWindow();
}
QRect WindowCheck::barInWindow(ScrollAxis axis) const {
    return state_->barInWindow(axis);
}
QRect WindowCheck::menuItemInWindow(bool pull) const {
    return state_->menuItemInWindow(pull);
}
Qt::MouseButtons WindowCheck::buttonsHeld() const {
    return state_->buttonsHeld();
}
bool WindowCheck::firstFrameHeld() const {
    return state_->firstFrameHeld();
}
int WindowCheck::failedHandlers() const {
    return state_->failedHandlers();
}

std::optional<Verdict> replay(const Sequence& run) {
    WindowCheck check(run.dotsPerInch, run.drawSeed, run.lateFirstFrame);
    for (std::size_t i = 0; i < run.steps.size(); ++i) {
        std::vector<std::string> violations = check.apply(run.steps[i]);
        if (!violations.empty()) {
            return Verdict{i, std::move(violations)};
        }
    }
    return std::nullopt;
}

Sequence shrink(Sequence run, double seconds) {
    QElapsedTimer clock;
    clock.start();
    const auto timeLeft = [&] { return static_cast<double>(clock.elapsed()) < seconds * 1000.0; };
    // Whatever follows the failing step is not needed.
    if (const auto verdict = replay(run)) {
        run.steps.resize(verdict->failedStep + 1);
    }
    // Nor, often, a late first frame.
    if (run.lateFirstFrame) {
        Sequence prompt = run;
        prompt.lateFirstFrame = false;
        if (const auto verdict = replay(prompt)) {
            prompt.steps.resize(verdict->failedStep + 1);
            run = std::move(prompt);
        }
    }
    for (std::size_t chunk = std::max<std::size_t>(run.steps.size() / 2, 1);
         chunk >= 1 && timeLeft(); chunk /= 2) {
        bool cut = true;
        while (cut && timeLeft()) {
            cut = false;
            for (std::size_t start = 0; start < run.steps.size() && timeLeft();) {
                Sequence shorter = run;
                const auto from = shorter.steps.begin() + static_cast<std::ptrdiff_t>(start);
                shorter.steps.erase(from, from + static_cast<std::ptrdiff_t>(std::min(
                                                     chunk, shorter.steps.size() - start)));
                if (const auto verdict = replay(shorter)) {
                    shorter.steps.resize(verdict->failedStep + 1);
                    run = std::move(shorter);
                    cut = true;
                } else {
                    start += chunk;
                }
            }
        }
        if (chunk == 1) {
            break;
        }
    }
    return run;
}

} // namespace window::check
