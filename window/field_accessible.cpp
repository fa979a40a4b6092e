#include "window/field_accessible.h"

#include "window/field_view.h"
#include "window_core/field.h"
#include "window_core/form_description.h"
#include "window_core/stacking_list.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace window {

namespace {

// Qt 6.8 hands a screen reader an announcement's words as they are; before it, a change is
// told by a notification that shows, which a screen reader speaks with its role.
constexpr bool announcedByEvent = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

// The field's children are its labels in the screen's order, which is the order a reader
// takes, then, where no announcement event carries them, where the changes are told.
using form::screenOrder;
constexpr auto labelCount = static_cast<int>(screenOrder.size());
constexpr int announcementIndex = labelCount;

ScoreLabel labelAt(int index) {
    return screenOrder.at(static_cast<std::size_t>(index));
}

int screenIndexOf(ScoreLabel label) {
    return static_cast<int>(std::find(screenOrder.begin(), screenOrder.end(), label) -
                            screenOrder.begin());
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

// Texts read out together, in screen order.
QString joined(const std::vector<std::string>& texts) {
    QString all;
    for (const std::string& text : texts) {
        if (!all.isEmpty()) {
            all += QStringLiteral(", ");
        }
        all += QString::fromStdString(text);
    }
    return all;
}

// The whole score, which names the field: what a reader says when focus lands there.
QString scoreOf(const StackingList& elements) {
    std::vector<std::string> texts;
    texts.reserve(screenOrder.size());
    for (const ScoreLabel label : screenOrder) {
        texts.push_back(elements.label(label).text);
    }
    return joined(texts);
}

// A part of the field without a widget behind it and without parts of its own.
class FieldPartAccessible : public QAccessibleInterface {
public:
    explicit FieldPartAccessible(FieldCanvas& canvas)
        : canvas_(&canvas) {}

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

protected:
    [[nodiscard]] const FieldCanvas* canvas() const { return canvas_.data(); }

private:
    QPointer<FieldCanvas> canvas_;
};

// One label: a static text named by its current text.
class LabelAccessible final : public FieldPartAccessible {
public:
    LabelAccessible(FieldCanvas& canvas, ScoreLabel label)
        : FieldPartAccessible(canvas)
        , label_(label) {}

    [[nodiscard]] QString text(QAccessible::Text which) const override {
        if (which != QAccessible::Name || !isValid()) {
            return {};
        }
        return QString::fromStdString(canvas()->field().elements().label(label_).text);
    }
    void setText(QAccessible::Text /*which*/, const QString& /*text*/) override {}
    [[nodiscard]] QRect rect() const override {
        return isValid() ? screenRect(*canvas(), label_) : QRect();
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::StaticText; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        if (!isValid() || !canvas()->isVisible()) {
            state.invisible = true;
        } else {
            const QRect onScreen(canvas()->mapToGlobal(QPoint(0, 0)), canvas()->size());
            state.offscreen = !onScreen.intersects(rect());
        }
        return state;
    }

private:
    ScoreLabel label_;
};

// Where the latest change of the score is told, before Qt 6.8: screen readers speak a notification
// as it shows, wherever focus is, while they ignore the name changes of texts.
class AnnouncementAccessible final : public FieldPartAccessible {
public:
    using FieldPartAccessible::FieldPartAccessible;

    [[nodiscard]] QString text(QAccessible::Text which) const override {
        return which == QAccessible::Name ? told_ : QString();
    }
    void setText(QAccessible::Text which, const QString& text) override {
        if (which == QAccessible::Name) {
            told_ = text;
        }
    }
    [[nodiscard]] QRect rect() const override { return {}; }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Notification; }
    // Nothing to see: it is heard, and a review of the screen passes it by.
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = true;
        return state;
    }

private:
    QString told_;
};

// The field: its labels as children, and how many targets fly as its description.
class FieldAccessible final : public QAccessibleWidget {
public:
    explicit FieldAccessible(FieldCanvas* canvas)
        : QAccessibleWidget(canvas, QAccessible::Canvas)
        , canvas_(*canvas) {}
    FieldAccessible(const FieldAccessible&) = delete;
    FieldAccessible& operator=(const FieldAccessible&) = delete;
    FieldAccessible(FieldAccessible&&) = delete;
    FieldAccessible& operator=(FieldAccessible&&) = delete;
    ~FieldAccessible() override {
        const auto release = [](QAccessible::Id id) {
            if (QAccessible::accessibleInterface(id) != nullptr) {
                QAccessible::deleteAccessibleInterface(id);
            }
        };
        std::for_each(labels_.begin(), labels_.end(), release);
        std::for_each(announcements_.begin(), announcements_.end(), release);
    }

