/*
 * Runs and paints a snake game on a grid of cells. Key presses only start the game or queue turns;
 * tick gathers elapsed time and spends it in whole steps, and each step takes at most one queued
 * turn before it moves the body. draw then places the body between prev_body and body, by the
 * share of the next step that has passed. The grid is sized by the first draw, so until then tick
 * only advances the clock. draw also sets cell and the origin, which the particle positions in
 * step and crash depend on.
 */
#include "dori/world/snake/snake.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "dori/world/audio/audio.hpp"
#include "dori/world/gson.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/shared/backdrop.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/shared/keys.hpp"

namespace dori_world::snake {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

constexpr std::int32_t kRubyItem = 67;

// The direction a key steers to; none for any other key.
std::optional<Cell> direction_of(std::uint8_t key) {
  // Rows count downward, so up is a y of -1.
  switch (key) {
    case keys::kA:
    case keys::kLeft: return Cell{-1, 0};
    case keys::kD:
    case keys::kRight: return Cell{1, 0};
    case keys::kW:
    case keys::kUp: return Cell{0, -1};
    case keys::kS:
    case keys::kDown: return Cell{0, 1};
    default: return std::nullopt;
  }
}

// The head picture's turn for a heading: it looks up unturned.
double head_degrees(Cell dir) {
  if (dir.x < 0) return -90;
  if (dir.x > 0) return 90;
  return dir.y > 0 ? 180 : 0;
}

// Red, green and blue times 0.82, truncated; alpha kept.
std::shared_ptr<const dori_canvas::image::Image> shaded(const dori_canvas::image::Image& from) {
  // Works on a copy, so the source picture keeps its own colours.
  std::vector<std::uint32_t> pixels(from.pixels().begin(), from.pixels().end());
  for (std::uint32_t& p : pixels) {
    // A channel of 255 becomes 209.1 and is cut to 209. The result is shifted back to its place so
    // the three channels can be joined with the untouched alpha.
    const auto channel = [p](int shift) {
      const auto v = static_cast<std::uint32_t>(static_cast<double>((p >> shift) & 0xFF) * 0.82);
      return std::min<std::uint32_t>(v, 255) << shift;
    };
    p = (p & 0xFF000000U) | channel(16) | channel(8) | channel(0);
  }
  return std::make_shared<const dori_canvas::image::Image>(
      dori_canvas::image::Image::from_pixels(from.width(), from.height(), std::move(pixels)));
}

void play(const shared::Shared& shared, std::string_view sound) { audio::play_sound(shared.audio, sound, 1.0F, 1.0); }

}  // namespace

Snake::Snake() : Snake(java::SplittableRandom::new_unseeded()) {}

Snake::Snake(java::SplittableRandom random) : rng(random) {}

// Time per step, in the unit of dt. It shrinks as the body grows: 4 cells give 0.1278, and from 39
// cells on the lower bound of 0.065 holds.
double Snake::interval() const { return std::max(0.065, 0.135 - 0.0018 * static_cast<double>(body.size())); }

// Needs a laid-out grid. With the minimum of 10 columns the head starts at x 3 and the tail at x
// 0, so all four cells fit. The best score survives, and step_timer is left alone because the
// first direction key zeroes it.
void Snake::reset() {
  const std::int32_t c = cols / 3;
  const std::int32_t r = rows / 2;
  body = {{c, r}, {c - 1, r}, {c - 2, r}, {c - 3, r}};
  prev_body = body;
  dir = {1, 0};
  turns.clear();
  grow = 0;
  score = 0;
  dead_for = 0;
  started = false;
  alive = true;
  place_ruby();
}

// Draws random cells until one is off the body. If every try lands on the body, ruby keeps its
// former value.
void Snake::place_ruby() {
  if (cols <= 0 || rows <= 0) return;
  for (int i = 0; i < kRubyTries; ++i) {
    const std::int32_t x = rng.next_int_bounded(cols);
    const std::int32_t y = rng.next_int_bounded(rows);
    if (std::find(body.begin(), body.end(), Cell{x, y}) == body.end()) {
      ruby = Cell{x, y};
      return;
    }
  }
}

// Uses the cell size and origin of the latest draw, so the result is in canvas coordinates.
dori_canvas::gfx::Point Snake::centre(Cell c) const {
  return {origin_x + cell * (c.x + 0.5), origin_y + cell * (c.y + 0.5)};
}

