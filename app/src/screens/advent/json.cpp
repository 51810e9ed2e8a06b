/*
 * Reads a string field of a JSON value, with empty text as the fallback.
 */
#include "dori/launcher/screens/advent/json.hpp"

#include "dori/launcher/widgets/small.hpp"

namespace dori_launcher::screens::advent {

std::string json_str(const dori_core::Json& value, std::string_view key) {
  return widgets::json_string_or(value, key, "");
}

}  // namespace dori_launcher::screens::advent
