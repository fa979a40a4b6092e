#pragma once

#include <cstdint>
#include <string>

namespace rules {

std::string hitsText(std::int32_t hitcount);
std::string targetsText(std::int32_t targetcount);
std::string missesText(std::int32_t misscount);

} // namespace rules