void Snake::tick(shared::Shared& shared, double dt) {
  clock += dt;
  // Zero columns mean that draw has not laid out the grid yet.
  if (cols == 0) return;
  if (!alive) {
    dead_for += dt;
    return;
  }
  if (!started) return;
  step_timer += dt;
  // The interval is worked out again on each pass because a step can lengthen the body. Time left
  // over stays in step_timer: starting from 0, a dt of 0.3 with 4 cells runs two steps of 0.1278
  // and leaves 0.0444, which draw_body uses to slide the snake onward.
  for (double each = interval(); step_timer >= each; each = interval()) {
    step_timer -= each;
    if (!step(shared)) break;
  }
}

// Runs before the fatal move is applied, so the particles burst from the cells the snake last
// held, the head's in a lighter colour. Taking the larger shake keeps a stronger one that is
// already running.
void Snake::crash(shared::Shared& shared) {
  alive = false;
  snake_best = std::max(snake_best, score);
  play(shared, "gameover");
  shared.shake = std::max(shared.shake, 10.0);
  for (std::size_t i = 0; i < body.size(); ++i) {
    const dori_canvas::gfx::Point at = centre(body[i]);
    shared::spawn_particles(shared, Colour::web(i == 0 ? "#F4EFEE" : "#D7262D", 1), 4, at.x, at.y, 300);
  }
}

bool Snake::step(shared::Shared& shared) {
  // Only one turn is taken per step, so two quick presses make two corners in successive cells.
  if (!turns.empty()) {
    dir = turns.front();
    turns.erase(turns.begin());
    play(shared, "turn");
  }
  // Must be saved before the body moves, since draw_body slides each piece from here to its new
  // cell.
  prev_body = body;
  const Cell head = body.front() + dir;
  const bool outside = head.x < 0 || head.y < 0 || head.x >= cols || head.y >= rows;
  // The tail leaves its cell in the same step unless the snake grows.
  const auto last = grow > 0 ? body.end() : body.end() - 1;
  // Reads grow before it is spent below, so this test and the pop agree on whether the tail moves
  // away. A snake that is not growing may therefore enter the cell its tail is leaving.
  if (outside || std::find(body.begin(), last, head) != last) {
    crash(shared);
    return false;
  }
  body.insert(body.begin(), head);
  if (grow > 0) {
    grow -= 1;
  } else {
    body.pop_back();
  }
  // Both lists must match in length, index by index. After growth, prev_body is one short and gets
  // the body's last cell, so the new tail piece stands still for this step.
  if (prev_body.size() > body.size()) prev_body.pop_back();
  while (prev_body.size() < body.size()) prev_body.push_back(body[prev_body.size()]);
  // The two extra cells appear over the next two steps. The new ruby is placed after the head has
  // moved, so the head's cell is ruled out too.
  if (ruby && head == *ruby) {
    grow += 2;
    score += 1;
    play(shared, "eat");
    const dori_canvas::gfx::Point at = centre(head);
    shared::spawn_particles(shared, Colour::web("#FF4A52", 1), 14, at.x, at.y, 0);
    place_ruby();
  }
  return true;
}

void Snake::on_key(shared::Shared& shared, std::uint8_t key, bool pressed) {
  if (!pressed) return;
  if (!alive) {
    // The wait keeps a key hit at the moment of the crash from restarting at once. reset leaves
    // started false, so a direction key is still needed to set off.
    if ((key == keys::kSpace || key == keys::kEnter) && dead_for > 0.5) {
      if (cols > 0) reset();
      play(shared, "level");
    }
    return;
  }
  std::optional<Cell> wanted = direction_of(key);
  if (!wanted) return;
  // Zeroing the timer gives the first step its full interval.
  if (!started) {
    started = true;
    step_timer = 0;
    // The snake faces right: a first Left cannot turn it back.
    if (wanted->x < 0) wanted = Cell{1, 0};
  }
  // A turn is judged against the last one queued, not the current heading. Going right, Up then
  // Left are both accepted, as Left is compared with Up; Up then Down drops Down as a reversal.
  // Repeats and a third waiting turn are dropped as well.
  const Cell reference = turns.empty() ? dir : turns.back();
  const Cell sum = *wanted + reference;
  if (sum != Cell{0, 0} && *wanted != reference && turns.size() < 2) turns.push_back(*wanted);
}

