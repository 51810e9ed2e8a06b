#pragma once
// Matrix: columns of falling glyphs on two circles round the figure, a
// bright head at each column's foot and a fading trail above it, each
// column marked by a faint streak. Its whole state is the aura's five
// column arrays; it emits no particles.

#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// dt is the step of effect time, density the look's.
void tick_matrix(Aura& aura, float dt, float density);
// Restarts column i above the head with a new speed, length and seed.
void reset_column(Aura& aura, std::int32_t i);
void draw_matrix(const Aura& aura, const Settings& look, DrawSink& sink);

// The columns for the look's density: 36 at 1, never fewer than 10.
std::int32_t matrix_columns(float density);
// The glyph (8 to 23) of glyph g of a column of that seed at the clock's
// tick (9 a second): the head changes every tick, the glyphs above 3 to 6
// times more slowly.
std::int32_t matrix_glyph(std::int64_t seed, std::int32_t g, std::int64_t tick);

}  // namespace dori_ui::effects::aura
