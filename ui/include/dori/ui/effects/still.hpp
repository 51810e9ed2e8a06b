#pragma once
// Still pictures of kill effects: one telling moment of a kind, rendered
// once per kind, look and size and kept in the effect image cache. Safe on
// picture job threads (each call makes its own effect and canvas).

#include <optional>
#include <string>

#include "dori/ui/aura_fx/settings.hpp"
#include "dori/ui/effects/cache.hpp"
#include "dori/ui/effects/kill.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::effects {

// The cache key of a still (it never leaves the process).
std::string still_key(kill::Kind kind, const aura_fx::Settings& look, double width, double height);

// The cached picture, rendered on a miss with the sprites of the atlas of
// `atlas`'s resource folder; none when no picture can be made (a side
// below 1) or the effect code fails, and then nothing is cached.
std::optional<CachedPicture> render_frame_cached(const dori_core::Env& atlas, kill::Kind kind,
                                                 const aura_fx::Settings& look, double width, double height);

namespace kill {
// The number of 1/30 s steps a still is rolled forward before it is taken.
int preroll_ticks(Kind kind);
}  // namespace kill

}  // namespace dori_ui::effects
