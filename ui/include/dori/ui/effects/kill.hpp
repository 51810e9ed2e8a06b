#pragma once
// The kill-effect kinds: twenty, numbered 0 to 19, each with a display name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dori_ui::effects::kill {

using Kind = std::uint8_t;
inline constexpr Kind kKinds = 20;

// Writes the kind's display name ("SHATTER" ... "VORTEX"); nothing for a
// number beyond the kinds.
void kind_name(Kind kind, std::string& out);
// The first kind whose lower-case name is exactly the id ("gg" is 18);
// none otherwise, so upper-case ids never match.
std::optional<Kind> kind_from_id(std::string_view id);

}  // namespace dori_ui::effects::kill
