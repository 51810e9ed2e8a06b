/*
 * Runs three games behind one window: a step moves the transition, the showing game, the particles
 * and the save countdown on, and a paint puts the picture up. An unshaken frame may be left to the
 * next paint, which tries to draw it straight onto its target; other frames go into the kept
 * canvas at once. Both ways end in draw_frame. The transition's progress steers much of this: -1
 * is none, 0 to 2 a running one, and its action happens as it crosses 1. Opening and closing are
 * transitions too, so the last steps of a close run after `active` is already false.
 */
#include "dori/world/arcade/arcade.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/canvas/gfx/target.hpp"
#include "dori/clock.hpp"
#include "dori/splitmix64.hpp"
#include "dori/world/arcade/ui/overlay.hpp"
#include "dori/world/audio/audio.hpp"
#include "dori/world/coop/link.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::arcade {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

// The length given to the first step after animation starts, when last_frame is 0 and there is no
// earlier time to measure from.
constexpr double kFirstStep = 1.0 / 60;
// A longer gap is cut to this: after a stall of 2 s the games move on by 0.05 s, not by 2 s.
constexpr double kLongestStep = 0.05;
constexpr double kIdleSeconds = 6;
// A fight within this many tiles keeps the arcade open.
constexpr double kIdleMobTiles = 12;

// The context out of the record while the games draw (they may read the
// record), put back when the frame ends.
class Borrowed {
 public:
  // While this lives the slot holds a context of 0 by 0, so the canvas's size has to be read
  // before borrowing. The destructor moves the context back on each way out, early returns
  // included.
  explicit Borrowed(ctx::Context& slot) : slot_(slot), context_(std::exchange(slot, ctx::Context(0, 0))) {}
  ~Borrowed() { slot_ = std::move(context_); }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  ctx::Context& operator*() { return context_; }

 private:
  ctx::Context& slot_;
  ctx::Context context_;
};

}  // namespace

std::uint64_t clock_seed() {
  return static_cast<std::uint64_t>(dori::clock::steady_now().time_since_epoch().count());
}

// An index past the end gives the last name: 7 is cut to 2, "BLOCKFALL".
std::string_view game_name(std::uint64_t game) {
  static constexpr std::array<std::string_view, 3> kNames = {"DORI WORLD", "SNAKE", "BLOCKFALL"};
  return kNames[std::min<std::uint64_t>(game, 2)];
}

namespace {

// The parts of a picture that hold any alpha, in bands of 16 rows: each
// band's columns left and right of the clear stretch all its rows share
// (the whole band when a row has none, or holds alpha inside it).
std::vector<dori_canvas::gfx::Rect> shaded_bands(const dori_canvas::gfx::Image& picture) {
  constexpr int kBand = 16;
  std::vector<dori_canvas::gfx::Rect> boxes;
  const int w = picture.width();
  const int h = picture.height();
  // The stride is in bytes and a pixel takes 4, so this is the step from row to row in pixels; it
  // may be more than the width.
  const std::size_t words = static_cast<std::size_t>(picture.stride()) / 4;
  for (int top = 0; top < h; top += kBand) {
    const int bottom = std::min(top + kBand, h);
    // The stretch starts as the whole width and each row can only narrow it. With rows clear over
    // 10..90 and 12..88 of a width of 100, 12..88 is left, giving the boxes 0..12 and 88..100. A
    // band clear throughout gives no box.
    int clear_from = 0;
    int clear_to = w;
    for (int y = top; y < bottom && clear_from < clear_to; ++y) {
      const std::uint32_t* row = picture.pixels() + static_cast<std::size_t>(y) * words;
      int from = 0;
      while (from < w && (row[from] >> 24) != 0) ++from;
      int to = w;
      while (to > from && (row[to - 1] >> 24) != 0) --to;
      for (int x = from; x < to; ++x) {
        // An empty stretch ends this loop, and through the max and min below the row loop as well,
        // so the whole band becomes one box.
        if ((row[x] >> 24) != 0) to = from;  // alpha inside: no clear stretch
      }
      clear_from = std::max(clear_from, from);
      clear_to = std::min(clear_to, to);
    }
    const double y0 = top;
    const double y1 = bottom;
    if (clear_from >= clear_to) {
      boxes.push_back({0, y0, static_cast<double>(w), y1});
      continue;
    }
    if (clear_from > 0) boxes.push_back({0, y0, static_cast<double>(clear_from), y1});
    if (clear_to < w) boxes.push_back({static_cast<double>(clear_to), y0, static_cast<double>(w), y1});
  }
  return boxes;
}

}  // namespace

