#include "window/field_painter.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace window {

namespace {

constexpr QRgb outline = 0xFF000000U;

struct Pixels {
    QRgb* bits;
    std::int64_t stride;
    std::int32_t width;
    std::int32_t height;
};

void paintTarget(const Pixels& pixels, const TTarget& target, QRgb fill) {
    const std::int64_t left = target.left;
    const std::int64_t top = target.top;
    const std::int64_t right = left + TTarget::width;
    const std::int64_t bottom = top + TTarget::height;
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t x1 = std::min<std::int64_t>(right, pixels.width);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t y1 = std::min<std::int64_t>(bottom, pixels.height);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    for (std::int64_t y = y0; y < y1; ++y) {
        QRgb* row = pixels.bits + y * pixels.stride;
        const bool edgeRow = y == top || y == bottom - 1;
        std::fill(row + x0, row + x1, edgeRow ? outline : fill);
        if (!edgeRow) {
            if (left == x0) {
                row[left] = outline;
            }
            if (right == x1) {
                row[right - 1] = outline;
            }
        }
    }
}

} // namespace

QRgb resolveColour(rules::Colour colour, const QPalette& palette) {
    if (!colour.isSystem()) {
        return qRgb(colour.red(), colour.green(), colour.blue());
    }
    switch (colour.system()) {
    case rules::SystemColour::buttonFace:
        return palette.color(QPalette::Active, QPalette::Button).rgb();
    case rules::SystemColour::windowText:
        return palette.color(QPalette::Active, QPalette::WindowText).rgb();
    }
    return outline;
}

void paintBackgroundAndLabels(QPainter& painter, const QRect& area, const Field& field,
                              const QFont& font, const QPalette& palette) {
    const QColor background = QColor::fromRgb(resolveColour(field.background(), palette));
    painter.fillRect(area, background);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(resolveColour(rules::clWindowText, palette)));
    for (const ScoreLabel which : {ScoreLabel::hits, ScoreLabel::targets, ScoreLabel::misses}) {
        const LabelElement& label = field.elements().label(which);
        const QRect box(label.left, label.top, label.width, label.height);
        // Labels are opaque: their box takes the field's colour before the text.
        painter.fillRect(box, background);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QString::fromStdString(label.text));
    }
}

void paintTargets(QImage& image, const Field& field) {
    const Pixels pixels{
        reinterpret_cast<QRgb*>( // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
            image.bits()),
        image.bytesPerLine() / static_cast<std::int64_t>(sizeof(QRgb)), image.width(),
        image.height()};
    field.elements().forEachTargetOldestFirst([&pixels](const TTarget& target) {
        paintTarget(pixels, target,
                    qRgb(target.colour.red(), target.colour.green(), target.colour.blue()));
    });
}

void paintField(QImage& image, const Field& field, const QFont& font, const QPalette& palette) {
    {
        QPainter painter(&image);
        paintBackgroundAndLabels(painter, image.rect(), field, font, palette);
    }
    paintTargets(image, field);
}

} // namespace window
