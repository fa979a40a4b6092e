#include "window/field_painter.h"

#include "rules/colour.h"
#include "window_core/field.h"
#include "window_core/stacking_list.h"

#include <QImage>
#include <QPaintEngine>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace window {

namespace {

constexpr QRgb outline = 0xFF000000U;

// The pixels of a 32-bit image and where the field's origin lies in it.
struct Pixels {
    QRgb* bits;
    std::int64_t stride;
    QRect bounds;
    QPoint origin;
};

bool wholePixels(qreal offset) {
    return offset == std::round(offset);
}

// The image's pixels, where writing them gives what the painter's fills would: an image
// of opaque 32-bit words that this painter alone holds, moved by whole pixels, and a
// painter that neither fades nor blends its fills.
std::optional<Pixels> directPixels(QPainter& painter) {
    if (painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return std::nullopt;
    }
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine == nullptr ? nullptr : engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) {
        return std::nullopt;
    }
    auto* image =
        static_cast<QImage*>(device); // NOLINT(cppcoreguidelines-pro-type-static-cast-downcast)
    const QImage::Format format = image->format();
    // Opaque pixels read the same in all three formats.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        return std::nullopt;
    }
    // The engine writes where the pixels were when it was set up, and bits() would copy a
    // shared image's pixels elsewhere. Qt copies an image deeply while it is painted, so
    // this holds.
    if (!image->isDetached()) {
        return std::nullopt;
    }
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || !wholePixels(transform.dx()) ||
        !wholePixels(transform.dy())) {
        return std::nullopt;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): 32-bit rows are QRgb words
    auto* bits = reinterpret_cast<QRgb*>(image->bits());
    return Pixels{bits, image->bytesPerLine() / static_cast<std::int64_t>(sizeof(QRgb)),
                  image->rect(),
                  QPoint(static_cast<int>(std::lround(transform.dx())),
                         static_cast<int>(std::lround(transform.dy())))};
}

QRgb fillOf(const TTarget& target) {
    return qRgb(target.colour.red(), target.colour.green(), target.colour.blue());
}

// The common case, a target wholly inside the clip, with the widths known to the compiler.
void writeWholeTarget(const Pixels& pixels, std::int64_t left, std::int64_t top, QRgb fill) {
    QRgb* row = pixels.bits + (top * pixels.stride) + left;
    std::fill_n(row, TTarget::width, outline);
    for (int y = 1; y < TTarget::height - 1; ++y) {
        QRgb* inner = row + (y * pixels.stride);
        inner[0] = outline;
        std::fill_n(inner + 1, TTarget::width - 2, fill);
        inner[TTarget::width - 1] = outline;
    }
    std::fill_n(row + ((TTarget::height - 1) * pixels.stride), TTarget::width, outline);
}

