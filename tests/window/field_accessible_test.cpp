#include "tests/support/tair_fixture.h"
#include "tests/support/window_parts.h"
#include "window/field_view.h"
#include "window_core/field.h"
#include "window_core/stacking_list.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace window {
namespace {

using ::testing::ElementsAre;
using testing::fieldOf;
using ::testing::IsEmpty;
using testing::newCommand;
using testing::pullCommand;

// Qt 6.8 carries an announcement's words in its event; before it, a notification part of the
// field shows with them.
constexpr bool announcedByEvent = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

// What assistive technology was told: the event, and the field's child it came from (-1 for
// the field itself) with that child's name at the time, or an announcement's words.
struct Told {
    QAccessible::Event type;
    int child;
    std::string name;

    friend bool operator==(const Told&, const Told&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Told& told) {
        return out << "{" << told.type << ", " << told.child << ", \"" << told.name << "\"}";
    }
};

// Where an event of the menu bar's own came from, among the field's.
constexpr int menuItem = -2;

// What changed of the score, as it is told.
Told changeTold(const char* changed) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return {QAccessible::Announcement, -1, changed};
#else
    return {QAccessible::ObjectShow, 3, changed};
#endif
}

// The window is active, so that the field has the keyboard focus, as when the game starts.
class FieldAccessibleTest : public testing::TairFixture {
protected:
    FieldAccessibleTest() {
        window->accessibility().setListener([this](QAccessibleEvent& event) { record(event); });
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_TRUE(canvas()->hasFocus());
    }

    [[nodiscard]] FieldCanvas* canvas() const { return window->view()->canvas(); }
    [[nodiscard]] QAccessibleInterface* field() const {
        return QAccessible::queryAccessibleInterface(canvas());
    }
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> all;
        all.reserve(4);
        for (int i = 0; i < field()->childCount(); ++i) {
            all.push_back(field()->child(i)->text(QAccessible::Name).toStdString());
        }
        return all;
    }
    [[nodiscard]] QRect drawnOnScreen(ScoreLabel which) const {
        const LabelElement& label = fieldOf(*window).elements().label(which);
        return {canvas()->mapToGlobal(QPoint(label.left, label.top)),
                QSize(label.width, label.height)};
    }
    // The events about the field and its texts since the last call, once what was posted
    // has run.
    std::vector<Told> takeTold(bool withPlaces = false) {
        QCoreApplication::sendPostedEvents();
        std::vector<Told> taken;
        for (const Told& told : told_) {
            if (withPlaces || told.type != QAccessible::LocationChanged) {
                taken.push_back(told);
            }
        }
        told_.clear();
        return taken;
    }
    // What the menu bar tells when its item takes the focus, among the field's events.
    void menuItemFocused(const char* item) {
        told_.push_back({QAccessible::Focus, menuItem, item});
    }
    void volleyAt(std::int32_t left, std::int32_t top) {
        for (std::int32_t i = 0; i < 5; ++i) {
            random->script.insert(random->script.end(), {1, 2, 3, left + (30 * i), top - 1});
        }
    }
    void clickOnField(QPoint where) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          canvas()->mapTo(window.get(), where));
    }

private:
    void record(QAccessibleEvent& event) {
        QAccessibleInterface* source = event.accessibleInterface();
        QAccessibleInterface* ours = field();
        ASSERT_NE(source, nullptr);
        const int child = source == ours ? -1 : ours->indexOfChild(source);
        EXPECT_TRUE(source == ours || child >= 0) << "an event about something else";
        std::string name = source->text(QAccessible::Name).toStdString();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (event.type() == QAccessible::Announcement) {
            name = dynamic_cast<QAccessibleAnnouncementEvent&>(event).message().toStdString();
        }
#endif
        told_.push_back({event.type(), child, name});
    }

    std::vector<Told> told_;
};

