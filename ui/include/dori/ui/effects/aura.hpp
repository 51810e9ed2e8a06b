#pragma once
// The aura effect renderer's process-wide caches of 3-D data, and the
// effect kind of an aura.

#include <cstdint>
#include <optional>
#include <string_view>

namespace dori_ui::effects {

// The effect kind of an aura id: the built-in auras have the kinds 0 to 36
// in the order of the built-in list ("orbit" 0, ... "isles" 36); an aura of
// the catalogue only has none.
std::optional<std::uint32_t> effect_index(std::string_view aura_id);

}  // namespace dori_ui::effects

namespace dori_ui::effects::aura {

// Empties the 3-D texture cache and the model caches, each under its lock.
void clear_caches();

}  // namespace dori_ui::effects::aura
