#pragma once
// The effect kind of an aura and the card stills of auras.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/ui/aura_fx/settings.hpp"
#include "dori/ui/effects/cache.hpp"
#include "dori/ui/effects/draw_list.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::effects {

namespace aura {
struct Aura;
}

// The number of aura kinds.
inline constexpr std::uint32_t kAuraKinds = 37;

// The effect kind of an aura id: the built-in auras have the kinds 0 to 36
// in the order of the built-in list ("orbit" 0, ... "isles" 36); an aura of
// the catalogue only has none.
std::optional<std::uint32_t> effect_index(std::string_view aura_id);

// The aura kind's name in the cache keys ("ORBIT" ... "HEART" for
// heartbeat, "RAIN" for raincloud ... "ISLES"); empty past the last kind.
std::string aura_kind_name(std::uint32_t kind);

// The cache key of an aura's card still: "{NAME}@{settings}@{w}x{h}".
std::string card_key(std::uint32_t kind, const aura_fx::Settings& look, double width, double height);

// An empty draw list with the camera of a card of that kind and size: the
// figure turned by half a radian, seen from 95 (kinds 29 and up, whose
// shapes are small, 1.5 times closer) through a 30 degree view at eye
// height 10, its hips at `centre_y`.
DrawList card_draw_list(std::uint32_t kind, double width, double height);

// The aura's card still: three seconds of the aura, then one frame around
// the flat figure, turned by half a radian, with the sprites of `atlas`'s
// resource folder; kept in the effect image cache under `card_key`. None
// for a size without a surface (and nothing cached) or a kind past the
// last. Safe on picture threads; two that miss one key both render and
// the later insert wins.
std::optional<CachedPicture> render_card_frame(const dori_core::Env& atlas, std::uint32_t kind,
                                               const aura_fx::Settings& look, double width, double height);
// Tests whose pages show card stills draw them from this seed (none: each
// aura's own), so that a picture is the same in every run and order.
void fix_card_seed_for_tests(std::optional<std::int64_t> seed);

// The picture itself, of an aura made before (its three seconds are run
// here); none for a size without a surface.
std::optional<image::Image> card_frame_picture(const dori_core::Env& atlas, aura::Aura& fx,
                                               const aura_fx::Settings& look, double width, double height);

}  // namespace dori_ui::effects
