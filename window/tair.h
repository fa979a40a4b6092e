#pragma once

#include "rules/game.h"
#include "rules/random_source.h"
#include "window/field.h"
#include "window/field_accessible.h"
#include "window/field_view.h"
#include "window/pointer_router.h"

#include <QElapsedTimer>
#include <QFont>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QMenuBar;
class QTimer;

namespace window {

// The game's one window. Every platform event becomes exactly one guarded handler;
// afterwards the scroll bars are laid out once and the field repainted if it changed.
class Tair final : public QMainWindow, private ShotHandler, private FieldViewListener {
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

    // Each handler that the platform calls runs guarded and shows its result.
    void FormCreate();
    void pullClick();
    void vanilla(TargetId target, const Shot& shot) override;
    void movetimerTimer();
    void newClick();
    void FormClick() override;

    // Where a failure inside a handler is reported; a message box unless replaced.
    void setFailureReporter(FailureReporter reporter) { reportFailure_ = std::move(reporter); }

    [[nodiscard]] const rules::Score& score() const { return game_.score(); }
    [[nodiscard]] const Field& field() const { return field_; }
    [[nodiscard]] FieldView* view() const { return view_; }
    [[nodiscard]] QAction* newAction() const { return new1; }
    [[nodiscard]] QAction* pullAction() const { return pull1; }
    [[nodiscard]] QTimer* timer() const { return movetimer; }
    [[nodiscard]] FieldAccessibility& accessibility() { return accessibility_; }

private:
    void pointerPressed(const PointerEvent& event) override;
    void pointerReleased(const PointerEvent& event) override;
    void fieldResized(int width, int height) override;
    void scrolled(ScrollAxis axis, int position) override;

    // Runs one handler so that nothing escapes into the event loop, then shows its result.
    template <class Handler>
    void handle(Handler&& handler) noexcept;
    void report(const QString& message) noexcept;
    void showResult();
    void requestFrame();
    void paintFrame();

    std::unique_ptr<rules::RandomSource> random_;
    int dotsPerInch_;
    QFont labelFont_;
    Field field_;
    rules::Game game_;
    PointerRouter router_;
    FailureReporter reportFailure_;
    bool reporting_ = false;

    // Qt's parent ownership holds these; they are made in this order.
    QTimer* movetimer;
    QMenuBar* MainMenu1;
    QAction* new1;
    QAction* pull1;
    FieldView* view_;
    QTimer* frameTimer_;
    QElapsedTimer lastFrame_;
    FieldAccessibility accessibility_;
};

// The one main window, from its creation to the end of the run.
extern Tair* air; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

} // namespace window
