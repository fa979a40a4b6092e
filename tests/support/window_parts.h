#pragma once

#include "window/tair.h"
#include "window_core/field.h"

#include <QObject>

class QAction;
class QEvent;
class QTimer;

namespace window::testing {

// The window's parts, reached as the player and Qt's object tree reach them: the window
// keeps no accessor for tests.
[[nodiscard]] const Field& fieldOf(const Tair& window);
[[nodiscard]] QAction& newCommand(const Tair& window);
[[nodiscard]] QAction& pullCommand(const Tair& window);
// The game's timer, which wakes the process for each tick while targets fly.
[[nodiscard]] QTimer& gameTimer(const Tair& window);
// Whether the window holds a frame back for the next refresh, so that the screen shows the
// last one.
[[nodiscard]] bool frameHeldBack(const Tair& window);

// While it lives, the game's timer starts and stops as the game asks but never fires, so
// that the test decides when a tick comes, through movetimerTimer(). Either it or the window
// may go first: Qt forgets a filter once the filter or the timer is gone.
class TickHold final : public QObject {
public:
    explicit TickHold(const Tair& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace window::testing