TEST_F(FieldAccessibleTest, TheFieldHoldsTheThreeTextsTopToBottomWhereTheyAreDrawn) {
    QAccessibleInterface* ours = field();
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->role(), QAccessible::Canvas);
    EXPECT_EQ(ours->text(QAccessible::Name), QStringLiteral("targets = 0, hits = 0, misses = 0"));
    EXPECT_EQ(ours->text(QAccessible::Description), QStringLiteral("0 targets in flight"));
    std::vector<std::string> expected = {"targets = 0", "hits = 0", "misses = 0"};
    if (!announcedByEvent) {
        expected.emplace_back(); // the score's notification, told nothing yet
    }
    ASSERT_EQ(names(), expected);
    int i = 0;
    for (const ScoreLabel label : {ScoreLabel::targets, ScoreLabel::hits, ScoreLabel::misses}) {
        QAccessibleInterface* text = ours->child(i);
        EXPECT_EQ(text->role(), QAccessible::StaticText);
        EXPECT_EQ(text->parent(), ours);
        EXPECT_EQ(ours->indexOfChild(text), i);
        const QRect drawn = drawnOnScreen(label);
        EXPECT_EQ(text->rect(), drawn) << i;
        EXPECT_GT(drawn.width(), 0);
        EXPECT_EQ(ours->childAt(drawn.center().x(), drawn.center().y()), text);
        EXPECT_FALSE(text->state().invisible);
        EXPECT_FALSE(text->state().offscreen);
        ++i;
    }
    if (!announcedByEvent) {
        // The score's notifications: heard, never seen.
        QAccessibleInterface* announcement = ours->child(3);
        EXPECT_EQ(announcement->role(), QAccessible::Notification);
        EXPECT_EQ(announcement->parent(), ours);
        EXPECT_TRUE(announcement->state().invisible);
    }
    EXPECT_EQ(ours->child(ours->childCount()), nullptr);
    // Reachable from the window, as a screen reader walks down to it.
    QAccessibleInterface* up = ours;
    while (up != nullptr && up->object() != window.get()) {
        up = up->parent();
    }
    EXPECT_NE(up, nullptr);
}

// Focus may rest on the field, where the score is read; nothing there plays.
TEST_F(FieldAccessibleTest, TheFieldOffersFocusAndNoOtherAction) {
    QAccessibleActionInterface* actions = field()->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::setFocusAction()});
    for (int i = 0; i < field()->childCount(); ++i) {
        EXPECT_EQ(field()->child(i)->actionInterface(), nullptr);
    }
}

// One step of a game, what the texts read afterwards and what was told.
struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> texts;
    const char* description;
    std::vector<Told> told;
};

// Focus is in the field: what changed is told once, and the field's name and description,
// which a screen reader there would read out whole, are not said to have changed; it is told
// that focus is there instead, which has it read them afresh when next asked.
TEST_F(FieldAccessibleTest, EveryChangeOfTextIsAnnouncedOnceAndNoOther) {
    volleyAt(100, 100);
    random->script.insert(random->script.end(), {4, 5, 6}); // the hit's new colour
    const auto hitTheOldest = [this] {
        std::vector<TTarget> flying;
        fieldOf(*window).elements().forEachTargetOldestFirst(
            [&flying](const TTarget& target) { flying.push_back(target); });
        ASSERT_FALSE(flying.empty());
        clickOnField(QPoint(flying.front().left + 10, flying.front().top + 5));
    };
    const auto focus = [](const char* score) { return Told{QAccessible::Focus, -1, score}; };
    const std::vector<Step> steps = {
        // "pull" writes the hits text again, unchanged: nothing to tell there. A menu
        // command ends by telling focus back in the field, which the menu took.
        {"pull",
         [this] { pullCommand(*window).trigger(); },
         {"targets = 5", "hits = 0", "misses = 0"},
         "5 targets in flight",
         {{QAccessible::NameChanged, 0, "targets = 5"},
          changeTold("targets = 5"),
          focus("targets = 5, hits = 0, misses = 0"),
          focus("targets = 5, hits = 0, misses = 0")}},
        {"tick",
         [this] { window->movetimerTimer(); },
         {"targets = 5", "hits = 0", "misses = 0"},
         "5 targets in flight",
         {}},
        {"hit",
         hitTheOldest,
         {"targets = 4", "hits = 1", "misses = 0"},
         "4 targets in flight",
         {{QAccessible::NameChanged, 0, "targets = 4"},
          {QAccessible::NameChanged, 1, "hits = 1"},
          changeTold("targets = 4, hits = 1"),
          focus("targets = 4, hits = 1, misses = 0")}},
        {"miss",
         [this] { clickOnField(QPoint(600, 400)); },
         {"targets = 4", "hits = 1", "misses = 1"},
         "4 targets in flight",
         {{QAccessible::NameChanged, 2, "misses = 1"},
          changeTold("misses = 1"),
          focus("targets = 4, hits = 1, misses = 1")}},
        {"new",
         [this] { newCommand(*window).trigger(); },
         {"targets = 0", "hits = 0", "misses = 0"},
         "4 targets in flight",
         {{QAccessible::NameChanged, 0, "targets = 0"},
          {QAccessible::NameChanged, 1, "hits = 0"},
          {QAccessible::NameChanged, 2, "misses = 0"},
          changeTold("targets = 0, hits = 0, misses = 0"),
          focus("targets = 0, hits = 0, misses = 0"),
          focus("targets = 0, hits = 0, misses = 0")}},
        // Nothing changes, and still the menu's focus is given back.
        {"new again",
         [this] { newCommand(*window).trigger(); },
         {"targets = 0", "hits = 0", "misses = 0"},
         "4 targets in flight",
         {focus("targets = 0, hits = 0, misses = 0")}},
        // Four drops in one tick rewrite the text four times; the last count is told once.
        {"tick that drops every target",
         [this] {
             window->view()->resize(1, window->view()->height());
             window->movetimerTimer();
         },
         {"targets = -4", "hits = 0", "misses = 0"},
         "0 targets in flight",
         {{QAccessible::NameChanged, 0, "targets = -4"},
          changeTold("targets = -4"),
          focus("targets = -4, hits = 0, misses = 0")}},
    };
    ASSERT_THAT(takeTold(), IsEmpty());
    for (const Step& step : steps) {
        step.act();
        std::vector<std::string> texts = names();
        texts.resize(3);
        EXPECT_EQ(texts, step.texts) << step.what;
        EXPECT_EQ(field()->text(QAccessible::Description).toStdString(), step.description)
            << step.what;
        EXPECT_EQ(takeTold(), step.told) << step.what;
    }
}

