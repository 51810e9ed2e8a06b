#pragma once
// The three dungeon bosses and their loose parts, painted in code with the
// creature primitives: the Furnace Golem ("golem", "golem_arm"), the Void
// Herald ("herald", "herald_hand") and the Crypt Warden ("warden",
// "warden_sword"). The frame is the pose (frame mod 10) and, from 10 on,
// the enraged look. Pictures are kept in a cache of the asking thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "dori/canvas/color.hpp"
#include "dori/canvas/context.hpp"
#include "dori/world/mob_art.hpp"

namespace dori_world::boss_art {

using mob_art::Buffer;
using mob_art::Picture;

// The part `name` on `frame`, painted afresh; an unknown name gives the
// herald's hand.
Buffer paint(std::string_view name, std::int32_t frame);
// name, frame and flash with nothing between them: "golem10false".
std::string key(std::string_view name, std::int32_t frame, bool flash);
// The shared picture of the key, painted and cached on a miss.
Picture sprite(std::string_view name, std::int32_t frame, bool flash);

// Draws the part with its top-left corner at (x, y) rounded, `scale` times
// its size; when hurt the white flash goes over it at 80 % opacity. The
// state's global alpha is 1 afterwards.
void draw(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, std::string_view name,
          std::int32_t frame, bool hurt, double x, double y, double scale);
// Mote i (0..17) of the embers at `time`: its square (origin-relative,
// whole pixels), whether it still has the young colour, and its opacity.
struct Mote {
  double x = 0;
  double y = 0;
  double side = 0;
  bool young = false;
  double opacity = 0;
};
Mote mote(int i, double scale, double time, double width, double height);
// Eighteen motes rising around the origin (a boss's feet) over a spread
// `width` wide and `height` high: young-coloured for the first 40 % of
// their life, then old-coloured, shrinking and fading. Sets the state's fill.
void embers(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
            const dori_canvas::color::Color& old_colour, const dori_canvas::color::Color& young_colour,
            double scale, double time, double width, double height);

// Empties the calling thread's cache.
void clear_cache();

}  // namespace dori_world::boss_art