// The blocks are made from `shared`, so the class must declare `shared` before them: members are
// made in the order of their declaration, not of this list.
Arcade::Arcade(std::filesystem::path folder, std::uint32_t background, std::uint32_t accent_start, bool silent)
    : world(clock_seed()),
      shared(background, accent_start, silent),
      blocks(blockfall::Blockfall::fresh(shared)),
      dir(std::move(folder)),
      quiet(silent) {
  ui.accent = shared::unpack(accent_start);
  ui.accent_text = ui::accent_text(ui.accent);
}

void Arcade::play(std::string_view sound, float volume) { audio::play_sound(shared.audio, sound, volume, 1.0); }

// Also called at each active step, because the world's music depends on where the player is and
// not just on which game shows.
void Arcade::set_music() {
  if (quiet) return;
  if (game == kSnake) {
    audio::Music::set_theme(shared.audio, "snake");
  } else if (game == kBlocks) {
    audio::Music::set_theme(shared.audio, "blocks");
  } else {
    audio::Music::set_theme(shared.audio, audio::music_for_area(world));
  }
}

void Arcade::resize(double w, double h) {
  width = w;
  height = h;
  if (stopped) return;
  // The canvas has whole pixels and at least one each way: 800.7 by 0 becomes 800 by 1. A change
  // within the same whole pixel ends at the comparison below and keeps the picture.
  const double cw = std::max(std::floor(w), 1.0);
  const double ch = std::max(std::floor(h), 1.0);
  if (cw == canvas.width() && ch == canvas.height()) return;
  canvas.resize(cw, ch);
  // The old picture no longer fits, so a frame waiting for a paint is dropped and nothing counts
  // as covered until a new one is drawn: by the next step while animating, otherwise right here.
  redraw_ = true;
  drawn_whole_ = false;
  canvas_behind_ = false;
  frame_due_ = false;
  covers = false;
  if (open && !animating) frame();
}

void Arcade::show() {
  // A quiet arcade has no save to read; the others' is read on a worker
  // and taken in by take_save.
  if (!stopped && !loaded && quiet) {
    loaded = true;
    open_requested_panels();
  }
  if (!shared.skin) shared.skin = shared::default_skin();
  redraw_ = true;
  const bool was_open = open;
  open = true;
  shared.active = true;
  idle = 0;
  // The fade starts from the value it has now, so showing during a fade-out turns round without a
  // jump. This has to be read before the lines below overwrite the old fade.
  ui.fade = ui::tween_value(ui, ui.now);
  ui.fade_to = 1;
  ui.fade_start = ui.now;
  ui.fade_ms = 260;
  if (!quiet) shared.audio.start_output();
  set_music();
  if (was_open) {
    play("open", 0.6F);
  } else {
    // Keeps the game hidden until the midpoint, so only the effects and the squares show over a
    // cleared canvas at first.
    shared.reveal = true;
    start_transition(-1, 0, std::nullopt);
    play("whoosh", 1.0F);
  }
  events.push_back({0, 1});
  if (!stopped) {
    animating = true;
    // Zero makes the next step a first step, so the time spent closed is not counted.
    last_frame = 0;
  }
  if (!fullscreen) toggle_fullscreen();
}

// Starts the progress at 0; `action` is carried out by run_midpoint, and -1 does nothing there.
// The random pattern gives the squares a new layout each time, and with no title draw_title shows
// the game's name.
void Arcade::start_transition(std::int64_t action, std::uint64_t target, std::optional<std::string> title) {
  shared.progress = 0;
  shared.transition = action;
  shared.target = target;
  shared.title = std::move(title);
  shared.pattern = static_cast<std::uint64_t>(shared.rng.next_long());
  if (!stopped) {
    animating = true;
    last_frame = 0;
  }
}

