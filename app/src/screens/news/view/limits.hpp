#pragma once
// What the News page's views share: the size marker and the sentence for
// a service that cannot be asked.

#include <limits>

namespace dori_launcher::screens::news::view {

// A minimum or maximum size that is the preferred one.
inline constexpr double kUsePref = -std::numeric_limits<double>::infinity();
inline constexpr const char* kUnreachable = "Couldn't reach the Dori server";

}  // namespace dori_launcher::screens::news::view