void writeClippedTarget(const Pixels& pixels, const QRect& clip, std::int64_t left,
                        std::int64_t top, QRgb fill) {
    const std::int64_t right = left + TTarget::width;
    const std::int64_t bottom = top + TTarget::height;
    const std::int64_t x0 = std::max<std::int64_t>(left, clip.left());
    const std::int64_t x1 = std::min<std::int64_t>(right, std::int64_t{clip.right()} + 1);
    const std::int64_t y0 = std::max<std::int64_t>(top, clip.top());
    const std::int64_t y1 = std::min<std::int64_t>(bottom, std::int64_t{clip.bottom()} + 1);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    for (std::int64_t y = y0; y < y1; ++y) {
        QRgb* row = pixels.bits + (y * pixels.stride);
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

// The region in the image's own coordinates, inside the image.
QRegion clipIn(const Pixels& pixels, const QRegion& region) {
    QRegion clip = region.translated(pixels.origin);
    if (!pixels.bounds.contains(clip.boundingRect())) {
        clip &= pixels.bounds;
    }
    return clip;
}

// Small rectangles, as most of a frame's are, cost less in plain rows than through the
// painter; large ones go to the painter, whose fills are vectorised.
void fillBackground(QPainter& painter, const Pixels& pixels, const QRegion& region,
                    QRgb background) {
    constexpr int smallArea = 4096;
    const QRegion clip = clipIn(pixels, region);
    for (const QRect& rect : clip) {
        if (rect.width() * rect.height() >= smallArea) {
            painter.fillRect(rect.translated(-pixels.origin), QColor::fromRgb(background));
            continue;
        }
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            std::fill_n(pixels.bits + (y * pixels.stride) + rect.left(), rect.width(), background);
        }
    }
}

void writeTargets(const Pixels& pixels, const QRegion& region, const Field& field) {
    const QRegion clip = clipIn(pixels, region);
    const QRect bounds = clip.boundingRect();
    const std::int64_t boundsRight = std::int64_t{bounds.right()} + 1;
    const std::int64_t boundsBottom = std::int64_t{bounds.bottom()} + 1;
    field.elements().forEachTargetOldestFirst([&](const TTarget& target) {
        const std::int64_t left = std::int64_t{target.left} + pixels.origin.x();
        const std::int64_t top = std::int64_t{target.top} + pixels.origin.y();
        if (left >= boundsRight || top >= boundsBottom || left + TTarget::width <= bounds.left() ||
            top + TTarget::height <= bounds.top()) {
            return;
        }
        for (const QRect& rect : clip) {
            if (left >= rect.left() && top >= rect.top() &&
                left + TTarget::width <= std::int64_t{rect.right()} + 1 &&
                top + TTarget::height <= std::int64_t{rect.bottom()} + 1) {
                writeWholeTarget(pixels, left, top, fillOf(target));
            } else {
                writeClippedTarget(pixels, rect, left, top, fillOf(target));
            }
        }
    });
}

// For any other device: the same rectangles through the painter, clipped by it.
void paintTargetsThroughPainter(QPainter& painter, const QRegion& region, const Field& field) {
    const QRect bounds = region.boundingRect();
    painter.setClipRegion(region);
    field.elements().forEachTargetOldestFirst([&](const TTarget& target) {
        const QRect box(target.left, target.top, TTarget::width, TTarget::height);
        if (box.intersects(bounds)) {
            painter.fillRect(box, QColor::fromRgb(outline));
            painter.fillRect(box.adjusted(1, 1, -1, -1), QColor::fromRgb(fillOf(target)));
        }
    });
    painter.setClipping(false);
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

void paintField(QPainter& painter, const QRegion& region, const Field& field, const QFont& font,
                const QPalette& palette) {
    const QRgb backgroundPixel = resolveColour(field.background(), palette);
    const QColor background = QColor::fromRgb(backgroundPixel);
    const std::optional<Pixels> pixels = directPixels(painter);
    if (pixels) {
        fillBackground(painter, *pixels, region, backgroundPixel);
    } else {
        for (const QRect& rect : region) {
            painter.fillRect(rect, background);
        }
    }
    const QRect bounds = region.boundingRect();
    bool clipped = false;
    for (const LabelElement& label : field.elements().labels()) {
        const QRect box(label.left, label.top, label.width, label.height);
        if (!box.intersects(bounds)) {
            continue;
        }
        if (!clipped) {
            // Text can reach past its box, and must not reach past the region.
            painter.setClipRegion(region);
            painter.setFont(font);
            painter.setPen(QColor::fromRgb(resolveColour(rules::clWindowText, palette)));
            clipped = true;
        }
        // Labels are opaque: their box takes the field's colour before the text.
        painter.fillRect(box, background);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QString::fromStdString(label.text));
    }
    if (clipped) {
        painter.setClipping(false);
    }
    if (pixels) {
        writeTargets(*pixels, region, field);
    } else {
        paintTargetsThroughPainter(painter, region, field);
    }
}

} // namespace window
