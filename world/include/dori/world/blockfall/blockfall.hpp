#pragma once
// Blockfall: pieces of four cells fall into a well ten wide and twenty
// high; full rows clear for points. The seven usual pieces come from a bag
// of seven; a rare special piece shows the player's face, and a cleared row
// holding part of it wipes the whole well for a bonus.

#include <array>
#include <cstdint>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/world/java.hpp"
#include "dori/world/shared/cell.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::blockfall {

using shared::Cell;

inline constexpr std::int32_t kColumns = 10;
inline constexpr std::int32_t kRows = 20;
// The kind of the special piece; 0..6 are I, O, T, S, Z, J and L.
inline constexpr std::int32_t kSpecial = 7;

// The cells of a kind in its box, as it spawns.
std::array<Cell, 4> shape(std::int32_t kind);

struct Blockfall {
  // A new game: an empty bag and board, the special roll from `random`, the
  // first pieces drawn, not started.
  Blockfall(shared::Shared& shared, java::Random random);
  // The same with a generator seeded from the clock.
  static Blockfall fresh(shared::Shared& shared);

  std::vector<std::int32_t> bag;       // left of the current bag of seven
  std::vector<Cell> piece;             // relative to (x, y); empty while rows clear
  std::vector<std::int32_t> clearing;  // full rows, top to bottom
  // Row-major: 0 empty, 1..7 a cell of kind 0..6, 8..11 a quarter of the
  // special piece.
  std::array<std::int32_t, kColumns * kRows> board{};
  double gravity_timer = 0;
  double lock_timer = 0;
  double repeat_timer = 0;
  double dead_for = 0;
  double clear_timer = 0;
  double clock = 0;
  double cell = 0;
  double origin_x = 0;
  double origin_y = 0;
  java::Random rng;
  std::int32_t kind = 0;
  std::int32_t next = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t lock_resets = 0;
  std::int32_t lines = 0;
  std::int32_t score = 0;
  std::int32_t blocks_best = 0;
  std::int32_t since_special = 0;
  bool left_held = false;
  bool right_held = false;
  bool soft_drop = false;
  bool started = false;
  bool over = false;
  bool wipe = false;

  // The kind of the next piece: the special one now and then, else the
  // bag's first.
  std::int32_t next_kind();
  // `next` falls from the top; a piece that does not fit ends the game.
  void spawn(shared::Shared& shared);
  // The piece into the board; full rows start clearing.
  void lock(shared::Shared& shared);
  void hard_drop(shared::Shared& shared);
  void on_key(shared::Shared& shared, std::uint8_t key, bool pressed);
  void tick(shared::Shared& shared, double dt);
  void draw(shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, double w,
            double h, double now);

  // The board cell at (column, row), both inside the well.
  std::int32_t& at(std::int32_t column, std::int32_t row);
  std::int32_t at(std::int32_t column, std::int32_t row) const;
  // The piece's cells fit with the piece at (px, py).
  bool fits(const std::vector<Cell>& cells, std::int32_t px, std::int32_t py) const;
  // The rows the piece can still fall.
  std::int32_t drop_distance() const;
  // Seconds per row of fall.
  double fall_interval() const;
  std::int32_t level() const { return lines / 10; }
  // Started, not over, nothing clearing.
  bool running() const { return started && !over && clearing.empty(); }
  // Not started, or over for more than 4 s: the arcade may close on idle.
  bool at_rest() const { return !started || (over && dead_for > 4); }

 private:
  // A move or a turn restarts the lock delay, twelve times a piece.
  void delay_lock();
  void shift(shared::Shared& shared, std::int32_t d);
  void rotate(shared::Shared& shared);
  void restart(shared::Shared& shared);
  void finish_clearing(shared::Shared& shared);
  void burst(shared::Shared& shared, std::int32_t column, std::int32_t row, double gravity);
  void draw_well(const shared::Shared& shared, dori_canvas::gfx::Canvas& canvas,
                 dori_canvas::context::State& state) const;
  void draw_piece(const shared::Shared& shared, dori_canvas::gfx::Canvas& canvas,
                  dori_canvas::context::State& state) const;
  void draw_panel(const shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                  double panel) const;
};

}  // namespace dori_world::blockfall
