#include "window/field_accessible.h"

#include "window/field_view.h"
#include "window_core/field.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace window {

namespace {

constexpr auto labelCount = static_cast<int>(StackingList::labelCount);

ScoreLabel labelAt(int index) {
    return static_cast<ScoreLabel>(index);
}

// A label's rectangle in screen coordinates, as assistive technology wants it.
QRect screenRect(const FieldCanvas& canvas, ScoreLabel which) {
    const LabelElement& label = canvas.field().elements().label(which);
    return {canvas.mapToGlobal(QPoint(label.left, label.top)), QSize(label.width, label.height)};
}

QString inFlightDescription(std::size_t count) {
    return count == 1
               ? QCoreApplication::translate("window::FieldAccessibility", "1 target in flight")
               : QCoreApplication::translate("window::FieldAccessibility", "%1 targets in flight")
                     .arg(count);
}

// One label: a static text without a widget behind it, named by its current text.
class LabelAccessible final : public QAccessibleInterface {
public:
    LabelAccessible(FieldCanvas& canvas, ScoreLabel label)
        : canvas_(&canvas)
        , label_(label) {}

    [[nodiscard]] bool isValid() const override { return !canvas_.isNull(); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override {
        return isValid() ? canvas_->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override {
        return nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override {
        return isValid() ? QAccessible::queryAccessibleInterface(canvas_.data()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override {
        return -1;
    }
    [[nodiscard]] QString text(QAccessible::Text which) const override {
        if (which != QAccessible::Name || !isValid()) {
            return {};
        }
        return QString::fromStdString(canvas_->field().elements().label(label_).text);
    }
    void setText(QAccessible::Text /*which*/, const QString& /*text*/) override {}
    [[nodiscard]] QRect rect() const override {
        return isValid() ? screenRect(*canvas_, label_) : QRect();
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::StaticText; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        if (!isValid() || !canvas_->isVisible()) {
            state.invisible = true;
        } else {
            const QRect onScreen(canvas_->mapToGlobal(QPoint(0, 0)), canvas_->size());
            state.offscreen = !onScreen.intersects(rect());
        }
        return state;
    }

private:
    QPointer<FieldCanvas> canvas_;
    ScoreLabel label_;
};

// The field: its labels as children, and how many targets fly as its description.
class FieldAccessible final : public QAccessibleWidget {
public:
    explicit FieldAccessible(FieldCanvas* canvas)
        : QAccessibleWidget(canvas, QAccessible::Canvas)
        , canvas_(*canvas) {
        // The cache owns the labels' interfaces; they go with this one.
        int index = 0;
        for (QAccessible::Id& label : labels_) {
            // Qt takes the interface here, which the analyzer cannot see.
            // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
            label = QAccessible::registerAccessibleInterface(
                new LabelAccessible(canvas_, labelAt(index++)));
            // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
        }
    }
    FieldAccessible(const FieldAccessible&) = delete;
    FieldAccessible& operator=(const FieldAccessible&) = delete;
    FieldAccessible(FieldAccessible&&) = delete;
    FieldAccessible& operator=(FieldAccessible&&) = delete;
    ~FieldAccessible() override {
        for (const QAccessible::Id id : labels_) {
            if (QAccessible::accessibleInterface(id) != nullptr) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }

    [[nodiscard]] int childCount() const override { return labelCount; }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= labelCount) {
            return nullptr;
        }
        return QAccessible::accessibleInterface(labels_.at(static_cast<std::size_t>(index)));
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < labelCount; ++i) {
            if (this->child(i) == child) {
                return i;
            }
        }
        return -1;
    }
    // The topmost label at a screen point; later labels are drawn over earlier ones.
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = labelCount - 1; i >= 0; --i) {
            if (screenRect(canvas_, labelAt(i)).contains(x, y)) {
                return child(i);
            }
        }
        return nullptr;
    }
    [[nodiscard]] QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(which);
            return name.isEmpty()
                       ? QCoreApplication::translate("window::FieldAccessibility", "field")
                       : name;
        }
        if (which == QAccessible::Description) {
            return inFlightDescription(canvas_.field().elements().targetCount());
        }
        return QAccessibleWidget::text(which);
    }

private:
    FieldCanvas& canvas_;
    std::array<QAccessible::Id, StackingList::labelCount> labels_{};
};

// Qt asks once for each class from the object's own up to QObject; the first is ours.
QAccessibleInterface* fieldAccessibleFactory(const QString& key, QObject* object) {
    auto* canvas = qobject_cast<FieldCanvas*>(object);
    if (canvas == nullptr || key != QLatin1String(FieldCanvas::staticMetaObject.className())) {
        return nullptr;
    }
    return new FieldAccessible(canvas);
}

} // namespace

FieldAccessibility::FieldAccessibility(FieldCanvas& canvas)
    : canvas_(canvas)
    , listener_([](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); }) {
    static const bool installed = [] {
        QAccessible::installFactory(fieldAccessibleFactory);
        return true;
    }();
    static_cast<void>(installed);
}

void FieldAccessibility::raise(QAccessibleInterface* interface, QAccessible::Event type) const {
    if (interface != nullptr) {
        QAccessibleEvent event(interface, type);
        listener_(event);
    }
}

void FieldAccessibility::announceChanges() {
    const StackingList& elements = canvas_.field().elements();
    // The interfaces are made on first use; a field whose texts never change makes none.
    QAccessibleInterface* field = nullptr;
    const auto fieldInterface = [&field, this] {
        if (field == nullptr) {
            field = QAccessible::queryAccessibleInterface(&canvas_);
        }
        return field;
    };
    for (int i = 0; i < labelCount; ++i) {
        const LabelElement& label = elements.label(labelAt(i));
        const QRect place(label.left, label.top, label.width, label.height);
        Told& told = told_.at(static_cast<std::size_t>(i));
        if (toldOnce_ && label.text != told.text) {
            raise(fieldInterface()->child(i), QAccessible::NameChanged);
        }
        if (toldOnce_ && place != told.place) {
            raise(fieldInterface()->child(i), QAccessible::LocationChanged);
        }
        if (label.text != told.text) {
            told.text = label.text;
        }
        told.place = place;
    }
    const std::size_t inFlight = elements.targetCount();
    if (toldOnce_ && inFlight != toldInFlight_) {
        raise(fieldInterface(), QAccessible::DescriptionChanged);
    }
    toldInFlight_ = inFlight;
    toldOnce_ = true;
}

} // namespace window
