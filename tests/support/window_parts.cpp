#include "tests/support/window_parts.h"

#include "window/field_view.h"
#include "window/tair.h"
#include "window_core/field.h"
#include "window_core/form_description.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QString>
#include <QTimer>

#include <stdexcept>
#include <string>
#include <string_view>

namespace window::testing {

namespace {

QTimer& timerNamed(const Tair& window, const QString& name) {
    auto* timer = window.findChild<QTimer*>(name);
    if (timer == nullptr) {
        throw std::logic_error("the window has no timer " + name.toStdString());
    }
    return *timer;
}

QAction& menuCommand(const Tair& window, std::string_view caption) {
    const QString wanted =
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    for (QAction* action : window.menuBar()->actions()) {
        if (action->text() == wanted) {
            return *action;
        }
    }
    throw std::logic_error("the menu bar has no command " + std::string(caption));
}

} // namespace

const Field& fieldOf(const Tair& window) {
    return window.view()->canvas()->field();
}

QAction& newCommand(const Tair& window) {
    return menuCommand(window, form::newCaption);
}

QAction& pullCommand(const Tair& window) {
    return menuCommand(window, form::pullCaption);
}

QTimer& gameTimer(const Tair& window) {
    return timerNamed(window, QStringLiteral("movetimer"));
}

bool frameHeldBack(const Tair& window) {
    return timerNamed(window, QStringLiteral("nextFrame")).isActive();
}

TickHold::TickHold(const Tair& window) {
    gameTimer(window).installEventFilter(this);
}

// A QTimer fires on its own timer events, which never reach it while held.
bool TickHold::eventFilter(QObject* /*watched*/, QEvent* event) {
    return event->type() == QEvent::Timer;
}

} // namespace window::testing