// Focus is elsewhere: no reader reads the field's name and description out when they change,
// and one that comes back to the field reads them as they are now.
TEST_F(FieldAccessibleTest, WithFocusElsewhereTheFieldsNameAndDescriptionAreSaidToChange) {
    volleyAt(100, 100);
    canvas()->clearFocus();
    window->pullClick();
    EXPECT_EQ(takeTold(),
              (std::vector<Told>{
                  {QAccessible::NameChanged, 0, "targets = 5"},
                  changeTold("targets = 5"),
                  {QAccessible::NameChanged, -1, "targets = 5, hits = 0, misses = 0"},
                  {QAccessible::DescriptionChanged, -1, "targets = 5, hits = 0, misses = 0"},
              }));
}

// The menu bar tells of its item's focus also after the command has run, as when it runs one
// on Enter: the field's focus is told after that, so that a reader ends in the field.
TEST_F(FieldAccessibleTest, FocusIsToldBackInTheFieldAfterTheMenusOwnFocusEvents) {
    QObject::connect(&newCommand(*window), &QAction::triggered, window.get(),
                     [this] { menuItemFocused("new"); });
    newCommand(*window).trigger();
    EXPECT_THAT(takeTold(),
                ElementsAre(Told{QAccessible::Focus, menuItem, "new"},
                            Told{QAccessible::Focus, -1, "targets = 0, hits = 0, misses = 0"}));
}

// Qt's menu bar takes a tap of Alt for a walk through its items and takes the keyboard focus
// for it; a screen reader that holds the keys hands it the release of the Alt that ran a
// command late, which it takes for such a tap. Until that release has come, the field takes
// the focus back; a tap after it is the player's.
TEST_F(FieldAccessibleTest, FocusTheMenuBarTakesBeforeTheCommandsAltIsReleasedIsGivenBack) {
    volleyAt(100, 100);
    QMenuBar* menu = window->menuBar();
    QWindow* shown = window->windowHandle();
    // Alt goes down with P and stays down.
    QTest::keyPress(shown, Qt::Key_P, Qt::AltModifier);
    QTest::keyRelease(shown, Qt::Key_P, Qt::NoModifier);
    ASSERT_EQ(fieldOf(*window).elements().label(ScoreLabel::targets).text, "targets = 5")
        << "Alt+P did not pull";
    takeTold();

    menu->setFocus(Qt::MenuBarFocusReason);
    EXPECT_THAT(takeTold(),
                ElementsAre(Told{QAccessible::Focus, -1, "targets = 5, hits = 0, misses = 0"}));
    EXPECT_TRUE(canvas()->hasFocus());

    QTest::keyRelease(shown, Qt::Key_Alt, Qt::NoModifier);
    menu->setFocus(Qt::MenuBarFocusReason);
    EXPECT_THAT(takeTold(), IsEmpty());
    EXPECT_TRUE(menu->hasFocus());
}

// The menu bar can hold the focus as the command runs, when it took a late release for a tap
// just before it; the command ends with the focus in the field.
TEST_F(FieldAccessibleTest, FocusTheMenuBarHoldsAsACommandRunsIsGivenBack) {
    QObject::connect(&newCommand(*window), &QAction::triggered, window.get(),
                     [this] { window->menuBar()->setFocus(Qt::MenuBarFocusReason); });
    newCommand(*window).trigger();
    EXPECT_THAT(takeTold(),
                ElementsAre(Told{QAccessible::Focus, -1, "targets = 0, hits = 0, misses = 0"}));
    EXPECT_TRUE(canvas()->hasFocus());
}

