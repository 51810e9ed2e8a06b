#pragma once
// Drawing the games share: a line of pixel text with its shadow, the
// end-of-round card, and one blockfall cell (an item block or a quarter of
// the player's face).

#include <cstdint>
#include <string>
#include <string_view>

#include "dori/canvas/context.hpp"
#include "dori/canvas/gfx/geometry.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::shared {

// Saves the canvas and a copy of the drawing state; puts both back when
// it goes.
class Saved {
 public:
  Saved(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state)
      : canvas_(canvas), state_(state), kept_(state), count_(canvas.save()) {}
  ~Saved() {
    canvas_.restore_to_count(count_);
    state_ = kept_;
  }
  Saved(const Saved&) = delete;
  Saved& operator=(const Saved&) = delete;

 private:
  dori_canvas::gfx::Canvas& canvas_;
  dori_canvas::context::State& state_;
  dori_canvas::context::State kept_;
  int count_;
};

// Whether pictures drawn once (the sky, the darkness's stretch, the
// terrain) are put down again while what they show holds: on by default,
// on every thread. Off, each frame draws them afresh, as the tests that
// compare both need.
void keep_pictures(bool on);
// Whether a picture made once may be put down again here: pictures are
// kept and what is drawn at whole canvas units lands on whole device
// pixels, unscaled, at full opacity and blended over, so that it comes out
// pixel for pixel as if drawn afresh.
bool reuse_pictures(const dori_canvas::gfx::Canvas& canvas, const dori_canvas::context::State& state);

// "Monocraft" at `size`; a shadow one pixel down and right, then the text
// (y is the baseline). The state keeps the font and the colour.
void pixel_text(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, std::string_view text,
                Colour colour, dori_canvas::context::TextAlign align, double x, double y, double size, bool bold);

// The card of a w x h screen: at most 420 wide, 128 high, centred.
dori_canvas::gfx::Rect game_over_box(double w, double h);
// The card with its title, subtitle and a pulsing hint.
void game_over_card(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, const Shared& shared,
                    std::string_view title, std::string_view subtitle, std::string_view hint, double t, double w,
                    double h);

// "Score {}  ·  Best {}": the end card's line.
std::string score_line(std::int32_t score, std::int32_t best);

// The item a block kind 0..6 shows (a negative kind is 0).
std::int32_t block_item(std::int32_t kind);
// The light band at the top and the shade at the bottom of a block.
struct Bands {
  double highlight = 0;
  double shade = 0;
};
Bands block_bands(double size);
// Kinds up to 6 an item block, 7 to 10 a quarter of the 2 x 2 face block;
// below alpha 1 the dark board covers it by 1 - alpha.
void draw_block(const SpriteSet& skin, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                std::int32_t kind, double t, double x, double y, double size, double alpha);

}  // namespace dori_world::shared
