#pragma once
// The aura effect renderer's process-wide caches of 3-D data, the effect
// kind of an aura and the card stills of auras.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/ui/aura_fx/settings.hpp"
#include "dori/ui/effects/cache.hpp"

namespace dori_ui::effects {

// The number of aura kinds.
inline constexpr std::uint32_t kAuraKinds = 37;

// The effect kind of an aura id: the built-in auras have the kinds 0 to 36
// in the order of the built-in list ("orbit" 0, ... "isles" 36); an aura of
// the catalogue only has none.
std::optional<std::uint32_t> effect_index(std::string_view aura_id);

// The aura kind's name in upper case ("ORBIT" ... "ISLES"); empty past the
// last kind.
std::string aura_kind_name(std::uint32_t kind);

// The cache key of an aura's card still: "{NAME}@{settings}@{w}x{h}".
std::string card_key(std::uint32_t kind, const aura_fx::Settings& look, double width, double height);

// Seam: the aura's card still, rendered into the effect image cache under
// `card_key`. The aura renderer is still to come: none, and nothing cached.
std::optional<CachedPicture> render_card_frame(std::uint32_t kind, const aura_fx::Settings& look, double width,
                                               double height);

}  // namespace dori_ui::effects

namespace dori_ui::effects::aura {

// Empties the 3-D texture cache and the model caches, each under its lock.
void clear_caches();

}  // namespace dori_ui::effects::aura