void Arcade::deactivate() {
  // A second call does nothing, so a close already under way is neither saved again nor started
  // over.
  if (!shared.active) return;
  shared.active = false;
  redraw_ = true;
  ui.pause_open = false;
  if (ui.inventory_open) close_inventory(false);
  world.release_held();
  if (game == kWorld) world.pose_target = 1;
  ui.fade = ui::tween_value(ui, ui.now);
  ui.fade_to = 0;
  ui.fade_start = ui.now;
  ui.fade_ms = 200;
  // Comes before the "whoosh" below, which it would otherwise silence.
  shared.audio.stop_all();
  if (fullscreen) {
    fullscreen = false;
    events.push_back({1, 0});
  }
  events.push_back({0, 0});
  save();
  // Tells advance_transition to mark the arcade as not open when the progress reaches 2. Until
  // then `open` stays true and the squares are still drawn.
  closing = true;
  start_transition(-1, 0, std::nullopt);
  play("whoosh", 1.0F);
}

void Arcade::clear_canvas() {
  drawn_whole_ = false;
  covers = false;
  canvas_behind_ = false;
  frame_due_ = false;
  if (ctx::Canvas* target = canvas.canvas()) ctx::Context::clear_rect(*target, 0, 0, canvas.width(), canvas.height());
}

// Closes at once: deactivate starts the closing transition if the arcade was active, and the lines
// after it cut that short, with its sound. The canvas is cleared and the kept pictures are let go.
void Arcade::close() {
  deactivate();
  redraw_ = true;
  animating = false;
  shared.audio.stop_all();
  shared.progress = -1;
  closing = false;
  open = false;
  shared.particles.clear();
  clear_canvas();
  drop_kept_pictures();
}

void Arcade::drop_kept_pictures() {
  // The vignette's kept size may stay as it is, since vignette() also tests the picture itself and
  // makes an empty one again.
  vignette_ = {};
  vignette_mask_ = {};
  vignette_shaded_.clear();
  world.terrain_picture.reset();
  world.dark_layer = {};
  world.shaft_masks = {};
  world.shaft_masks_w = 0;
  world.shaft_masks_h = 0;
  shared.palette.sky_picture = {};
  shared.palette.moon_glow = {};
}

void Arcade::stop() {
  if (stopped) return;
  // Saved before the session ends and the worlds are swapped back, and only once `loaded` is set:
  // until then the world may still be the fresh one from the constructor.
  if (loaded) save();
  stopped = true;
  world.end_session();
  world.restore_own_world();
  shared.active = false;
  animating = false;
  shared.audio.stop_all();
  items::clear_caches();
  world_game::draw::clear_caches();
  shared.skin.reset();
  canvas.resize(0, 0);
  canvas_behind_ = false;
  frame_due_ = false;
  drop_kept_pictures();
}

void Arcade::paint(dori_canvas::gfx::Canvas& target) {
  if (stopped) return;
  // The flag is cleared as it is read, so one due frame is drawn once. If it can't go straight
  // onto the target, the canvas takes it and is copied over below.
  if (std::exchange(frame_due_, false)) {
    if (draw_straight(target)) return;
    draw_into_canvas(false);
  } else if (canvas_behind_) {
    // Painted again with no new frame (something else over the window
    // changed): the canvas gets the picture of now, unshaken.
    draw_into_canvas(false);
  }
  canvas.draw_onto(target, 0, 0);
}

bool Arcade::draw_straight(dori_canvas::gfx::Canvas& target) {
  const dori_canvas::gfx::Matrix& m = target.total_matrix();
  const double w = canvas.width();
  const double h = canvas.height();
  // Only a shift by whole pixels will do: an offset of 12 passes, while 12.5, a scale of 2 or a
  // turn sends the frame through the canvas.
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0)) {
    return false;
  }
  std::unique_ptr<dori_canvas::gfx::Surface> over =
      dori_canvas::gfx::surface_within(target, dori_canvas::gfx::Rect{m.x0, m.y0, m.x0 + w, m.y0 + h});
  if (!over) return false;
  draw_frame(&over->canvas(), false);
  ++frames_drawn_straight;
  // The canvas keeps the frame's edges: all that a shaken frame after it
  // shows of it.
  if (ctx::Canvas* kept = canvas.canvas()) {
    const double e = kKeptEdge;
    const std::array<dori_canvas::gfx::Rect, 4> edges = {
        {{0, 0, w, e}, {0, h - e, w, h}, {0, e, e, h - e}, {w - e, e, w, h - e}}};
    const int saved = kept->save();
    // A canvas narrower than both edges keeps all of it.
    if (w > 2 * e && h > 2 * e) kept->clip_boxes(edges);
    over->draw_onto(*kept, 0, 0);
    kept->restore_to_count(saved);
  }
  // The middle of the canvas still holds an older picture, so a paint without a new frame must
  // draw into it first.
  canvas_behind_ = true;
  return true;
}

