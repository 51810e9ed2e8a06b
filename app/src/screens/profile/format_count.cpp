/*
 * Shortens large counts for display with K or M.
 */
#include "dori/launcher/screens/profile/format_count.hpp"

#include "dori/core/files/text.hpp"

namespace dori_launcher::screens::instance {

std::string format_count(std::int64_t count) {
  if (count < 1000) return std::to_string(count);
  // 1500 is divided to 1.5 before the suffix is added.
  if (count < 1'000'000) return dori_core::files::format_decimal(static_cast<double>(count) / 1000.0, 1) + "K";
  return dori_core::files::format_decimal(static_cast<double>(count) / 1'000'000.0, 1) + "M";
}

}  // namespace dori_launcher::screens::instance
