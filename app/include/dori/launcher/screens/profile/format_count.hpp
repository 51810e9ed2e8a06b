#pragma once
// The short form of a download or follower count.

#include <cstdint>
#include <string>

namespace dori_launcher::screens::instance {

// Below 1000 the number itself; below a million thousands with one decimal
// and "K" (12,345 is "12.3K"); above that millions and "M".
std::string format_count(std::int64_t count);

}  // namespace dori_launcher::screens::instance