// Fixes the cell counts from the canvas size: 900 by 700 uses size 30 and gives 28 columns and 19
// rows. The size serves only for counting here; draw fits the real cell on each frame.
void Snake::lay_out(double w, double h) {
  const double size = h >= 620 ? 30 : 24;
  cols = std::max(10, static_cast<std::int32_t>((w - 56) / size));
  rows = std::max(8, static_cast<std::int32_t>((h - 110) / size));
  reset();
}

void Snake::draw_board(const shared::Shared& shared, ctx::Canvas& canvas, ctx::State& state) const {
  const double width = cols * cell;
  const double height = rows * cell;
  state.fill = Colour{20 / 255.0F, 14 / 255.0F, 15 / 255.0F, 0.82F};
  ctx::Context::fill_round_rect(canvas, state, origin_x - 8, origin_y - 8, width + 16, height + 16, 14, 14);
  state.fill = Colour{1.0F, 240 / 255.0F, 240 / 255.0F, 0.025F};
  for (std::int32_t y = 0; y < rows; ++y) {
    // Odd rows start one cell later, which makes the checkerboard.
    for (std::int32_t x = (y % 2 == 0) ? 0 : 1; x < cols; x += 2) {
      ctx::Context::fill_rect(canvas, state, origin_x + x * cell, origin_y + y * cell, cell, cell);
    }
  }
  state.line_width = 2;
  state.stroke = shared::toward(shared.palette.tone2, shared.palette.tone3, 0.45);
  ctx::Context::stroke_round_rect(canvas, state, origin_x - 8, origin_y - 8, width + 16, height + 16, 14, 14);
}

void Snake::draw_ruby(ctx::Canvas& canvas, ctx::State& state) const {
  if (!ruby) return;
  const dori_canvas::gfx::Point c = centre(*ruby);
  // The alpha swings between 0.25 and 0.45. The gradient fades out at 1.4 cells, inside the square
  // that reaches 1.5 cells each way, so no edge shows.
  const Colour glow{1.0F, 60 / 255.0F, 70 / 255.0F, shared::clamp01(0.35 + 0.1 * std::sin(5 * clock))};
  state.fill = ctx::RadialGradient{c.x,  c.y, 1.4 * cell, false, ctx::CycleMethod::NoCycle,
                                   {{0.0, glow}, {1.0, Colour{glow.red, glow.green, glow.blue, 0.0F}}}};
  ctx::Context::fill_rect(canvas, state, c.x - 1.5 * cell, c.y - 1.5 * cell, 3 * cell, 3 * cell);
  const items::Icon icon = items::icon(kRubyItem);
  ctx::Context::draw_image(canvas, state, *icon, 0, 0, icon->width(), icon->height(), c.x - cell / 2,
                           c.y - cell / 2 + std::sin(4 * clock) * cell * 0.06, cell, cell);
}

