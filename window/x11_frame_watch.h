#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QPointer>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
struct xcb_connection_t;

namespace window {

// What Qt does not tell of an X11 window manager. Qt reads the frame's margins afresh once the
// window manager changes _NET_FRAME_EXTENTS, but raises no event for it when the window keeps
// its place and size, as it does when a window manager that starts after the game frames it.
// Under KWin and Fluxbox Qt's margins are still those of no frame at the first frame, when the
// window manager has set its own already. A window manager that starts in the same
// instant as the game can also drop the request to map the window, which Qt never makes again.
class X11FrameWatch final : private QAbstractNativeEventFilter {
public:
    // Empty when the platform is not X11. `frameChanged` is called from the event loop, once
    // Qt has taken the change in.
    static std::unique_ptr<X11FrameWatch> open(QWidget& window, std::function<void()> frameChanged);

    X11FrameWatch(QWidget& window, xcb_connection_t* connection,
                  std::function<void()> frameChanged);
    X11FrameWatch(const X11FrameWatch&) = delete;
    X11FrameWatch& operator=(const X11FrameWatch&) = delete;
    X11FrameWatch(X11FrameWatch&&) = delete;
    X11FrameWatch& operator=(X11FrameWatch&&) = delete;
    ~X11FrameWatch() override;

    // Whether a window manager runs whose frame Qt does not know yet: it has yet to say what
    // frame it gives the window, or Qt has yet to read what it said, which it tells once read.
    [[nodiscard]] bool frameAwaited(const QMargins& qtFrame) const;

private:
    // A window manager on a busy machine can take many seconds to start.
    static constexpr int mapLimit = 40;
    static constexpr std::chrono::milliseconds firstMapWait{100};
    static constexpr std::chrono::milliseconds longestMapWait{2000};

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    [[nodiscard]] std::uint32_t root() const;
    [[nodiscard]] bool windowManagerRuns() const;
    void mapAgainIfDropped();

    QPointer<QWidget> window_;
    xcb_connection_t* connection_;
    std::uint32_t id_;
    // _NET_FRAME_EXTENTS, _NET_SUPPORTING_WM_CHECK and WM_STATE.
    std::array<std::uint32_t, 3> atoms_;
    std::function<void()> frameChanged_;
    QTimer tellFrameChanged_;
    QTimer mapAgain_;
    // The requests to map again since a window manager appeared.
    int mapsAsked_ = 0;
};

} // namespace window
