#pragma once

#include "rules/random_source.h"
#include "window/field_accessible.h"
#include "window/field_view.h"
#include "window/tick_timer.h"
#include "window_core/session.h"

#include <QFont>
#include <QMainWindow>

#include <exception>
#include <functional>
#include <memory>

class QAction;
class QMenuBar;
class QTimer;

namespace window {

class FramePacer;

// The game's one window: its parts, its handlers, and the guard that keeps every failure
// inside the handler that raised it.
class Tair final : public QMainWindow, private FieldViewListener {
    Q_OBJECT
public:
    using FailureReporter = std::function<void(const QString& title, const QString& message)>;

    // `dotsPerInch` of 0 takes the primary screen's setting.
    explicit Tair(std::unique_ptr<rules::RandomSource> random, int dotsPerInch = 0);
    Tair(const Tair&) = delete;
    Tair& operator=(const Tair&) = delete;
    Tair(Tair&&) = delete;
    Tair& operator=(Tair&&) = delete;
    ~Tair() override;

    // The handlers of the menu commands and the timer, each guarded.
    void pullClick();
    void movetimerTimer();
    void newClick();

    // Where a failure inside a handler is reported; a message box unless replaced.
    void setFailureReporter(FailureReporter reporter) { reportFailure_ = std::move(reporter); }

    [[nodiscard]] FieldView* view() const { return view_; }
    [[nodiscard]] FieldAccessibility& accessibility() { return accessibility_; }

private:
    void FormCreate();

    void pointerPressed(const PointerEvent& event) override;
    void pointerReleased(const PointerEvent& event) override;
    void fieldResized(int width, int height) override;
    void scrolled(ScrollAxis axis, int position) override;
    void scrollBarThicknessChanged(int thickness) override;
    void paintFailed(std::exception_ptr failure) noexcept override;

    // Runs one event so that nothing escapes into the event loop, then shows its result.
    template <class Event>
    void handle(Event&& event) noexcept;
    void report(const QString& message) noexcept;
    void showResult();
    void wakeForTicksWhileTargetsFly() noexcept;

    std::unique_ptr<rules::RandomSource> random_;
    int dotsPerInch_;
    QFont labelFont_;
    Session session_;
    FailureReporter reportFailure_;
    bool reporting_ = false;

    // Qt's parent ownership holds these; they are made in this order.
    QTimer* movetimer;
    QMenuBar* MainMenu1;
    QAction* new1;
    QAction* pull1;
    FieldView* view_;
    FramePacer* pacer_;
    TickTimer ticks_;
    FieldAccessibility accessibility_;
};

// The one main window, from its creation to the end of the run.
extern Tair* air; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

} // namespace window
