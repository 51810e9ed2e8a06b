#pragma once
// The glove and boot effect names the Locker counts worn items by, until the
// effects' own module gives them.

#include <optional>
#include <string_view>

namespace dori_ui::skin3d::limb_fx {

// The effect name of "fx_" followed by one of the six effect names; none
// for anything else.
std::optional<std::string_view> kind_from_name(std::string_view item_id);

}  // namespace dori_ui::skin3d::limb_fx
