/*
 * Runs a falling-block puzzle: on_key and tick change the game, and draw paints it. A piece falls
 * until lock writes it into the board, which either spawns the next piece or opens a short
 * clearing phase that finish_clearing ends. During that phase clearing holds the full rows and
 * piece is empty, and several methods rely on this pairing. draw also sets cell, origin_x and
 * origin_y, which hard_drop and burst read to place particles, so these follow the layout of the
 * latest draw.
 */
#include "dori/world/blockfall/blockfall.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "dori/world/audio/audio.hpp"
#include "dori/world/gson.hpp"
#include "dori/world/shared/backdrop.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/shared/keys.hpp"

namespace dori_world::blockfall {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

// Times are in the unit of tick's dt. A held key moves the piece at once, again after this delay,
// then at every kRepeat.
constexpr double kFirstRepeat = 0.16;
constexpr double kRepeat = 0.05;
// How long a piece may rest on something before it locks.
constexpr double kLockDelay = 0.45;
constexpr double kClearTime = 0.28;
// Without this cap, a player could keep a resting piece alive for ever by moving it to and fro.
constexpr std::int32_t kLockResets = 12;

// Cells are offsets from the piece's top left corner, with y growing downwards; box is the side of
// the square in which the piece turns.
struct Kind {
  std::array<Cell, 4> cells;
  std::int32_t box;  // 0: the piece does not rotate
  std::string_view colour;
};

// The index is the kind, and stored values and the bag both depend on this order. The special
// piece must stay last.
constexpr std::array<Kind, 8> kKinds = {{
    {{{{0, 1}, {1, 1}, {2, 1}, {3, 1}}}, 4, "#D7262D"},  // I
    {{{{1, 0}, {2, 0}, {1, 1}, {2, 1}}}, 0, "#6E6772"},  // O
    {{{{1, 0}, {0, 1}, {1, 1}, {2, 1}}}, 3, "#8A5A3A"},  // T
    {{{{1, 0}, {2, 0}, {0, 1}, {1, 1}}}, 3, "#6C7A43"},  // S
    {{{{0, 0}, {1, 0}, {1, 1}, {2, 1}}}, 3, "#5C5560"},  // Z
    {{{{0, 0}, {0, 1}, {1, 1}, {2, 1}}}, 3, "#C9A27E"},  // J
    {{{{2, 0}, {0, 1}, {1, 1}, {2, 1}}}, 3, "#3A3540"},  // L
    {{{{1, 0}, {2, 0}, {1, 1}, {2, 1}}}, 0, "#FF6B6F"},  // the special piece
}};

// A kind out of range is clamped to the nearest entry, so the lookup stays inside the table.
const Kind& kind_of(std::int32_t kind) { return kKinds[static_cast<std::size_t>(std::clamp(kind, 0, kSpecial))]; }

// What a cell of a kind at (cx, cy) of its box stores: the kind + 1, or
// for the special piece the quarter of the face, 8 to 11.
std::int32_t stored(std::int32_t kind, Cell c) { return kind == kSpecial ? 7 + c.x + 2 * c.y : kind + 1; }

// The particle colour of a stored value.
Colour colour_of(std::int32_t value) {
  // Values 1 to 7 are ordinary kinds plus one; 8 to 11 share the special piece's colour.
  return Colour::web(value <= 7 ? kind_of(value - 1).colour : kind_of(kSpecial).colour, 1);
}

// Points for one to four rows, multiplied in lock by the level counted from 1: two rows at level()
// 2 give 3 * 300 = 900.
constexpr std::array<std::int32_t, 4> kRowPoints = {100, 300, 500, 800};

void play(const shared::Shared& shared, std::string_view sound, float volume = 1.0F, double rate = 1.0) {
  audio::play_sound(shared.audio, sound, volume, rate);
}

}  // namespace

std::array<Cell, 4> shape(std::int32_t kind) { return kind_of(kind).cells; }

Blockfall::Blockfall(shared::Shared& shared, java::Random random) : rng(random) {
  // spawn takes its piece from next, so next has to be drawn first.
  next = next_kind();
  spawn(shared);
}

Blockfall Blockfall::fresh(shared::Shared& shared) { return Blockfall(shared, java::Random::new_unseeded()); }

// The board is stored row by row. Nothing is checked here, so callers must pass a column and row
// on the board.
std::int32_t& Blockfall::at(std::int32_t column, std::int32_t row) {
  return board[static_cast<std::size_t>(row * kColumns + column)];
}

std::int32_t Blockfall::at(std::int32_t column, std::int32_t row) const {
  return board[static_cast<std::size_t>(row * kColumns + column)];
}

