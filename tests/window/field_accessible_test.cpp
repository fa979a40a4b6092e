#include "tests/support/tair_fixture.h"
#include "window/field_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QScrollBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace window {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What assistive technology was told: the event, and the field's child it came from (-1
// for the field itself) with that child's name at the time.
struct Told {
    QAccessible::Event type;
    int child;
    std::string name;

    friend bool operator==(const Told&, const Told&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Told& told) {
        return out << "{" << told.type << ", " << told.child << ", \"" << told.name << "\"}";
    }
};

class FieldAccessibleTest : public testing::TairFixture {
protected:
    FieldAccessibleTest() {
        window->accessibility().setListener([this](QAccessibleEvent& event) { record(event); });
    }

    [[nodiscard]] QAccessibleInterface* field() const {
        return QAccessible::queryAccessibleInterface(window->view()->canvas());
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
        const LabelElement& label = window->field().elements().label(which);
        return {window->view()->canvas()->mapToGlobal(QPoint(label.left, label.top)),
                QSize(label.width, label.height)};
    }
    // The events about the field and its texts since the last call.
    std::vector<Told> takeTold(bool withPlaces = false) {
        std::vector<Told> taken;
        for (const Told& told : told_) {
            if (withPlaces || told.type != QAccessible::LocationChanged) {
                taken.push_back(told);
            }
        }
        told_.clear();
        return taken;
    }
    void volleyAt(std::int32_t left, std::int32_t top) {
        for (std::int32_t i = 0; i < 5; ++i) {
            random->script.insert(random->script.end(), {1, 2, 3, left + 30 * i, top - 1});
        }
    }
    void clickOnField(QPoint where) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          window->view()->canvas()->mapTo(window.get(), where));
    }

private:
    void record(QAccessibleEvent& event) {
        QAccessibleInterface* source = event.accessibleInterface();
        QAccessibleInterface* ours = field();
        ASSERT_NE(source, nullptr);
        const int child = source == ours ? -1 : ours->indexOfChild(source);
        EXPECT_TRUE(source == ours || child >= 0) << "an event about something else";
        told_.push_back({event.type(), child, source->text(QAccessible::Name).toStdString()});
    }

    std::vector<Told> told_;
};

TEST_F(FieldAccessibleTest, TheFieldHoldsTheThreeTextsTopToBottomWhereTheyAreDrawn) {
    QAccessibleInterface* ours = field();
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->role(), QAccessible::Canvas);
    EXPECT_EQ(ours->text(QAccessible::Name), QStringLiteral("targets = 0, hits = 0, misses = 0"));
    EXPECT_EQ(ours->text(QAccessible::Description), QStringLiteral("0 targets in flight"));
    ASSERT_EQ(ours->childCount(), 4);
    EXPECT_THAT(names(), ElementsAre("targets = 0", "hits = 0", "misses = 0", ""));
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
    // The score's announcements: heard, never seen.
    QAccessibleInterface* announcement = ours->child(3);
    EXPECT_EQ(announcement->role(), QAccessible::Notification);
    EXPECT_EQ(announcement->parent(), ours);
    EXPECT_TRUE(announcement->state().invisible);
    EXPECT_EQ(ours->child(4), nullptr);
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

// One step of a game, what the texts read afterwards and what was announced.
struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> names;
    const char* description;
    std::vector<Told> told;
};

