#pragma once

#include <string>
#include <vector>

namespace window {

// The one line said when the application object cannot be made, from the environment and
// from the platform plugins that Qt looked for and did not find, in the order it looked.
// A missing plugin is the reason when the player asked for it or its display is there;
// otherwise the display itself is missing or unreachable.
std::string startupFailureMessage(const std::string& programName,
                                  const std::vector<std::string>& missingPlugins);

} // namespace window
