#pragma once
// The JSON value type of the launcher: objects keep their insertion order.

#include <nlohmann/json.hpp>

namespace dori_core {

using Json = nlohmann::ordered_json;

}  // namespace dori_core
