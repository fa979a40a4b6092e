#pragma once

#include "tests/support/window_check.h"
#include "window_core/auto_scroll.h"

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace window::check {

// What the random runs made: each kind of step, and the situations worth knowing were
// reached, such as a press on the field let go over a bar, or a field shifted back when its
// range shrank; printed for the reader of the test's log.
class StepMix {
public:
    void countRun(bool lateFirstFrame);
    // Around each step: what it is about to meet, then what it turned out to do.
    void before(const Step& step, const WindowCheck& check);
    void after(const Step& step, const WindowCheck& check);
    void print(std::ostream& out) const;

private:
    void count(const std::string& what) { ++counts_[what]; }

    std::map<std::string, std::uint64_t> counts_;
    // Where each of the three buttons was last pressed.
    std::array<std::string, 3> pressedOver_;
    ScrollLayout layoutBefore_;
    int failedBefore_ = 0;
};

} // namespace window::check
