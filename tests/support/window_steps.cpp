#include "tests/support/window_steps.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace window::check {

namespace {

char buttonLetter(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 'L';
    case Qt::RightButton:
        return 'R';
    case Qt::MiddleButton:
        return 'M';
    default:
        return 'X';
    }
}

std::optional<Qt::MouseButton> buttonOfLetter(std::string_view letter) {
    if (letter == "L") {
        return Qt::LeftButton;
    }
    if (letter == "R") {
        return Qt::RightButton;
    }
    if (letter == "M") {
        return Qt::MiddleButton;
    }
    if (letter == "X") {
        return Qt::BackButton;
    }
    return std::nullopt;
}

const std::array<std::pair<Step::Kind, std::string_view>, 14> kindNames{{
    {Step::Kind::pullKey, "pull"},
    {Step::Kind::newKey, "new"},
    {Step::Kind::pullMenu, "pull-menu"},
    {Step::Kind::newMenu, "new-menu"},
    {Step::Kind::tick, "tick"},
    {Step::Kind::press, "press"},
    {Step::Kind::release, "release"},
    {Step::Kind::doubleClick, "dclick"},
    {Step::Kind::move, "move"},
    {Step::Kind::resize, "resize"},
    {Step::Kind::rest, "rest"},
    {Step::Kind::wheel, "wheel"},
    {Step::Kind::failDraw, "fail-draw"},
    {Step::Kind::firstFrame, "first-frame"},
}};

std::optional<std::pair<int, int>> parsePair(std::string_view text) {
    const auto comma = text.find_first_of(",x");
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    int a = 0;
    int b = 0;
    const std::string_view first = text.substr(0, comma);
    const std::string_view second = text.substr(comma + 1);
    if (std::from_chars(first.data(), first.data() + first.size(), a).ec != std::errc{} ||
        std::from_chars(second.data(), second.data() + second.size(), b).ec != std::errc{}) {
        return std::nullopt;
    }
    return std::pair(a, b);
}

bool parseNumber(std::string_view text, int& number) {
    return !text.empty() &&
           std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc{};
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<Step> parseStep(std::string_view text) {
    text = trimmed(text);
    const std::string_view word = text.substr(0, text.find(' '));
    const std::string_view rest = trimmed(text.substr(word.size()));
    Step step;
    std::string_view name = word;
    if (const auto star = word.find('*'); star != std::string_view::npos) {
        name = word.substr(0, star);
        const std::string_view count = word.substr(star + 1);
        if (!parseNumber(count, step.repeat)) {
            return std::nullopt;
        }
    }
    const auto* kind = std::find_if(kindNames.begin(), kindNames.end(),
                                    [name](const auto& entry) { return entry.second == name; });
    if (kind == kindNames.end()) {
        return std::nullopt;
    }
    step.kind = kind->first;
    switch (step.kind) {
    case Step::Kind::press:
    case Step::Kind::release:
    case Step::Kind::doubleClick: {
        const auto button = buttonOfLetter(rest.substr(0, rest.find(' ')));
        const auto at = parsePair(trimmed(rest.substr(rest.find(' ') + 1)));
        if (!button || !at) {
            return std::nullopt;
        }
        step.button = *button;
        step.at = QPoint(at->first, at->second);
        break;
    }
    case Step::Kind::move: {
        const auto at = parsePair(rest);
        if (!at) {
            return std::nullopt;
        }
        step.at = QPoint(at->first, at->second);
        break;
    }
    case Step::Kind::resize: {
        const auto size = parsePair(rest);
        if (!size) {
            return std::nullopt;
        }
        step.size = QSize(size->first, size->second);
        break;
    }
    case Step::Kind::wheel: {
        const auto at = parsePair(rest.substr(0, rest.find(' ')));
        if (!at || !parseNumber(trimmed(rest.substr(rest.find(' ') + 1)), step.amount)) {
            return std::nullopt;
        }
        step.at = QPoint(at->first, at->second);
        break;
    }
    case Step::Kind::failDraw:
    case Step::Kind::firstFrame:
        if (!parseNumber(rest, step.amount)) {
            return std::nullopt;
        }
        break;
    default:
        break;
    }
    return step;
}

} // namespace

std::string format(const Step& step) {
    const auto* kind = std::find_if(kindNames.begin(), kindNames.end(),
                                    [&](const auto& entry) { return entry.first == step.kind; });
    std::string line(kind->second);
    // Appended piece by piece: GCC 12 at -O3 takes a literal put in front of a temporary
    // string for an overlapping copy.
    const auto add = [&line](std::initializer_list<std::string_view> pieces) {
        for (const std::string_view piece : pieces) {
            line.append(piece);
        }
    };
    if (step.repeat > 1) {
        add({"*", std::to_string(step.repeat)});
    }
    switch (step.kind) {
    case Step::Kind::press:
    case Step::Kind::release:
    case Step::Kind::doubleClick:
        add({" ", std::string(1, buttonLetter(step.button)), " ", std::to_string(step.at.x()), ",",
             std::to_string(step.at.y())});
        break;
    case Step::Kind::move:
        add({" ", std::to_string(step.at.x()), ",", std::to_string(step.at.y())});
        break;
    case Step::Kind::resize:
        add({" ", std::to_string(step.size.width()), "x", std::to_string(step.size.height())});
        break;
    case Step::Kind::wheel:
        add({" ", std::to_string(step.at.x()), ",", std::to_string(step.at.y()), " ",
             std::to_string(step.amount)});
        break;
    case Step::Kind::failDraw:
    case Step::Kind::firstFrame:
        add({" ", std::to_string(step.amount)});
        break;
    default:
        break;
    }
    return line;
}

std::string format(const Sequence& run) {
    std::string line = "dpi " + std::to_string(run.dotsPerInch) + " draws " +
                       std::to_string(run.drawSeed) + (run.lateFirstFrame ? " late:" : ":");
    // Repeated steps are written once with their count, so that a row stays short.
    std::vector<Step> folded;
    for (const Step& step : run.steps) {
        if (!folded.empty()) {
            Step& last = folded.back();
            Step single = last;
            single.repeat = step.repeat;
            if (single == step && step.kind != Step::Kind::press &&
                step.kind != Step::Kind::release) {
                last.repeat += step.repeat;
                continue;
            }
        }
        folded.push_back(step);
    }
    for (std::size_t i = 0; i < folded.size(); ++i) {
        line += (i == 0 ? " " : "; ") + format(folded[i]);
    }
    return line;
}

std::optional<Sequence> parseSequence(std::string_view text) {
    Sequence run;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::istringstream head{std::string(text.substr(0, colon))};
    std::string dpiWord;
    std::string drawsWord;
    if (!(head >> dpiWord >> run.dotsPerInch >> drawsWord >> run.drawSeed) || dpiWord != "dpi" ||
        drawsWord != "draws") {
        return std::nullopt;
    }
    std::string start;
    if (head >> start) {
        if (start != "late") {
            return std::nullopt;
        }
        run.lateFirstFrame = true;
    }
    std::string_view rest = text.substr(colon + 1);
    while (!trimmed(rest).empty()) {
        const auto end = rest.find(';');
        const auto step = parseStep(rest.substr(0, end));
        if (!step) {
            return std::nullopt;
        }
        run.steps.push_back(*step);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return run;
}

} // namespace window::check
