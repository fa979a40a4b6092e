#pragma once

#include "rules/field_operations.h"
#include "rules/random_source.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rules::testing {

// One line for each operation, in the order they came, where the order is part of the rule.
using OperationLog = std::vector<std::string>;

// Records every text written and keeps targets in launch order, like the real field.
class FakeField final : public FieldOperations {
public:
    // Every change to the field, each recorded once it has taken effect.
    OperationLog operations;
    std::int32_t width = 696;
    std::int32_t height = 420;
    std::vector<std::pair<TargetId, TTarget>> targets;
    std::vector<std::pair<ScoreLabel, std::string>> writes;
    std::map<ScoreLabel, std::string> texts;
    Colour background = clBtnFace;
    std::size_t reserved = 0;

    // Counts down the writes still allowed; the write that finds it at zero fails.
    int writesBeforeFailure = -1;

    void setLabelText(ScoreLabel label, std::string text) override {
        if (writesBeforeFailure == 0) {
            writesBeforeFailure = -1;
            throw std::runtime_error("the label refused its text");
        }
        if (writesBeforeFailure > 0) {
            --writesBeforeFailure;
        }
        writes.emplace_back(label, text);
        operations.push_back("text " + text);
        texts[label] = std::move(text);
    }
    [[nodiscard]] std::int32_t fieldWidth() const override { return width; }
    [[nodiscard]] std::int32_t fieldHeight() const override { return height; }
    void reserveTargets(std::size_t count) override {
        reserved += count;
        operations.push_back("reserve " + std::to_string(count));
    }
    TargetId addTarget(const TTarget& target) override {
        targets.emplace_back(nextId_, target);
        operations.push_back("add " + std::to_string(nextId_) + " at " +
                             std::to_string(target.left) + "," + std::to_string(target.top));
        return nextId_++;
    }
    void removeTarget(TargetId target) override {
        const auto found =
            std::find_if(targets.begin(), targets.end(),
                         [target](const auto& entry) { return entry.first == target; });
        if (found == targets.end()) {
            throw std::logic_error("removed a target that is not on the field");
        }
        operations.push_back("remove " + std::to_string(target));
        targets.erase(found);
    }
    void visitTargetsNewestFirst(FunctionRef<Visit(TTarget&)> visitor) override {
        for (auto index = targets.size(); index-- > 0;) {
            if (visitor(targets[index].second) == Visit::remove) {
                operations.push_back("drop " + std::to_string(targets[index].first));
                targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(index));
            }
        }
    }
    void setBackground(Colour colour) override {
        background = colour;
        operations.push_back(
            colour.isSystem()
                ? "background system " + std::to_string(static_cast<int>(colour.system()))
                : "background " + std::to_string(colour.red()) + "," +
                      std::to_string(colour.green()) + "," + std::to_string(colour.blue()));
    }

    [[nodiscard]] std::string text(ScoreLabel label) const {
        const auto found = texts.find(label);
        return found == texts.end() ? std::string{} : found->second;
    }

private:
    TargetId nextId_ = 1;
};

// Hands out scripted values and records every bound asked for. Once the script runs
// out it gives 0, or fails when asked to.
class ScriptedRandom final : public RandomSource {
public:
    std::deque<std::int32_t> script;
    std::vector<std::int32_t> bounds;
    int seedings = 0;
    bool throwWhenEmpty = false;
    // Where set, every draw is recorded there too, so that draws take their place among
    // the field's operations.
    OperationLog* operations = nullptr;

    void seedFromClock() override { ++seedings; }
    std::int32_t drawBelow(std::int32_t bound) override {
        bounds.push_back(bound);
        if (script.empty() && throwWhenEmpty) {
            throw std::runtime_error("no more numbers");
        }
        std::int32_t value = 0;
        if (!script.empty()) {
            value = script.front();
            script.pop_front();
        }
        if (operations != nullptr) {
            operations->push_back("draw below " + std::to_string(bound));
        }
        return value;
    }
};

} // namespace rules::testing
