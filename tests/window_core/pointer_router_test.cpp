#include "rules/colour.h"
#include "tests/support/test_field.h"
#include "window_core/field.h"
#include "window_core/form_description.h"
#include "window_core/pointer_router.h"
#include "window_core/stacking_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace window {
namespace {

struct Step {
    enum class Kind : std::uint8_t { press, doublePress, release };
    Kind kind;
    MouseButton button;
    std::int16_t x;
    std::int16_t y;
};

constexpr auto left = MouseButton::left;
constexpr auto right = MouseButton::right;
constexpr auto middle = MouseButton::middle;
constexpr auto other = MouseButton::other;

Step press(MouseButton button, std::int16_t x, std::int16_t y) {
    return {Step::Kind::press, button, x, y};
}
Step doublePress(MouseButton button, std::int16_t x, std::int16_t y) {
    return {Step::Kind::doublePress, button, x, y};
}
Step release(MouseButton button, std::int16_t x, std::int16_t y) {
    return {Step::Kind::release, button, x, y};
}

struct RouteCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

void PrintTo(const RouteCase& routeCase, std::ostream* out) {
    *out << routeCase.name;
}

// A 400 x 300 client area. Target A at (100, 100), B over it at (110, 105), C over the
// "targets" label at (30, 10). The "hits" label lies at (8, 24) and nothing covers it.
class PointerRouterTest : public ::testing::TestWithParam<RouteCase> {
protected:
    void SetUp() override {
        field.placeLabels(form::designDotsPerInch, form::designTextHeight);
        field.resize(400, 300);
        field.layOutScrollBars();
        names.emplace(field.addTarget(TTarget{100, 100, rules::Colour::fromRgb(1, 1, 1)}), "A");
        names.emplace(field.addTarget(TTarget{110, 105, rules::Colour::fromRgb(2, 2, 2)}), "B");
        names.emplace(field.addTarget(TTarget{30, 10, rules::Colour::fromRgb(3, 3, 3)}), "C");
    }