void Arcade::set_skin(shared::SpriteSet skin) {
  shared.skin = std::move(skin);
  redraw_ = true;
  if (open && !animating) frame();
}

void Arcade::run_midpoint() {
  switch (shared.transition) {
    case kSwitchGame:
      game = std::min<std::uint64_t>(shared.target, kBlocks);
      ui.chrome = true;
      shared.save_in = 0.5;
      break;
    case kLeaveDungeon: world.return_to_overworld(); break;
    case kEnterDungeon: world.enter_dungeon(static_cast<std::uint8_t>(std::min<std::uint64_t>(shared.target, 2))); break;
    default: break;
  }
  // Comes after the action, so the music is chosen for the new game or area. An action of -1
  // leaves it alone.
  if (shared.transition >= 0) set_music();
  // The action is spent. With `reveal` off as well, frame_hidden lets the game show through the
  // second half of an opening.
  shared.transition = -1;
  open_requested_panels();
  shared.reveal = false;
}

void Arcade::advance_transition(double dt) {
  if (shared.progress < 0) return;
  const double old = shared.progress;
  // Two units a second: the midpoint comes after 0.5 s and the end after 1 s. Comparing the old
  // and new values runs the midpoint once even when a step jumps over 1, as from 0.95 to 1.05.
  shared.progress += 2 * dt;
  if (old < 1 && shared.progress >= 1) run_midpoint();
  if (shared.progress < 2) return;
  shared.progress = -1;
  if (!closing) return;
  closing = false;
  open = false;
  shared.particles.clear();
  clear_canvas();
}

// A host counts once its link has a member, a guest once it is in the host's world. An open link
// alone is not enough.
bool Arcade::coop_live() const {
  const std::shared_ptr<coop::Link>& link = world.link;
  if (game != kWorld || !link || !link->is_open()) return false;
  return link->is_host() ? link->member_count() >= 1 : world.in_party_world;
}

// A world a party plays in never idles out: it would stop answering them.
bool Arcade::idle_rule() const {
  if (game == kSnake) return snake.at_rest();
  if (game == kBlocks) return blocks.at_rest();
  return !coop_live() && world.grounded && world.dead_timer <= 0 && std::abs(world.vx) < 0.1 && !world.mouse_left &&
         !world.mouse_right && !world.mob_near(kIdleMobTiles);
}

bool Arcade::paused() const {
  // A party's world goes on under the pause menu: the others play on in it.
  return shared.active && ((ui.pause_open && !coop_live()) || shared.progress >= 0);
}

Arcade::GameStep Arcade::step_game(double dt) {
  if (paused()) {
    open_requested_panels();
    return GameStep::Waited;
  }
  bool ended = false;
  if (game == kSnake) {
    snake.tick(shared, dt);
  } else if (game == kBlocks) {
    blocks.tick(shared, dt);
  } else {
    ended = world.tick(shared, dt);
  }
  if (shared.active) {
    set_music();
    idle += dt;
    // The count also grows while the rule fails, so once it is past 6 s the first step at rest,
    // with no panel open, deactivates.
    if (idle > kIdleSeconds && idle_rule() && !ui.pause_open && !ui.inventory_open && !ui.trader_open) deactivate();
  }
  open_requested_panels();
  return ended ? GameStep::EndedFrame : GameStep::Ran;
}

bool Arcade::effects_showing() const {
  return shared.progress >= 0 || !shared.particles.empty() || shared.shake > 0 || shared.flash > 0;
}

// True when a step would have nothing to move or draw. A running save countdown and a link both
// need steps, and effects_shown_ asks for one more frame to wipe away effects that have just
// ended.
bool Arcade::still() const {
  if (!animating) return true;
  return paused() && !effects_showing() && !effects_shown_ && !redraw_ && !(shared.save_in > 0) && !world.link &&
         !ui::overlay_moving(ui);
}