    // The part where the next announcement is told, which is then the field's last child;
    // there is none where announcement events carry the changes.
    [[nodiscard]] QAccessibleInterface* nextAnnouncement() {
        if (announcements_.empty()) {
            return nullptr;
        }
        newest_ = (newest_ + 1) % announcements_.size();
        return child(announcementIndex);
    }

    [[nodiscard]] int childCount() const override { return childCount_; }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount_) {
            return nullptr;
        }
        const bool announcement = index == announcementIndex;
        QAccessible::Id& id =
            announcement ? announcements_.at(newest_) : labels_.at(static_cast<std::size_t>(index));
        if (QAccessibleInterface* part = QAccessible::accessibleInterface(id)) {
            return part;
        }
        // A part is made when first asked for, and again when anyone deleted its interface, so
        // that the field always has all of its parts. The cache owns them; they go with this
        // one. Qt takes the interface here, which the analyzer cannot see.
        // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
        if (announcement) {
            id = QAccessible::registerAccessibleInterface(new AnnouncementAccessible(canvas_));
        } else {
            id = QAccessible::registerAccessibleInterface(
                new LabelAccessible(canvas_, labelAt(index)));
        }
        // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
        return QAccessible::accessibleInterface(id);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; child != nullptr && i < childCount_; ++i) {
            if (this->child(i) == child) {
                return i;
            }
        }
        return -1;
    }
    // The topmost label at a screen point: labels made later are drawn over earlier ones.
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        for (auto made = form::labels.rbegin(); made != form::labels.rend(); ++made) {
            if (screenRect(canvas_, made->label).contains(x, y)) {
                return child(screenIndexOf(made->label));
            }
        }
        return nullptr;
    }
    [[nodiscard]] QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Name) {
            return scoreOf(canvas_.field().elements());
        }
        if (which == QAccessible::Description) {
            return inFlightDescription(canvas_.field().elements().targetCount());
        }
        return QAccessibleWidget::text(which);
    }

private:
    static constexpr int childCount_ = labelCount + (announcedByEvent ? 0 : 1);

    FieldCanvas& canvas_;
    // 0 until the part is first asked for.
    mutable std::array<QAccessible::Id, labelCount> labels_{};
    // A screen reader reads a notification's text when it comes to its event, which a busy
    // one does late: each of the latest notifications is told in a part of its own, so that
    // a late reading still finds the words it was raised with, and not the next ones.
    mutable std::array<QAccessible::Id, announcedByEvent ? 0 : 32> announcements_{};
    std::size_t newest_ = 0;
};

// Qt asks once for each class from the object's own up to QObject; the first is ours.
QAccessibleInterface* fieldAccessibleFactory(const QString& key, QObject* object) {
    auto* canvas = qobject_cast<FieldCanvas*>(object);
    if (canvas == nullptr || key != QLatin1String(FieldCanvas::staticMetaObject.className())) {
        return nullptr;
    }
    return new FieldAccessible(canvas);
}

bool isAltRelease(const QEvent& event) {
    const auto* key =
        event.type() == QEvent::KeyRelease ? dynamic_cast<const QKeyEvent*>(&event) : nullptr;
    return key != nullptr && (key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta);
}

} // namespace

// Puts the keyboard focus back in the field once the menu bar is done with a command, and
// has assistive technology told that it is there, after the menu's own focus events, some of
// which the menu bar raises after the command has run.
class FieldAccessibility::FocusReturn final : public QObject {
public:
    FocusReturn(FieldCanvas& canvas, QMenuBar& menu, const FieldAccessibility& owner)
        : QObject(&canvas)
        , canvas_(canvas)
        , menu_(menu)
        , owner_(owner) {
        menu_.installEventFilter(this);
        canvas_.installEventFilter(this);
    }

