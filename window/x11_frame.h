#pragma once

#include "window/frame_fit.h"

#include <QMargins>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace window {

// The frame's widths from the four values of a _NET_FRAME_EXTENTS reply, on an X screen of
// the given size; empty when they cannot be a frame's, as a buggy window manager's can't.
std::optional<QMargins> frameMarginsFromExtents(const std::array<std::uint32_t, 4>& extents,
                                                QSize screen);

// A top-level window as the X server and its window manager see it. Qt's own account of the
// frame can stay at "no frame" when the frame comes while Qt looks, so fitting trusts this
// instead; and it says when the window manager frames, moves or sizes the window, so that
// nothing needs polling.
class X11FramedWindow final : public FramedWindow {
public:
    struct Listener {
        std::function<void()> frameChanged;
        // The window was moved or sized, or a request of it answered unchanged.
        std::function<void()> configured;
    };

    // Empty when the platform is not X11. The listener is called from the event loop.
    static std::unique_ptr<X11FramedWindow> open(QWidget& window, Listener listener);

    X11FramedWindow(const X11FramedWindow&) = delete;
    X11FramedWindow& operator=(const X11FramedWindow&) = delete;
    X11FramedWindow(X11FramedWindow&&) = delete;
    X11FramedWindow& operator=(X11FramedWindow&&) = delete;
    ~X11FramedWindow() override;

    [[nodiscard]] std::optional<FrameReading> reading() const override;
    // True while a window manager runs: the root window names one that names itself.
    [[nodiscard]] bool answersRequests() const override;
    [[nodiscard]] bool sizedByWindowManager() const override;
    void request(const QRect& client) override;

private:
    class Connection;
    explicit X11FramedWindow(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
};

} // namespace window
