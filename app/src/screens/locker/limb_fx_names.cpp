/*
 * Recognises six limb effect item ids and gives back the name without its prefix: fx_voltgloves
 * gives voltgloves, and other ids give nothing.
 */
#include "dori/launcher/screens/locker/limb_fx_names.hpp"

#include <array>

namespace dori_ui::skin3d::limb_fx {

std::optional<std::string_view> kind_from_name(std::string_view item_id) {
  static constexpr std::array<std::string_view, 6> kNames = {"flamegloves", "flameboots", "voltgloves",
                                                             "frostgloves", "voidboots",  "galeboots"};
  if (!item_id.starts_with("fx_")) return std::nullopt;
  item_id.remove_prefix(3);
  for (const std::string_view name : kNames) {
    // Returned from the static table, so the view outlives the caller's string.
    if (name == item_id) return name;
  }
  return std::nullopt;
}

}  // namespace dori_ui::skin3d::limb_fx
