// Checks a content pack for every missing or unusable asset the app would need.
#pragma once

#include <ostream>
#include <string>

namespace app {

// Writes one line per problem, naming the asset, or one summary line for a good
// pack. Returns the process exit code: 0 for a good pack, 1 otherwise.
int check_content(const std::string& dir, std::ostream& report);

}  // namespace app
