#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

namespace window {

// The window manager's frame around a top-level window and the window's real place on
// the screen, read from the X server itself. Qt's own account can stay at "no frame" when
// the frame comes while Qt looks, so the fitting of the outer size trusts this instead.
struct X11Frame {
    QMargins extents; // left, top, right, bottom, as _NET_FRAME_EXTENTS gives them
    QRect client;     // in root coordinates
};

// Empty when the platform is not X11 or the window manager has not framed the window yet.
std::optional<X11Frame> readX11Frame(const QWidget& window);

} // namespace window