void Snake::draw_body(const shared::Shared& shared, ctx::Canvas& canvas, ctx::State& state) {
  // 0 puts each piece at its previous cell and 1 at its current one; before the start the snake
  // rests at its current cells.
  const double t = started ? std::min(1.0, step_timer / interval()) : 1.0;
  const auto corner = [&](std::size_t i) {
    const Cell to = body[i];
    const Cell from = i < prev_body.size() ? prev_body[i] : to;
    return dori_canvas::gfx::Point{(from.x + (to.x - from.x) * t) * cell + origin_x,
                                   (from.y + (to.y - from.y) * t) * cell + origin_y};
  };
  const shared::SpriteSet& look = shared.skin;
  if (!look || !look->face_square || !look->torso_square || !look->legs_square) {
    state.fill = Colour::web("#D7262D", 1);
    // Goes from tail to head so the head ends up on top.
    for (std::size_t i = body.size(); i-- > 0;) {
      const dori_canvas::gfx::Point at = corner(i);
      ctx::Context::fill_rect(canvas, state, at.x + 1, at.y + 1, cell - 2, cell - 2);
    }
    return;
  }
  // Shading visits every pixel, so the result is kept until the skin's torso picture changes.
  if (!shaded_body || shaded_from != look->torso_square) {
    shaded_body = shaded(*look->torso_square);
    shaded_from = look->torso_square;
  }
  const Colour frame = shared::toward(shared.palette.tone3, Colour{1, 1, 1, 1}, 0.15).derive_color(1, 1, 0.9);
  // Stops before index 0, as the head is drawn apart and last. The unsigned subtraction relies on
  // a body that is not empty, which reset ensures with four cells.
  for (std::size_t i = body.size() - 1; i >= 1; --i) {
    const bool tail = i == body.size() - 1;
    const dori_canvas::image::Image& picture =
        tail ? *look->legs_square : (i % 2 == 1 ? *shaded_body : *look->torso_square);
    const double inset = (tail ? 0.16 : 0.08) * cell;
    const double side = cell - 2 * inset;
    const dori_canvas::gfx::Point at = corner(i);
    const double x = at.x + inset;
    const double y = at.y + inset;
    state.fill = Colour{0, 0, 0, 0.35F};
    ctx::Context::fill_rect(canvas, state, x + 2, y + 3, side, side);
    state.fill = frame;
    ctx::Context::fill_rect(canvas, state, x - 1.5, y - 1.5, side + 3, side + 3);
    ctx::Context::draw_image(canvas, state, picture, 0, 0, picture.width(), picture.height(), x, y, side, side);
  }
  const dori_canvas::gfx::Point at = corner(0);
  const shared::Saved saved(canvas, state);
  // Moves the origin to the middle of the head's cell so that the turn is about its centre; the
  // boxes below therefore start at minus half a side.
  canvas.translate(at.x + cell / 2, at.y + cell / 2);
  canvas.rotate(head_degrees(dir));
  const double side = 1.12 * cell;
  state.fill = Colour{0, 0, 0, 0.4F};
  ctx::Context::fill_rect(canvas, state, -side / 2 + 2, -side / 2 + 3, side, side);
  state.fill = Colour::web("#F4EFEE", 1);
  ctx::Context::fill_rect(canvas, state, -side / 2 - 2, -side / 2 - 2, side + 4, side + 4);
  const dori_canvas::image::Image& head = *look->face_square;
  ctx::Context::draw_image(canvas, state, head, 0, 0, head.width(), head.height(), -side / 2, -side / 2, side, side);
}

// snake_best changes only in a crash, so the larger of the two lets BEST follow a record run as it
// happens.
std::string Snake::heading() const {
  return "SCORE " + gson::int_to_string(score) + "    BEST " + gson::int_to_string(std::max(score, snake_best));
}

void Snake::draw_texts(const shared::Shared& shared, ctx::Canvas& canvas, ctx::State& state, double w, double h,
                       double now) const {
  shared::pixel_text(canvas, state, "SNAKE", Colour::web("#F4EFEE", 1), ctx::TextAlign::Left, origin_x,
                     origin_y - 22, 18, false);
  shared::pixel_text(canvas, state, heading(), Colour::web("#C9B9B6", 1), ctx::TextAlign::Right, origin_x + cols * cell,
                     origin_y - 22, 13, false);
  if (alive && !started) {
    shared::game_over_card(canvas, state, shared, "SNAKE", "Arrow keys or WASD to start",
                           "Eat rubies, don't bite yourself", now, w, h);
  } else if (!alive && dead_for > 0.6) {
    shared::game_over_card(canvas, state, shared, "GAME OVER", shared::score_line(score, snake_best),
                           "Space to play again", now, w, h);
  }
}

void Snake::draw(shared::Shared& shared, ctx::Canvas& canvas, ctx::State& state, double w, double h, double now) {
  shared::draw_backdrop(shared.palette, canvas, state, w, h, 14 * now, 0, now);
  // Must come before the cell size, which divides by cols and rows.
  if (cols == 0) lay_out(w, h);
  // The cell is refitted on each frame while the counts stay, so a resized canvas scales the same
  // board. For 900 by 700 with 28 by 19 cells it is the floor of min(30.14, 31.05), 30, with the
  // origin at 30, 78.
  cell = std::floor(std::min((w - 56) / cols, (h - 110) / rows));
  origin_x = shared::round_half_up((w - cols * cell) / 2);
  origin_y = shared::round_half_up((h - 86 - rows * cell) / 2 + 56);
  // The skin's and the ruby's pixels stay crisp when scaled up.
  const bool smoothing = std::exchange(state.image_smoothing, false);
  draw_board(shared, canvas, state);
  draw_ruby(canvas, state);
  // After a crash only the particles stand for the snake.
  if (alive) draw_body(shared, canvas, state);
  state.image_smoothing = smoothing;
  draw_texts(shared, canvas, state, w, h, now);
}

}  // namespace dori_world::snake
