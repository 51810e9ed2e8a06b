#pragma once
// How the store writes coin amounts.

#include <cstdint>
#include <optional>
#include <string>

namespace dori_launcher::screens::store {

// The decimal digits with a comma before every group of three counted from
// the right and a leading "-" for negative values (-1234 gives "-1,234").
std::string format_thousands(std::int64_t value);

// From 10,000 on, the amount in thousands with one decimal rounded half up
// and a "k" ("12.4k" for 12,350, "100.0k" for 99,950); none below.
std::optional<std::string> thousands_short(std::int64_t value);

}  // namespace dori_launcher::screens::store

namespace dori_launcher::screens::store::rewards_strip {

// The rewards strip's amount: the "k" form from 10,000 on, otherwise the
// plain digits with no grouping ("9999", "-50000").
std::string short_amount(std::int64_t value);

}  // namespace dori_launcher::screens::store::rewards_strip
