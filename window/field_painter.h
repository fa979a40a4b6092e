#pragma once

#include "play/colour.h"
#include "window/field.h"

#include <QFont>
#include <QImage>
#include <QPalette>

namespace window {

// The desktop's colours behind the named ones.
QRgb resolveColour(play::Colour colour, const QPalette& palette);

// Paints one whole frame of the field into `image`: the background, the labels, then the
// targets in launch order, each a black outline around its fill. Targets are written
// straight into the pixels, which keeps a frame of 100,000 of them cheap.
// `image` must be of Format_RGB32.
void paintField(QImage& image, const Field& field, const QFont& font, const QPalette& palette);

} // namespace window