void Arcade::step(std::uint64_t now) {
  // A frame left to a paint that never came is drawn before the game moves
  // on: a shaken frame after it shows its edges.
  if (animating && std::exchange(frame_due_, false)) draw_into_canvas(false);
  ui.now = now;
  changed = false;
  if (!animating) return;
  const double dt =
      last_frame == 0 ? kFirstStep : std::min(static_cast<double>(now - std::min(now, last_frame)) / 1e9, kLongestStep);
  last_frame = now;
  clock += dt;
  advance_transition(dt);
  const GameStep game_step = step_game(dt);
  // The world has ended the frame itself, so the particles, shake, flash and save countdown wait
  // for the next step and nothing is drawn here.
  if (game_step == GameStep::EndedFrame) {
    changed = true;
    return;
  }
  for (shared::Particle& p : shared.particles) {
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.vy += p.gravity * dt;
    p.life -= dt;
  }
  std::erase_if(shared.particles, [](const shared::Particle& p) { return p.life <= 0; });
  // The shake loses 30 a second and the flash 2.5: a shake of 6 is over in 0.2 s, a flash of 1 in
  // 0.4 s.
  shared.shake = std::max(shared.shake - 30 * dt, 0.0);
  shared.flash = std::max(shared.flash - 2.5 * dt, 0.0);
  if (shared.save_in > 0) {
    shared.save_in -= dt;
    if (shared.save_in <= 0) save();
  }
  // A game that waited under the menu, with nothing else moving, shows the
  // picture drawn last: it is not drawn again.
  const bool draw = game_step == GameStep::Ran || redraw_ || effects_shown_ || effects_showing();
  if (draw && draws_when_painted && !(shared.shake > 0) && !frame_hidden() && canvas.canvas() &&
      canvas.width() >= 2 && canvas.height() >= 2) {
    // Unshaken over the whole canvas: drawn when the card paints.
    begin_frame();
    frame_due_ = true;
    open_requested_panels();
  } else if (draw) {
    frame();
  }
  const bool overlay = ui::overlay_moving(ui);
  // One more change is reported on the step after the overlay stopped, so that its resting place
  // is shown too.
  changed = draw || overlay || overlay_moved_;
  overlay_moved_ = overlay;
  // A closing transition keeps the steps coming after `active` is off; they stop when the progress
  // is back at -1.
  if (!shared.active && shared.progress < 0) animating = false;
}

void Arcade::draw_squares(ctx::Canvas& target, ctx::State& state, double w, double h) const {
  // About 22 cells along the shorter side, none under 16 pixels: 1080 gives 49.09, rounded to 49.
  const double cell = std::max(shared::round_half_up(std::min(w, h) / 22), 16.0);
  const auto cols = static_cast<std::int64_t>(std::ceil(w / cell));
  const auto rows = static_cast<std::int64_t>(std::ceil(h / cell));
  const bool before = shared.progress < 1;
  const double phase = before ? shared.progress : shared.progress - 1;
  const shared::Palette& p = shared.palette;
  const Colour bright = Colour::web("#FF8A8F", 1);
  const Colour dark = shared::scaled(p.tone2, 0.65);
  const Colour middle = shared::toward(p.tone2, p.tone3, 0.25);
  const Colour deep = shared::toward(dark, p.tone3, 0.35);
  const double span = static_cast<double>(cols + rows + 2);
  for (std::int64_t y = 0; y <= rows; ++y) {
    for (std::int64_t x = 0; x <= cols; ++x) {
      // Mixes the pattern with the cell's place into a number from 0 up to but not including 1. It
      // comes out the same in every frame of a transition, so a square keeps its timing and colour
      // without a table.
      const std::uint64_t z = shared.pattern * 0x9e3779b97f4a7c15ULL - static_cast<std::uint64_t>(x) * 0x43687bf3361da49ULL +
                              static_cast<std::uint64_t>(y) * 0xbf58476d1ce4e5b9ULL;
      const double r = static_cast<double>(dori::splitmix64_mix(z) >> 11) * 0x1.0p-53;
      const double diag = static_cast<double>(x + y) / span;
      // Squares grow from the top left in the first half; in the second they shrink from the
      // bottom right.
      const double d = before ? diag : 1 - diag;
      // A square starts at 0.18 r + 0.55 d and takes 0.27 of the half: with r and d both 0.5 it
      // runs from 0.365 to 0.635. The three numbers add up to 1, so all the squares are full at
      // the midpoint and hide the change.
      double v = std::clamp((phase - (0.18 * r + 0.55 * d)) / 0.27, 0.0, 1.0);
      if (!before) v = 1 - v;
      if (v <= 0.001) continue;
      const double s = shared::round_half_up(cell * v);
      // Small squares take the bright colours and settle into the darker tones once past 0.55 of
      // their size; shrinking goes back through the bright ones.
      if (v > 0.05 && v < 0.55) {
        state.fill = r < 0.25 ? bright : p.tone3;
      } else {
        state.fill = r < 0.6 ? dark : r < 0.9 ? middle : deep;
      }
      ctx::Context::fill_rect(target, state, std::floor(static_cast<double>(x) * cell + (cell - s) / 2),
                              std::floor(static_cast<double>(y) * cell + (cell - s) / 2), s, s);
    }
  }
}

