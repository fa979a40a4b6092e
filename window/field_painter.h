#pragma once

#include "rules/colour.h"
#include "window/field.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRect>

namespace window {

// The desktop's colours behind the named ones.
QRgb resolveColour(rules::Colour colour, const QPalette& palette);

// The field's colour over `area`, then the labels, opaque, in the window-text colour.
void paintBackgroundAndLabels(QPainter& painter, const QRect& area, const Field& field,
                              const QFont& font, const QPalette& palette);

// The targets in launch order, each a black outline around its fill, written straight into
// the pixels, which keeps a frame of 100,000 of them cheap. `image` must be Format_RGB32.
void paintTargets(QImage& image, const Field& field);

// One whole frame: the background, the labels, then the targets.
void paintField(QImage& image, const Field& field, const QFont& font, const QPalette& palette);

} // namespace window