// A hit whose recolour fails has still scored: what it changed is told as after any hit.
TEST_F(FieldAccessibleTest, AHandlerThatFailsStillTellsWhatItChanged) {
    volleyAt(100, 100);
    pullCommand(*window).trigger();
    takeTold();
    random->throwWhenEmpty = true;
    // A press alone, so that no later event tells it instead.
    const QPoint onTarget = canvas()->mapTo(window.get(), QPoint(110, 104));
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, onTarget);
    ASSERT_EQ(failures.size(), 1U);
    std::vector<std::string> texts = names();
    texts.resize(3);
    EXPECT_EQ(texts, (std::vector<std::string>{"targets = 4", "hits = 1", "misses = 0"}));
    EXPECT_THAT(takeTold(), ::testing::Contains(changeTold("targets = 4, hits = 1")));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, onTarget);
}

// A screen reader reads a notification when it comes to its event, a busy one late: by then
// the next change is told, and the earlier notification must still read as it was raised.
TEST_F(FieldAccessibleTest, AnAnnouncementKeepsItsWordsOnceTheNextIsTold) {
    if (announcedByEvent) {
        GTEST_SKIP() << "the announcement's event carries its words";
    }
    std::vector<QAccessibleInterface*> announced;
    window->accessibility().setListener([&announced](QAccessibleEvent& event) {
        if (event.type() == QAccessible::ObjectShow) {
            announced.push_back(event.accessibleInterface());
        }
    });
    clickOnField(QPoint(400, 300));
    window->newClick();
    ASSERT_EQ(announced.size(), 2U);
    EXPECT_EQ(announced[0]->text(QAccessible::Name).toStdString(), "misses = 1");
    EXPECT_EQ(announced[1]->text(QAccessible::Name).toStdString(), "misses = 0");
    EXPECT_EQ(field()->child(3), announced[1]) << "the latest is the field's announcement";
}

TEST_F(FieldAccessibleTest, ScrollingMovesTheTextsAndSaysSo) {
    const std::int32_t width = fieldOf(*window).fieldWidth();
    for (int i = 0; i < 5; ++i) {
        random->script.insert(random->script.end(), {5, 5, 5, width - 10, 200});
    }
    window->pullClick();
    takeTold(true);
    QScrollBar* bar = window->view()->bar(ScrollAxis::horizontal);
    ASSERT_NE(bar, nullptr);
    const QRect before = field()->child(0)->rect();
    bar->setValue(4);
    EXPECT_EQ(field()->child(0)->rect(), before.translated(-4, 0));
    EXPECT_EQ(field()->child(0)->rect(), drawnOnScreen(ScoreLabel::targets));
    EXPECT_THAT(takeTold(true), ElementsAre(Told{QAccessible::LocationChanged, 0, "targets = 5"},
                                            Told{QAccessible::LocationChanged, 1, "hits = 0"},
                                            Told{QAccessible::LocationChanged, 2, "misses = 0"}));
}

// Anyone may delete an interface; the field still has the text, which is made again, read
// and told as before, and no text is taken for the one deleted.
TEST_F(FieldAccessibleTest, ATextWhoseInterfaceWasDeletedIsMadeAgainAndTold) {
    QAccessibleInterface* deleted = field()->child(1);
    ASSERT_NE(deleted, nullptr);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(deleted));
    EXPECT_EQ(field()->indexOfChild(nullptr), -1);

    QAccessibleInterface* hits = field()->child(1);
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(hits->text(QAccessible::Name).toStdString(), "hits = 0");
    EXPECT_EQ(hits->parent(), field());
    EXPECT_EQ(field()->indexOfChild(hits), 1);
    volleyAt(100, 100);
    random->script.insert(random->script.end(), {4, 5, 6});
    window->pullClick();
    takeTold();
    clickOnField(QPoint(110, 104));
    EXPECT_THAT(takeTold(), ::testing::Contains(Told{QAccessible::NameChanged, 1, "hits = 1"}));
}

TEST_F(FieldAccessibleTest, TheTextsGoWithTheWindow) {
    const QAccessible::Id text = QAccessible::uniqueId(field()->child(1));
    ASSERT_NE(QAccessible::accessibleInterface(text), nullptr);
    window.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(text), nullptr);
}

} // namespace
} // namespace window