// Cells above the top row count as free, which lets a piece enter or turn there, but the side
// walls still apply. An empty list always fits.
bool Blockfall::fits(const std::vector<Cell>& cells, std::int32_t px, std::int32_t py) const {
  return std::all_of(cells.begin(), cells.end(), [&](Cell c) {
    const std::int32_t column = px + c.x;
    const std::int32_t row = py + c.y;
    return column >= 0 && column < kColumns && row < kRows && (row < 0 || at(column, row) == 0);
  });
}

// The piece must not be empty: nothing would stop it, and the loop would not end. Callers
// therefore keep away from this during the clearing phase.
std::int32_t Blockfall::drop_distance() const {
  std::int32_t rows = 0;
  while (fits(piece, x, y + rows + 1)) ++rows;
  return rows;
}

double Blockfall::fall_interval() const {
  // Level 0 waits 0.75 per row and level 5 waits 0.425; from level 11 on the floor of 0.05
  // applies. Soft drop is quicker than that floor at any level.
  return soft_drop ? 0.035 : std::max(0.05, 0.75 - 0.065 * static_cast<double>(level()));
}

std::int32_t Blockfall::next_kind() {
  // Counts draws since the last special piece. At least nine ordinary pieces come between two of
  // them, then each draw has an 11 % chance, and a special takes nothing from the bag.
  since_special += 1;
  if (since_special >= 10 && rng.next_double() < 0.11) {
    since_special = 0;
    return kSpecial;
  }
  // Each refill holds every ordinary kind once, so seven draws from a full bag give all seven.
  if (bag.empty()) {
    bag = {0, 1, 2, 3, 4, 5, 6};
    // The shuffle uses the thread's generator, not rng, so the seed of rng settles only the
    // special rolls.
    java::Random::with_thread_random([this](java::Random& r) { r.shuffle(bag); });
  }
  const std::int32_t first = bag.front();
  bag.erase(bag.begin());
  return first;
}

void Blockfall::spawn(shared::Shared& shared) {
  kind = next;
  next = next_kind();
  const std::array<Cell, 4> cells = shape(kind);
  piece.assign(cells.begin(), cells.end());
  // At y = -1 the upper row of the shape lies above the board and the lower one in row 0, so only
  // blocks in row 0 can stop a spawn.
  x = 3;
  y = -1;
  lock_resets = 0;
  gravity_timer = 0;
  lock_timer = 0;
  if (fits(piece, x, y)) return;
  // No room for the new piece ends the game, and only here is the best score brought up to date.
  over = true;
  blocks_best = std::max(blocks_best, score);
  play(shared, "gameover");
  shared.shake = std::max(shared.shake, 8.0);
}

void Blockfall::delay_lock() {
  // Every successful move or turn uses up a reset, even in mid-air. Once they are spent, the lock
  // timer runs on until the next spawn.
  if (lock_resets >= kLockResets) return;
  lock_timer = 0;
  lock_resets += 1;
}

void Blockfall::shift(shared::Shared& shared, std::int32_t d) {
  // A blocked move changes nothing: no sound and no lock reset.
  if (!fits(piece, x + d, y)) return;
  x += d;
  play(shared, "move");
  delay_lock();
}

void Blockfall::rotate(shared::Shared& shared) {
  const std::int32_t box = kind_of(kind).box;
  // An empty piece, as in the clearing phase, and the kinds with box 0 don't turn.
  if (piece.size() != 4 || box == 0) return;
  std::vector<Cell> turned;
  turned.reserve(piece.size());
  // A clockwise quarter turn inside the box: with side 3, the cell (1, 0) at the top goes to (2,
  // 1) on the right.
  for (const Cell c : piece) turned.push_back({box - 1 - c.y, c.x});
  // Tried in order, and the first that fits wins: in place, one aside, two aside, then one up. If
  // none fits, the piece stays as it was.
  static constexpr std::array<Cell, 6> kKicks = {{{0, 0}, {-1, 0}, {1, 0}, {-2, 0}, {2, 0}, {0, -1}}};
  for (const Cell kick : kKicks) {
    if (!fits(turned, x + kick.x, y + kick.y)) continue;
    piece = std::move(turned);
    x += kick.x;
    y += kick.y;
    play(shared, "rotate");
    delay_lock();
    return;
  }
}