    Field field{testing::fixedWidthText()};
    std::map<TargetId, std::string> names;
    PointerRouter router{field.elements()};
};

TEST_P(PointerRouterTest, SaysExactlyWhatThePressesAndReleasesMean) {
    std::vector<std::string> meant;
    for (const Step& step : GetParam().steps) {
        const PointerEvent event{step.button, step.x, step.y, step.kind == Step::Kind::doublePress};
        const PointerOutcome outcome =
            step.kind == Step::Kind::release
                ? router.release(event, field.fieldWidth(), field.fieldHeight())
                : router.press(event);
        if (outcome.kind == PointerOutcome::Kind::hit) {
            meant.push_back("hit " + names.at(outcome.target));
            // As the game scores a hit: the target leaves the field at once.
            field.removeTarget(outcome.target);
        } else if (outcome.kind == PointerOutcome::Kind::miss) {
            meant.emplace_back("miss");
        }
    }
    EXPECT_EQ(meant, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PointerRouterTest,
    ::testing::Values(
        RouteCase{"left press on a target hits at the press, release is nothing",
                  {press(left, 105, 102), release(left, 105, 102)},
                  {"hit A"}},
        RouteCase{"right and middle presses hit too",
                  {press(right, 100, 100), release(right, 100, 100), press(middle, 119, 109)},
                  {"hit A", "hit B"}},
        RouteCase{"the right edge line is outside",
                  {press(left, 120, 101), release(left, 120, 101)},
                  {"miss"}},
        RouteCase{"the bottom edge line is outside",
                  {press(left, 101, 110), release(left, 101, 110)},
                  {"miss"}},
        RouteCase{"the left and top lines are inside",
                  {press(right, 100, 104), press(right, 112, 105)},
                  {"hit A", "hit B"}},
        RouteCase{"overlap goes to the newer target", {press(left, 115, 107)}, {"hit B"}},
        RouteCase{"a target over a label is hit",
                  {press(left, 31, 11), release(left, 31, 11)},
                  {"hit C"}},
        RouteCase{"empty-field press released over a target is a miss",
                  {press(left, 300, 200), release(left, 105, 102)},
                  {"miss"}},
        RouteCase{"released above the client area is nothing",
                  {press(left, 300, 200), release(left, 300, -1)},
                  {}},
        RouteCase{"released just right of the client area is nothing",
                  {press(left, 300, 200), release(left, 400, 200)},
                  {}},
        RouteCase{"released just below the client area is nothing",
                  {press(left, 300, 200), release(left, 300, 300)},
                  {}},
        RouteCase{"released on the last pixel is a miss",
                  {press(left, 300, 200), release(left, 399, 299)},
                  {"miss"}},
        RouteCase{"released on the first column is a miss",
                  {press(left, 300, 200), release(left, 0, 200)},
                  {"miss"}},
        RouteCase{"released on the first row is a miss",
                  {press(left, 300, 200), release(left, 300, 0)},
                  {"miss"}},
        RouteCase{"a double-click on the empty field is one miss",
                  {press(left, 300, 200), release(left, 300, 200), doublePress(left, 300, 200),
                   release(left, 300, 200)},
                  {"miss"}},
        RouteCase{"a third quick press is a plain press again",
                  {press(left, 300, 200), release(left, 300, 200), doublePress(left, 300, 200),
                   release(left, 300, 200), press(left, 300, 200), release(left, 300, 200)},
                  {"miss", "miss"}},
        RouteCase{"a double-click on overlapping targets hits both, newer first",
                  {press(left, 115, 107), release(left, 115, 107), doublePress(left, 115, 107),
                   release(left, 115, 107)},
                  {"hit B", "hit A"}},
        RouteCase{"a label press scores nothing released inside",
                  {press(left, 9, 26), release(left, 9, 26)},
                  {}},
        RouteCase{"a label press scores nothing released on the field",
                  {press(left, 9, 26), release(left, 300, 200)},
                  {}},
        RouteCase{"right and middle clicks on the empty field are nothing",
                  {press(right, 300, 200), release(right, 300, 200), press(middle, 300, 200),
                   release(middle, 300, 200)},
                  {}},
        RouteCase{"a right press while a label holds the mouse goes to the label",
                  {press(left, 9, 26), press(right, 105, 102), release(right, 105, 102),
                   release(left, 9, 26)},
                  {}},
        RouteCase{"a right press on the empty field does not take the mouse",
                  {press(right, 300, 200), press(right, 105, 102), release(left, 300, 200)},
                  {"hit A"}},
        RouteCase{"a right press while the field holds the mouse goes to the field",
                  {press(left, 300, 200), press(right, 105, 102), release(left, 300, 200)},
                  {"miss"}},
        RouteCase{"after a hit the next press finds its own target",
                  {press(left, 115, 107), press(right, 31, 11), release(left, 300, 200)},
                  {"hit B", "hit C"}},
        RouteCase{"the fourth and fifth buttons are ignored",
                  {press(other, 105, 102), release(other, 105, 102)},
                  {}}));

// A left release that never came, taken by a message box opened during the press or by a
// compositor that took the pointer away: the next left press lets go of the old holder, as
// a release outside the field would, before it is routed afresh.
INSTANTIATE_TEST_SUITE_P(
    LostRelease, PointerRouterTest,
    ::testing::Values(
        RouteCase{"held by the field, a press on a target hits it",
                  {press(left, 300, 200), press(left, 105, 102), release(left, 105, 102)},
                  {"hit A"}},
        RouteCase{"held by the field, a press on the field misses once",
                  {press(left, 300, 200), press(left, 250, 200), release(left, 250, 200)},
                  {"miss"}},
        RouteCase{"held by a label, a press on a target hits it",
                  {press(left, 9, 26), press(left, 105, 102), release(left, 105, 102)},
                  {"hit A"}},
        RouteCase{"held by a label, a press on the field misses",
                  {press(left, 9, 26), press(left, 300, 200), release(left, 300, 200)},
                  {"miss"}},
        RouteCase{"held by a target that is gone, a press on a target hits it",
                  {press(left, 115, 107), press(left, 105, 102), release(left, 105, 102)},
                  {"hit B", "hit A"}},
        RouteCase{"held by a target that is gone, a press on the field misses",
                  {press(left, 115, 107), press(left, 300, 200), release(left, 300, 200)},
                  {"hit B", "miss"}},
        RouteCase{"held by the field, a double-click's second press on it scores nothing",
                  {press(left, 300, 200), doublePress(left, 300, 200), release(left, 300, 200)},
                  {}},
        RouteCase{"held by the field, a double-click's second press on a target hits it",
                  {press(left, 300, 200), doublePress(left, 105, 102), release(left, 105, 102)},
                  {"hit A"}},
        RouteCase{"a right press while the field holds the mouse lets go of nothing",
                  {press(left, 300, 200), press(right, 300, 200), release(left, 300, 200)},
                  {"miss"}}));

} // namespace
} // namespace window
