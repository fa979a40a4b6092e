#pragma once

#include "window/frame_fit.h"

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
struct xcb_connection_t;
struct xcb_screen_t;

namespace window {

// The frame's widths from the four values of a _NET_FRAME_EXTENTS reply, on an X screen of
// the given size; empty when they cannot be a frame's, as a buggy window manager's can't.
std::optional<QMargins> frameMarginsFromExtents(const std::array<std::uint32_t, 4>& extents,
                                                QSize screen);

// A top-level window as the X server and its window manager see it. Qt's own account of the
// frame can stay at "no frame" when the frame comes while Qt looks, so fitting trusts this
// instead; and it says when the window manager frames, moves or sizes the window, so that
// nothing needs polling.
class X11FramedWindow final : public FramedWindow, private QAbstractNativeEventFilter {
public:
    struct Listener {
        std::function<void()> frameChanged;
        // The window was moved or sized, or a request of it answered unchanged.
        std::function<void()> configured;
    };

    // Empty when the platform is not X11. The listener is called from the event loop.
    static std::unique_ptr<X11FramedWindow> open(QWidget& window, Listener listener);

    X11FramedWindow(QWidget& window, xcb_connection_t* connection, Listener listener);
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
    // The atoms it reads and watches.
    static constexpr std::size_t watchedAtoms = 7;
    // A window manager on a busy machine can take many seconds to start.
    static constexpr int mapLimit = 40;
    static constexpr std::chrono::milliseconds firstMapWait{100};
    static constexpr std::chrono::milliseconds longestMapWait{2000};

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    [[nodiscard]] std::uint32_t atom(std::size_t which) const { return atoms_.at(which); }
    [[nodiscard]] const xcb_screen_t* firstScreen() const;
    [[nodiscard]] std::uint32_t root() const;
    void tell();
    void mapAgainIfDropped();

    QPointer<QWidget> window_;
    xcb_connection_t* connection_;
    std::uint32_t id_;
    std::array<std::uint32_t, watchedAtoms> atoms_;
    Listener listener_;
    QTimer later_;
    bool frameChanged_ = false;
    bool configured_ = false;
    bool managerChanged_ = false;
    QTimer mapAgain_;
    // The requests to map again since a window manager appeared.
    int mapsAsked_ = 0;
};

} // namespace window