void Blockfall::hard_drop(shared::Shared& shared) {
  const std::int32_t rows = drop_distance();
  y += rows;
  score += 2 * rows;
  play(shared, "drop");
  // The particles need the landed piece, so they come before lock, which replaces or empties it.
  for (const Cell c : piece) {
    shared::spawn_particles(shared, Colour{1.0F, 230 / 255.0F, 220 / 255.0F, 0.8F}, 2,
                            (x + c.x + 0.5) * cell + origin_x, (y + c.y + 1) * cell + origin_y, 200);
  }
  lock(shared);
}

void Blockfall::lock(shared::Shared& shared) {
  for (const Cell c : piece) {
    // Cells still above the top are not stored.
    if (y + c.y >= 0) at(x + c.x, y + c.y) = stored(kind, c);
  }
  for (std::int32_t row = 0; row < kRows; ++row) {
    bool full = true;
    bool special = false;
    for (std::int32_t column = 0; column < kColumns; ++column) {
      full = full && at(column, row) != 0;
      // Values above 7 are quarters of the special piece; one in a full row is enough to wipe the
      // whole board later.
      special = special || at(column, row) > 7;
    }
    if (!full) continue;
    // Rows are added from top to bottom, the order finish_clearing needs to remove them.
    clearing.push_back(row);
    wipe = wipe || special;
  }
  if (clearing.empty()) {
    play(shared, "place", 0.6F, 1.2);
    spawn(shared);
    return;
  }
  const auto n = static_cast<std::int32_t>(clearing.size());
  // Taken before lines grows, so the clear is paid at the old level and a rise can be noticed
  // afterwards.
  const std::int32_t before = level();
  clear_timer = kClearTime;
  play(shared, "clear");
  score += (before + 1) * kRowPoints[static_cast<std::size_t>(std::min(n, 4) - 1)];
  lines += n;
  if (level() > before) play(shared, "level");
  if (n == 4) shared.shake = std::max(shared.shake, 10.0);
  // The blocks now belong to the board. The piece stays empty until finish_clearing spawns
  // another.
  piece.clear();
}

void Blockfall::restart(shared::Shared& shared) {
  bag.clear();
  lines = 0;
  score = 0;
  dead_for = 0;
  clearing.clear();
  board.fill(0);
  started = false;
  over = false;
  // The old preview is thrown away, since spawn would otherwise start the new game with it.
  // blocks_best is left alone and outlasts the game.
  next = next_kind();
  spawn(shared);
  started = true;
  play(shared, "level");
}

void Blockfall::on_key(shared::Shared& shared, std::uint8_t key, bool pressed) {
  switch (key) {
    case keys::kA:
    case keys::kLeft:
    case keys::kD:
    case keys::kRight: {
      const bool left = key == keys::kA || key == keys::kLeft;
      (left ? left_held : right_held) = pressed;
      // The held flag is noted even when the game isn't running; only the move itself depends on
      // that.
      if (pressed && running()) {
        shift(shared, left ? -1 : 1);
        repeat_timer = kFirstRepeat;
      }
      break;
    }
    case keys::kS:
    case keys::kDown: soft_drop = pressed; break;
    case keys::kW:
    case keys::kX:
    case keys::kUp:
      if (pressed && running()) rotate(shared);
      break;
    case keys::kSpace:
    case keys::kEnter:
      if (!pressed) break;
      if (over) {
        // The short wait keeps a drop pressed just as the game ends from restarting it at once.
        if (dead_for > 0.5) restart(shared);
      } else if (started) {
        // Ignored while rows clear, because hard_drop needs a piece that isn't empty.
        if (clearing.empty()) hard_drop(shared);
      } else {
        started = true;
        play(shared, "level");
      }
      break;
    default: break;
  }
}

void Blockfall::burst(shared::Shared& shared, std::int32_t column, std::int32_t row, double gravity) {
  // The colour is read from the board, so this must run before the cell is emptied or moved.
  shared::spawn_particles(shared, colour_of(at(column, row)), 3, (column + 0.5) * cell + origin_x,
                          (row + 0.5) * cell + origin_y, gravity);
}