void Arcade::draw_title(ctx::Canvas& target, ctx::State& state, double w, double h) const {
  // Seen from progress 0.65 to 1.35 and strongest at 1. At 0.825 alpha is 0.5 and the text sits 5
  // pixels below its final height.
  const double alpha = 1 - std::min(std::abs(shared.progress - 1) / 0.35, 1.0);
  if (alpha <= 0) return;
  const double size = std::clamp(h / 7, 26.0, 64.0);
  const double y = (1 - alpha) * 10 + h / 2 + 0.35 * size;
  // The name is that of the current game, which a switch changes only at the midpoint.
  const std::string_view text = shared.title ? std::string_view(*shared.title) : game_name(game);
  state.global_alpha = alpha;
  shared::pixel_text(target, state, text, Colour{0, 0, 0, 0.6F}, ctx::TextAlign::Center, w / 2 + 3, y + 3, size,
                     false);
  shared::pixel_text(target, state, text, Colour::web("#F4EFEE", 1), ctx::TextAlign::Center, w / 2, y, size, false);
  state.global_alpha = 1;
}

const dori_canvas::gfx::Image& Arcade::vignette(double w, double h) {
  // Made again only when the size changes or the picture was dropped. The mask and the shaded
  // boxes are renewed with it, as draw_vignette uses them together.
  if (vignette_ && vignette_width_ == w && vignette_height_ == h) return vignette_;
  ctx::Context layer(w, h);
  if (ctx::Canvas* target = layer.canvas()) {
    // Clear out to 0.6 of the radius, then darkening to 0.35 at its end. At 1600 by 900 the radius
    // is 1200, so the shade begins 720 pixels from the middle and a corner, at about 918, gets
    // roughly 0.14.
    layer.state.fill = ctx::RadialGradient{w / 2, h / 2, 0.75 * std::max(w, h), false, ctx::CycleMethod::NoCycle,
                                           {{0.6, Colour{0, 0, 0, 0}}, {1.0, Colour{0, 0, 0, 0.35F}}}};
    ctx::Context::fill_rect(*target, layer.state, 0, 0, w, h);
  }
  vignette_ = layer.snapshot();
  vignette_width_ = w;
  vignette_height_ = h;
  vignette_mask_ = dori_canvas::gfx::Coverage::of_alpha(vignette_);
  vignette_shaded_ = shaded_bands(vignette_);
  return vignette_;
}

void Arcade::draw_vignette(ctx::Canvas& target, const ctx::State& state, double w, double h) {
  const dori_canvas::gfx::Image& picture = vignette(w, h);
  if (!shared::reuse_pictures(target, state)) {
    target.draw_image(picture, 0, 0, dori_canvas::gfx::Sampling::Nearest, dori_canvas::gfx::Paint{});
    return;
  }
  // The vignette is black in every shade: black through its alpha lands
  // as the picture does on whole pixels.
  const dori_canvas::gfx::Matrix& m = target.total_matrix();
  // The limit keeps the offsets within what the casts to int below can hold.
  if (vignette_mask_ && std::abs(m.x0) < 1e6 && std::abs(m.y0) < 1e6) {
    // Black through a clear pixel leaves it: the clear middle is left out.
    const int saved = target.save();
    if (!vignette_shaded_.empty()) {
      std::vector<dori_canvas::gfx::Rect> boxes = vignette_shaded_;
      // The boxes are in the picture's own pixels, so they move by the target's offset as the mask
      // does: with an offset of 12 a box over 0..30 clips 12..42.
      for (dori_canvas::gfx::Rect& box : boxes) box = {box.left + m.x0, box.top + m.y0, box.right + m.x0, box.bottom + m.y0};
      target.clip_boxes(boxes);
    }
    target.draw_coverage(vignette_mask_, static_cast<int>(m.x0), static_cast<int>(m.y0), dori_canvas::gfx::Rgba{0, 0, 0, 1});
    target.restore_to_count(saved);
    return;
  }
  target.draw_image(picture, 0, 0, dori_canvas::gfx::Sampling::Nearest, dori_canvas::gfx::Paint{});
}

