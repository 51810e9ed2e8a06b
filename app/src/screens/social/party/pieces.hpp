#pragma once
// Small pieces the party section's builders share: the service JSON read by
// key with defaults (a missing or mistyped value is empty, false or absent),
// the ring glow, and the App's handles.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/ui/css/values.hpp"

namespace dori_net::social {
class Social;
}

namespace dori_launcher::screens::social::party::pieces {

using dori_core::Json;

// The member when the value is an object holding it; else null.
const Json* member(const Json& object, std::string_view key);
// The member's string, empty for anything else.
std::string text(const Json& object, std::string_view key);
std::optional<std::string> string_value(const Json& object, std::string_view key);
// True only for the boolean true.
bool flag(const Json& object, std::string_view key);
// The member when it is an array (an object); else null.
const Json* array(const Json& object, std::string_view key);
const Json* object(const Json& object, std::string_view key);
// The integer count; 0 for a missing value, a fraction or one past the
// signed 64-bit range.
std::int64_t count(const Json& object, std::string_view key);

// A speaking member's ring: a drop shadow of its colour, radius 8, spread
// 0.35, no offset.
dori_ui::css::EffectPtr ring_glow(std::string_view colour);

// The signed-in player's id, empty when none.
std::string self_id(dori_net::social::Social* social);

}  // namespace dori_launcher::screens::social::party::pieces