void Blockfall::finish_clearing(shared::Shared& shared) {
  if (wipe) {
    wipe = false;
    for (std::int32_t row = 0; row < kRows; ++row) {
      for (std::int32_t column = 0; column < kColumns; ++column) {
        if (at(column, row) != 0) burst(shared, column, row, 380);
      }
    }
    board.fill(0);
    // Level 0 earns 2000 and level 3 earns 8000, on top of the row points already given by lock.
    score += 2000 * (level() + 1);
    shared.shake = std::max(shared.shake, 16.0);
    shared.flash_color = Colour{1.0F, 80 / 255.0F, 88 / 255.0F, 0.55F};
    shared.flash = 1;
    play(shared, "level");
    play(shared, "whoosh");
  } else {
    // All bursts come first, while the row numbers still match the board's contents.
    for (const std::int32_t row : clearing) {
      for (std::int32_t column = 0; column < kColumns; ++column) burst(shared, column, row, 420);
    }
    // Ascending: removing a row moves only the rows above it.
    for (const std::int32_t row : clearing) {
      // Source and target overlap with the target further on, so the copy runs from the back. For
      // row 5, rows 0 to 4 move to 1 to 5 and row 0 is blanked.
      std::copy_backward(board.begin(), board.begin() + row * kColumns, board.begin() + (row + 1) * kColumns);
      std::fill(board.begin(), board.begin() + kColumns, 0);
    }
  }
  // This ends the clearing phase; with rows left in the list, tick would keep coming back here.
  clearing.clear();
  spawn(shared);
}

void Blockfall::tick(shared::Shared& shared, double dt) {
  // The clock runs in every state, as the drawing uses it for its animation.
  clock += dt;
  if (over) {
    dead_for += dt;
    return;
  }
  if (!started) return;
  // No piece falls while rows clear.
  if (!clearing.empty()) {
    clear_timer -= dt;
    if (clear_timer <= 0) finish_clearing(shared);
    return;
  }
  // With both directions held, or neither, the piece stays put. A long dt still gives at most one
  // step per tick.
  if (left_held != right_held) {
    repeat_timer -= dt;
    if (repeat_timer <= 0) {
      shift(shared, left_held ? -1 : 1);
      repeat_timer = kRepeat;
    }
  }
  const double each = fall_interval();
  if (fits(piece, x, y + 1)) {
    gravity_timer += dt;
    // Catches up after a long frame: with soft drop and a timer starting at 0, a dt of 0.1 falls
    // two rows and keeps 0.03.
    while (gravity_timer >= each) {
      gravity_timer -= each;
      // Once the piece has landed, the loop only uses up the remaining time, so it isn't saved for
      // a later fall.
      if (!fits(piece, x, y + 1)) continue;
      y += 1;
      if (soft_drop) score += 1;
    }
  } else {
    // Falling doesn't reset this timer; only delay_lock and spawn do.
    lock_timer += dt;
    if (lock_timer > kLockDelay) lock(shared);
  }
}

void Blockfall::draw_well(const shared::Shared& shared, ctx::Canvas& canvas, ctx::State& state) const {
  const double width = kColumns * cell;
  const double height = kRows * cell;
  state.fill = Colour{8 / 255.0F, 6 / 255.0F, 6 / 255.0F, 0.78F};
  ctx::Context::fill_round_rect(canvas, state, origin_x - 8, origin_y - 8, width + 16, height + 16, 14, 14);
  state.line_width = 2;
  state.stroke = shared::toward(shared.palette.tone2, shared.palette.tone3, 0.45);
  ctx::Context::stroke_round_rect(canvas, state, origin_x - 8, origin_y - 8, width + 16, height + 16, 14, 14);
  state.line_width = 1;
  state.stroke = Colour{1.0F, 240 / 255.0F, 240 / 255.0F, 0.035F};
  for (std::int32_t k = 1; k < kColumns; ++k) {
    // The half pixel puts a line of width 1 squarely on one pixel column.
    const double line = origin_x + k * cell + 0.5;
    ctx::Context::stroke_line(canvas, state, line, origin_y, line, origin_y + height);
  }
  for (std::int32_t row = 0; row < kRows; ++row) {
    for (std::int32_t column = 0; column < kColumns; ++column) {
      const std::int32_t value = at(column, row);
      if (value == 0) continue;
      // draw_block gets the stored value less one: 0 to 6 for ordinary kinds, 7 to 10 for the
      // special piece's quarters.
      shared::draw_block(shared.skin, canvas, state, value - 1, clock, origin_x + column * cell,
                         origin_y + row * cell, cell, over ? 0.45 : 1.0);
    }
  }
  if (clearing.empty()) return;
  // The full rows flicker, with an opacity swinging between 0.25 and 0.85.
  state.fill = Colour{1.0F, 245 / 255.0F, 240 / 255.0F,
                      static_cast<float>(std::min(1.0, std::abs(std::sin(30 * clock)) * 0.6 + 0.25))};
  for (const std::int32_t row : clearing) {
    ctx::Context::fill_rect(canvas, state, origin_x, origin_y + row * cell, width, cell);
  }
}