bool Arcade::frame_hidden() const {
  // Hidden when not open, in the first half of an opening and in the second half of a close: the
  // halves in which the squares have only an empty canvas behind them.
  return !open || (shared.progress >= 0 && shared.progress < 1 && shared.reveal) || (shared.progress >= 1 && closing);
}

void Arcade::begin_frame() {
  redraw_ = false;
  // Remembered for the next step, which draws once more after the last effect ends and so removes
  // it from the picture.
  effects_shown_ = effects_showing();
  ++frames_drawn;
  const bool hidden = frame_hidden();
  // Every game draws its opaque backdrop over the whole canvas first;
  // shaken, it leaves the edges of the frame before.
  drawn_whole_ = !hidden && (drawn_whole_ || !(shared.shake > 0));
  covers = open && !hidden && drawn_whole_;
}

void Arcade::frame() {
  if (canvas.width() < 2 || canvas.height() < 2 || stopped || !canvas.canvas()) return;
  begin_frame();
  draw_into_canvas(true);
  open_requested_panels();
}

// Leaves begin_frame to the callers, as a frame left from a step has been through it and a repaint
// is not a new frame.
void Arcade::draw_into_canvas(bool shake) {
  draw_frame(nullptr, shake);
  // Drawn over all of it (a shaken frame over all but the edges it keeps).
  if (open) canvas_behind_ = false;
}

void Arcade::draw_frame(ctx::Canvas* onto, bool shake) {
  const double w = canvas.width();
  const double h = canvas.height();
  // The size above is read first, since `canvas` is 0 by 0 from here to the end of the method.
  Borrowed taken(canvas);
  ctx::Context& c = *taken;
  ctx::Canvas* target = onto != nullptr ? onto : c.canvas();
  if (target == nullptr) return;
  c.save(*target);
  if (shake && shared.shake > 0) {
    // Moves by up to half the shake either way: a shake of 8 stays within 4 pixels on each axis.
    const double dx = (shared.rng.next_double() - 0.5) * shared.shake;
    const double dy = (shared.rng.next_double() - 0.5) * shared.shake;
    target->translate(dx, dy);
  }
  const bool hidden = frame_hidden();
  // The margin of 20 lets the clearing reach the edges of a shifted canvas too, for a shake of up
  // to 40.
  if (hidden) ctx::Context::clear_rect(*target, -20, -20, w + 40, h + 40);
  if (!open) {
    c.restore(*target);
    return;
  }
  if (!hidden) {
    if (game == kSnake) {
      snake.draw(shared, *target, c.state, w, h, clock);
    } else if (game == kBlocks) {
      blocks.draw(shared, *target, c.state, w, h, clock);
    } else {
      world.render(shared, *target, c.state, w, h, clock);
    }
  }
  for (const shared::Particle& p : shared.particles) {
    if (!(p.size > 0)) continue;
    // A particle fades over its last 0.3 s: with 0.15 s left it is half clear.
    c.state.global_alpha = std::clamp(p.life / 0.3, 0.0, 1.0);
    c.state.fill = p.colour;
    ctx::Context::fill_rect(*target, c.state, shared::round_half_up(p.x), shared::round_half_up(p.y), p.size, p.size);
  }
  // Ends the shake: the game and the particles move with it, while the flash, vignette, squares
  // and title below stay in place.
  c.restore(*target);
  c.state.global_alpha = 1;
  if (shared.flash > 0 && shared.flash_color) {
    // The strength is capped at 1, so a flash of 1.5 stays full for 0.2 s before it starts to
    // fade.
    c.state.fill = shared.flash_color->derive_color(1, 1, std::min(shared.flash, 1.0));
    ctx::Context::fill_rect(*target, c.state, 0, 0, w, h);
  }
  draw_vignette(*target, c.state, w, h);
  if (shared.progress >= 0) draw_squares(*target, c.state, w, h);
  if (shared.progress >= 0 && !closing) draw_title(*target, c.state, w, h);
}

}  // namespace dori_world::arcade