    void afterCommand() {
        // A screen reader that holds the keys hands the release of Alt on late, and Qt's
        // menu bar may take it, after the command it ran on Alt and a letter, for a tap of
        // Alt and take the keyboard focus: until that release, focus taken so is given back.
        untilAltRelease_ = (QGuiApplication::keyboardModifiers() &
                            (Qt::AltModifier | Qt::MetaModifier)) != Qt::NoModifier;
        giveBackLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (untilAltRelease_) {
            if (watched == &menu_ && event->type() == QEvent::FocusIn) {
                giveBackLater();
            } else if (isAltRelease(*event)) {
                untilAltRelease_ = false;
            }
        }
        return false;
    }

private:
    // Once the event at hand is over, with whatever the menu bar does after the command.
    void giveBackLater() {
        QTimer::singleShot(0, this, [this] { giveBack(); });
    }
    void giveBack() {
        if (menu_.hasFocus()) {
            canvas_.setFocus(Qt::MenuBarFocusReason);
        }
        if (canvas_.hasFocus()) {
            owner_.tellFocusInField();
        }
    }

    FieldCanvas& canvas_;
    QMenuBar& menu_;
    const FieldAccessibility& owner_;
    bool untilAltRelease_ = false;
};

FieldAccessibility::FieldAccessibility(FieldCanvas& canvas, QMenuBar& menu)
    : canvas_(canvas)
    , listener_([](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); })
    , focusReturn_(new FocusReturn(canvas, menu, *this)) {
    static const bool installed = [] {
        QAccessible::installFactory(fieldAccessibleFactory);
        return true;
    }();
    static_cast<void>(installed);
}

void FieldAccessibility::returnFocusAfterMenu() {
    focusReturn_->afterCommand();
}

void FieldAccessibility::tellFocusInField() const {
    raise(QAccessible::queryAccessibleInterface(&canvas_), QAccessible::Focus);
}

void FieldAccessibility::tellChange(QAccessibleInterface* field, const QString& changed) const {
    if (field == nullptr) {
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(field, changed);
    listener_(event);
#else
    // Another factory may have made the field's interface; only ours has the part to tell it in.
    auto* fieldAccessible = dynamic_cast<FieldAccessible*>(field);
    QAccessibleInterface* announcement =
        fieldAccessible != nullptr ? fieldAccessible->nextAnnouncement() : nullptr;
    if (announcement != nullptr) {
        announcement->setText(QAccessible::Name, changed);
        raise(announcement, QAccessible::ObjectShow);
    }
#endif
}

void FieldAccessibility::raise(QAccessibleInterface* interface, QAccessible::Event type) const {
    if (interface != nullptr) {
        QAccessibleEvent event(interface, type);
        listener_(event);
    }
}

void FieldAccessibility::announceChanges() {
    const StackingList& elements = canvas_.field().elements();
    // Looked up only when there is something to tell, so that a tick that changes nothing costs
    // no look-up; the first look-up, this one or assistive technology's, makes the interface. A
    // factory installed after ours may make it instead, without labels of ours.
    QAccessibleInterface* field = nullptr;
    const auto fieldInterface = [&field, this] {
        if (field == nullptr) {
            field = QAccessible::queryAccessibleInterface(&canvas_);
        }
        return field;
    };
    const auto labelInterface = [&fieldInterface](int index) {
        auto* ours = dynamic_cast<FieldAccessible*>(fieldInterface());
        return ours != nullptr ? ours->child(index) : nullptr;
    };
    std::vector<std::string> changed;
    for (int i = 0; i < labelCount; ++i) {
        const LabelElement& label = elements.label(labelAt(i));
        const QRect place(label.left, label.top, label.width, label.height);
        Told& told = told_.at(static_cast<std::size_t>(i));
        if (toldOnce_ && label.text != told.text) {
            raise(labelInterface(i), QAccessible::NameChanged);
            changed.push_back(label.text);
        }
        if (toldOnce_ && place != told.place) {
            raise(labelInterface(i), QAccessible::LocationChanged);
        }
        if (label.text != told.text) {
            told.text = label.text;
        }
        told.place = place;
    }
    if (!changed.empty()) {
        // What changed of the score is said once, in one sentence.
        tellChange(fieldInterface(), joined(changed));
    }
    const std::size_t inFlight = elements.targetCount();
    const bool inFlightChanged = toldOnce_ && inFlight != toldInFlight_;
    // A screen reader whose focus is in the field reads a change of its name or description
    // out whole, after the announcement; told that focus is there, it reads both afresh the
    // next time it is asked and says nothing now.
    if ((!changed.empty() || inFlightChanged) && canvas_.hasFocus()) {
        raise(fieldInterface(), QAccessible::Focus);
    } else {
        if (!changed.empty()) {
            raise(fieldInterface(), QAccessible::NameChanged);
        }
        if (inFlightChanged) {
            raise(fieldInterface(), QAccessible::DescriptionChanged);
        }
    }
    toldInFlight_ = inFlight;
    toldOnce_ = true;
}

} // namespace window
