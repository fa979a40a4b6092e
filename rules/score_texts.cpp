#include "rules/score_texts.h"

#include <cstdint>
#include <string>

namespace rules {

// std::to_string is locale-independent: plain digits, a leading '-', no grouping.
std::string hitsText(std::int32_t hitcount) {
    return "hits = " + std::to_string(hitcount);
}

std::string targetsText(std::int32_t targetcount) {
    return "targets = " + std::to_string(targetcount);
}

std::string missesText(std::int32_t misscount) {
    return "misses = " + std::to_string(misscount);
}

} // namespace rules
