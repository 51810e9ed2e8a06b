#pragma once
// How the store writes coin amounts.

#include <cstdint>
#include <string>

namespace dori_launcher::screens::store {

// The decimal digits with a comma before every group of three counted from
// the right and a leading "-" for negative values (-1234 gives "-1,234").
std::string format_thousands(std::int64_t value);

}  // namespace dori_launcher::screens::store
