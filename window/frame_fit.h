#pragma once

#include "rules/interface.h"

#include <QMargins>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>

namespace window {

// Where a window stands: the frame around it and its client area, in screen coordinates.
struct FrameReading {
    QMargins frame;
    QRect client;
};

// Whether margins can be a frame's on a screen of the given size: one that leaves no room
// for the window, or a side that is negative, as a buggy window manager's extents can read,
// is no frame at all.
[[nodiscard]] bool isPlausibleFrame(const QMargins& frame, QSize screen);

// What fitting needs of the windowing system.
class FramedWindow : public rules::Interface {
public:
    // Empty while the frame cannot be one.
    [[nodiscard]] virtual std::optional<FrameReading> reading() const = 0;
    // True where requests come back answered, or not at all, as on X11.
    [[nodiscard]] virtual bool answersRequests() const = 0;
    // True while the window manager sizes the window itself: maximised or full screen.
    [[nodiscard]] virtual bool sizedByWindowManager() const = 0;
    virtual void request(const QRect& client) = 0;
};

// Gives a window its outer size, frame included, and centres the frame on the screen where
// there is one to centre on, once, as soon as the frame is known. A window manager's answer
// decides: a size it does not apply (tiling, maximised) is left as it is, and once fitted the
// window is the player's to move and resize. A move that the player makes while the answer
// is awaited is kept too: from then on only the size is fitted.
class FrameFit {
public:
    enum class Stage : std::uint8_t { hidden, waitingForFrame, waitingForAnswer, done };

    // At most this many requests in one fit: a first one, and corrections for window
    // managers that place a requested position differently.
    static constexpr int requestLimit = 3;

    FrameFit(FramedWindow& window, QSize outer, std::optional<QRect> screen);

    void shown();
    // The window manager set or changed the frame.
    void frameChanged();
    // The window manager moved or sized the window, or answered a request unchanged.
    void answered();
    // No answer came in time: the request stands as the window manager left it.
    void answerOverdue();

    [[nodiscard]] Stage stage() const { return stage_; }
    // Every request made, in this fit and earlier ones.
    [[nodiscard]] int requestsMade() const { return requestsMade_; }

private:
    void fit(const FrameReading& reading);
    [[nodiscard]] QPoint correction(const FrameReading& reading) const;
    // True for a move that is no answer to the request: the player's, or the window
    // manager's on the player's behalf.
    [[nodiscard]] bool movedByOthers(const FrameReading& reading, const QRect& before) const;

    FramedWindow& window_;
    QSize outer_;
    // Where the frame's corner belongs: centred on the screen, or where the player put it.
    std::optional<QPoint> place_;
    Stage stage_ = Stage::hidden;
    // The client area at the last reading.
    QRect seen_;
    // The requests of this fit, which has a limit, and of all of them.
    void ask(const QRect& client);
    QRect requested_;
    int requests_ = 0;
    int requestsMade_ = 0;
    // Whether the last fit had a frame to go by.
    bool framed_ = false;
};

} // namespace window
