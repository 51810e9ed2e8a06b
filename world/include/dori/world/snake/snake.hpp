#pragma once
// Snake: the player's skin as a snake on a grid, rubies to eat, a crash on
// the walls or its own body. The grid is sized on the first frame drawn and
// kept for the record's life; turns typed ahead wait in a queue of two.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/image/pixels.hpp"
#include "dori/world/java.hpp"
#include "dori/world/shared/cell.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::snake {

using shared::Cell;

// A ruby is placed in at most this many tries.
inline constexpr int kRubyTries = 500;

struct Snake {
  // A round whose rubies come from a generator split off the process's one.
  Snake();
  explicit Snake(java::SplittableRandom random);

  std::vector<Cell> body;       // head first
  std::vector<Cell> prev_body;  // before the last step, as long as `body`
  std::vector<Cell> turns;      // typed ahead, at most 2, oldest first
  // The body picture darkened, and the picture it was made from.
  std::shared_ptr<const dori_canvas::image::Image> shaded_body;
  std::shared_ptr<const dori_canvas::image::Image> shaded_from;
  java::SplittableRandom rng;
  double step_timer = 0;
  double dead_for = 0;
  double clock = 0;
  double cell = 0;
  double origin_x = 0;
  double origin_y = 0;
  std::optional<Cell> ruby;
  std::int32_t cols = 0;  // 0 until the first frame lays the grid out
  std::int32_t rows = 0;
  Cell dir{1, 0};
  std::int32_t grow = 0;  // steps that keep the tail
  std::int32_t score = 0;
  std::int32_t snake_best = 0;
  bool started = false;
  bool alive = true;

  // A new round on the current grid.
  void reset();
  void tick(shared::Shared& shared, double dt);
  // Lays the grid out for a w x h area and paints the game.
  void draw(shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, double w,
            double h, double now);
  // Presses steer, start or restart; releases do nothing.
  void on_key(shared::Shared& shared, std::uint8_t key, bool pressed);

  // Seconds per step at the current length: 0.135 - 0.0018 a segment, at
  // least 0.065.
  double interval() const;
  // "SCORE {}    BEST {}" over the board, the best at least the score.
  std::string heading() const;
  // Not started, or over for more than 4 s: the arcade may close on idle.
  bool at_rest() const { return !started || (!alive && dead_for > 4); }

 private:
  void lay_out(double w, double h);
  void place_ruby();
  // One step; false when it ended the round.
  bool step(shared::Shared& shared);
  void crash(shared::Shared& shared);
  // The middle of a cell in the last layout, in pixels.
  dori_canvas::gfx::Point centre(Cell c) const;
  void draw_board(const shared::Shared& shared, dori_canvas::gfx::Canvas& canvas,
                  dori_canvas::context::State& state) const;
  void draw_ruby(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state) const;
  void draw_body(const shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state);
  void draw_texts(const shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                  double w, double h, double now) const;
};

}  // namespace dori_world::snake