TEST_F(FieldAccessibleTest, EveryChangeOfTextIsAnnouncedAndNoOther) {
    volleyAt(100, 100);
    random->script.insert(random->script.end(), {4, 5, 6}); // the hit's new colour
    const auto hitTheOldest = [this] {
        std::vector<TTarget> flying;
        window->field().elements().forEachTargetOldestFirst(
            [&flying](const TTarget& target) { flying.push_back(target); });
        ASSERT_FALSE(flying.empty());
        clickOnField(QPoint(flying.front().left + 10, flying.front().top + 5));
    };
    // The field is named by the whole score; what changed of it is announced in one go.
    const auto scoreChanged = [](const char* score, const char* changed) {
        return std::vector<Told>{{QAccessible::NameChanged, -1, score},
                                 {QAccessible::ObjectShow, 3, changed}};
    };
    const auto focusBack = [](const char* score) { return Told{QAccessible::Focus, -1, score}; };
    const auto then = [](std::vector<Told> first, const std::vector<Told>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    const std::vector<Step> steps = {
        // "pull" writes the hits text again, unchanged: nothing to announce there. A menu
        // command ends by giving focus back to the field, which the menu took.
        {"pull",
         [this] { window->pullAction()->trigger(); },
         {"targets = 5", "hits = 0", "misses = 0", "targets = 5"},
         "5 targets in flight",
         then({{QAccessible::NameChanged, 0, "targets = 5"}},
              then(scoreChanged("targets = 5, hits = 0, misses = 0", "targets = 5"),
                   {{QAccessible::DescriptionChanged, -1, "targets = 5, hits = 0, misses = 0"},
                    focusBack("targets = 5, hits = 0, misses = 0")}))},
        {"tick",
         [this] { window->movetimerTimer(); },
         {"targets = 5", "hits = 0", "misses = 0", "targets = 5"},
         "5 targets in flight",
         {}},
        {"hit",
         hitTheOldest,
         {"targets = 4", "hits = 1", "misses = 0", "targets = 4, hits = 1"},
         "4 targets in flight",
         then({{QAccessible::NameChanged, 0, "targets = 4"},
               {QAccessible::NameChanged, 1, "hits = 1"}},
              then(scoreChanged("targets = 4, hits = 1, misses = 0", "targets = 4, hits = 1"),
                   {{QAccessible::DescriptionChanged, -1, "targets = 4, hits = 1, misses = 0"}}))},
        {"miss",
         [this] { clickOnField(QPoint(600, 400)); },
         {"targets = 4", "hits = 1", "misses = 1", "misses = 1"},
         "4 targets in flight",
         then({{QAccessible::NameChanged, 2, "misses = 1"}},
              scoreChanged("targets = 4, hits = 1, misses = 1", "misses = 1"))},
        {"new",
         [this] { window->newAction()->trigger(); },
         {"targets = 0", "hits = 0", "misses = 0", "targets = 0, hits = 0, misses = 0"},
         "4 targets in flight",
         then({{QAccessible::NameChanged, 0, "targets = 0"},
               {QAccessible::NameChanged, 1, "hits = 0"},
               {QAccessible::NameChanged, 2, "misses = 0"}},
              then(scoreChanged("targets = 0, hits = 0, misses = 0",
                                "targets = 0, hits = 0, misses = 0"),
                   {focusBack("targets = 0, hits = 0, misses = 0")}))},
        // Nothing changes, and still the menu's focus is given back.
        {"new again",
         [this] { window->newAction()->trigger(); },
         {"targets = 0", "hits = 0", "misses = 0", "targets = 0, hits = 0, misses = 0"},
         "4 targets in flight",
         {focusBack("targets = 0, hits = 0, misses = 0")}},
        // Four drops in one tick rewrite the text four times; the last count is told once.
        {"tick that drops every target",
         [this] {
             window->view()->resize(1, window->view()->height());
             window->movetimerTimer();
         },
         {"targets = -4", "hits = 0", "misses = 0", "targets = -4"},
         "0 targets in flight",
         then({{QAccessible::NameChanged, 0, "targets = -4"}},
              then(scoreChanged("targets = -4, hits = 0, misses = 0", "targets = -4"),
                   {{QAccessible::DescriptionChanged, -1, "targets = -4, hits = 0, misses = 0"}}))},
    };
    ASSERT_THAT(takeTold(), IsEmpty());
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(names(), step.names) << step.what;
        EXPECT_EQ(field()->text(QAccessible::Description).toStdString(), step.description)
            << step.what;
        EXPECT_EQ(takeTold(), step.told) << step.what;
    }
}

// A hit whose recolour fails has still scored: what it changed is told as after any hit.
TEST_F(FieldAccessibleTest, AHandlerThatFailsStillTellsWhatItChanged) {
    volleyAt(100, 100);
    window->pullAction()->trigger();
    takeTold();
    random->throwWhenEmpty = true;
    // A press alone, so that no later event tells it instead.
    const QPoint onTarget = window->view()->canvas()->mapTo(window.get(), QPoint(110, 104));
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, onTarget);
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(names(), (std::vector<std::string>{"targets = 4", "hits = 1", "misses = 0",
                                                 "targets = 4, hits = 1"}));
    EXPECT_THAT(takeTold(),
                ::testing::Contains(Told{QAccessible::ObjectShow, 3, "targets = 4, hits = 1"}));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, onTarget);
}

// A screen reader reads an announcement when it comes to its event, a busy one late: by then
// the next change is told, and the earlier announcement must still read as it was raised.
TEST_F(FieldAccessibleTest, AnAnnouncementKeepsItsWordsOnceTheNextIsTold) {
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
    const std::int32_t width = window->field().fieldWidth();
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

TEST_F(FieldAccessibleTest, TheTextsGoWithTheWindow) {
    const QAccessible::Id text = QAccessible::uniqueId(field()->child(1));
    ASSERT_NE(QAccessible::accessibleInterface(text), nullptr);
    window.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(text), nullptr);
}

} // namespace
} // namespace window
