#pragma once
// How the service's replies are read by the advent calendar, the tester
// pages and the owner panel: a member's text, never a failure.

#include <string>
#include <string_view>

#include "dori/core/json.hpp"

namespace dori_launcher::screens::advent {

// A string member's text; a number, boolean, array or object member its
// compact JSON text; the empty text for a missing or null member or a value
// that is no object.
std::string json_str(const dori_core::Json& value, std::string_view key);

}  // namespace dori_launcher::screens::advent
