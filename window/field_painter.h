#pragma once

#include "rules/colour.h"
#include "window_core/field.h"

#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QRegion>

namespace window {

// The desktop's colours behind the named ones.
QRgb resolveColour(rules::Colour colour, const QPalette& palette);

// Paints the part of the field inside `region`, in stacking order: the field's colour, the
// labels, opaque, in the window-text colour, then the targets oldest first, each a black
// outline around its fill. Where the painter's device is a 32-bit image, as a raster
// backing store is, and writing its pixels gives the frame that the painter's fills would,
// the targets are written straight into them: a frame of 100,000 takes about a ninth of the
// fills' time (paintFrame in bench/window_benchmark.cpp).
void paintField(QPainter& painter, const QRegion& region, const Field& field, const QFont& font,
                const QPalette& palette);

} // namespace window