void Blockfall::draw_piece(const shared::Shared& shared, ctx::Canvas& canvas, ctx::State& state) const {
  // The check for an empty piece must come before drop_distance, which would never return for one.
  if (over || piece.empty()) return;
  const std::int32_t landing = y + drop_distance();
  state.line_width = 1.5;
  state.stroke = Colour{1.0F, 230 / 255.0F, 225 / 255.0F, 0.28F};
  // The outline of the landing place is drawn first, so the piece covers it where they overlap.
  for (const Cell c : piece) {
    if (landing + c.y < 0) continue;
    ctx::Context::stroke_rect(canvas, state, origin_x + (x + c.x) * cell + 2, origin_y + (landing + c.y) * cell + 2,
                              cell - 4, cell - 4);
  }
  for (const Cell c : piece) {
    if (y + c.y < 0) continue;
    shared::draw_block(shared.skin, canvas, state, stored(kind, c) - 1, clock, origin_x + (x + c.x) * cell,
                       origin_y + (y + c.y) * cell, cell, 1);
  }
}

void Blockfall::draw_panel(const shared::Shared& shared, ctx::Canvas& canvas, ctx::State& state, double panel) const {
  const double left = origin_x + kColumns * cell + 24;
  state.fill = Colour{8 / 255.0F, 6 / 255.0F, 6 / 255.0F, 0.72F};
  ctx::Context::fill_round_rect(canvas, state, left, origin_y - 8, panel, 92, 12, 12);
  ctx::Context::fill_round_rect(canvas, state, left, origin_y + 98, panel, 174, 12, 12);
  shared::pixel_text(canvas, state, "NEXT", Colour::web("#C9B9B6", 1), ctx::TextAlign::Left, left + 12,
                     origin_y + 12, 11, false);
  // Four preview cells share the panel's inner width, up to 16 each: a panel of 110 would allow
  // 21.5 and gets 16.
  const double q = std::min((panel - 24) / 4, 16.0);
  const double shifted = kind_of(next).box == 0 ? q / 2 : 0;
  for (const Cell c : shape(next)) {
    shared::draw_block(shared.skin, canvas, state, stored(next, c) - 1, clock,
                       left + (panel - 4 * q) / 2 + c.x * q + shifted, origin_y + 30 + c.y * q, q, 1);
  }
  const struct {
    std::string_view label;
    std::int32_t value;
    double top;
  } stats[] = {{"SCORE", score, 118}, {"LINES", lines, 158}, {"LEVEL", level() + 1, 198},
               {"BEST", std::max(score, blocks_best), 238}};
  for (const auto& s : stats) {
    shared::pixel_text(canvas, state, s.label, Colour::web("#9C8C89", 1), ctx::TextAlign::Left, left + 12,
                       origin_y + s.top, 11, false);
    shared::pixel_text(canvas, state, gson::int_to_string(s.value), Colour::web("#F4EFEE", 1), ctx::TextAlign::Left,
                       left + 12, origin_y + s.top + 18, 15, false);
  }
}

void Blockfall::draw(shared::Shared& shared, ctx::Canvas& canvas, ctx::State& state, double w, double h, double now) {
  shared::draw_backdrop(shared.palette, canvas, state, w, h, 10 * now, 0, now);
  // Rounding down keeps cells a whole number of pixels wide, at most 30, with 60 pixels of height
  // left free.
  const double g = std::floor(std::min((h - 60) / kRows, 30.0));
  // Cells of 30 give a panel of 165; at 20 or less it stays at 110.
  const double panel = std::max(5.5 * g, 110.0);
  // Centres the well, the gap of 24 and the panel as one group. The same gap is used in
  // draw_panel, so the two must agree.
  origin_x = shared::round_half_up((w - (24 + kColumns * g + panel)) / 2);
  origin_y = shared::round_half_up((h - kRows * g) / 2 + 6);
  cell = g;
  // The blocks' and the face's pixels stay crisp when scaled up.
  const bool smoothing = std::exchange(state.image_smoothing, false);
  draw_well(shared, canvas, state);
  draw_piece(shared, canvas, state);
  draw_panel(shared, canvas, state, panel);
  // The caller's smoothing setting is put back before the cards are drawn.
  state.image_smoothing = smoothing;
  if (over) {
    // The card waits a moment, leaving the final board in view.
    if (dead_for > 0.6) {
      shared::game_over_card(canvas, state, shared, "GAME OVER", shared::score_line(score, blocks_best),
                             "Space to play again", now, w, h);
    }
  } else if (!started) {
    shared::game_over_card(canvas, state, shared, "BLOCKFALL", "Space to start",
                           "A/D move \u00B7 W rotate \u00B7 S soft drop \u00B7 Space drop", now, w, h);
  }
}

}  // namespace dori_world::blockfall
