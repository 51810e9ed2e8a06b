// The heads-up display over the world frame: the death notice, hearts,
// armour and potion timers, the boss bar, the dungeon compass, the party
// line, the banner, the hot bar with the selected item's name, the controls
// help and the floating texts. Canvas pixels; nothing here is darkened.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "dori/canvas/gfx/coverage.hpp"
#include "dori/canvas/gfx/path.hpp"
#include "dori/java_cast.hpp"
#include "dori/lru_bytes.hpp"
#include "dori/world/gson.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game {

// Counts the slots directly until the inventory's own counting comes.
std::int32_t count_item(const WorldGame& world, std::uint32_t id) {
  std::int32_t n = 0;
  for (const auto& [item, count] : world.inventory) {
    // A count of zero or less is skipped, so it can't lower the total.
    if (item == id && count > 0) n += count;
  }
  return n;
}

}  // namespace dori_world::world_game

namespace dori_world::world_game::draw {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;
constexpr std::string_view kHelp =
    "A/D move \u00B7 Space jump \u00B7 S drop down \u00B7 Left click mine & fight \u00B7 Right click use / place \u00B7 "
    "E inventory \u00B7 Esc menu";

void text(Canvas& canvas, State& state, std::string_view t, Colour c, ctx::TextAlign align, double x, double y,
          double size, bool bold = false) {
  shared::pixel_text(canvas, state, t, c, align, x, y, size, bold);
}

// The coverage of a w x h box with round corners, a pixel of margin round
// it, kept for the few boxes the display draws: filled once, not each
// frame (a box at whole pixels has the same edge pixels wherever it lies).
const dori_canvas::gfx::Coverage& box_shape(double w, double h, double radius) {
  constexpr std::uint64_t kShapeBytes = 512 * 1024;
  // Each thread has its own cache, so no lock is needed. The key is the size and radius without
  // the position, which lets all boxes of one shape share an entry.
  thread_local dori::LruBytes<std::tuple<double, double, double>, dori_canvas::gfx::Coverage> kept(kShapeBytes);
  const std::tuple key{w, h, radius};
  if (const dori_canvas::gfx::Coverage* shape = kept.find(key)) return *shape;
  dori_canvas::gfx::Path path;
  path.add_rrect(dori_canvas::gfx::RRect::make(dori_canvas::gfx::Rect{0, 0, w, h}, static_cast<float>(radius),
                                               static_cast<float>(radius)));
  // Moving the path by one pixel and adding two to each side makes the margin: a 12 x 12 box gets
  // a 14 x 14 shape. round_box takes one pixel off the position to match, so the two must change
  // together.
  dori_canvas::gfx::Coverage shape = dori_canvas::gfx::Coverage::of_fill(
      path, dori_canvas::gfx::Matrix::translate(1, 1), static_cast<int>(w) + 2, static_cast<int>(h) + 2);
  // The size has to be read before the shape is moved into the cache.
  const std::uint64_t bytes = shape.bytes();
  kept.insert(key, std::move(shape), bytes);
  static const dori_canvas::gfx::Coverage none;
  // The shape was moved away, so it is looked up again. If the cache did not keep it, the empty
  // shape is returned and round_box falls back to a plain fill. Use the reference before the next
  // call, since a later insert may push the entry out.
  const dori_canvas::gfx::Coverage* made = kept.find(key);
  return made ? *made : none;
}

void round_box(Canvas& canvas, State& state, ctx::Paint paint, double x, double y, double w, double h, double radius) {
  if (!(w > 0) || !(h > 0)) return;
  // The paint goes into the state before the choice of path, because both ways of drawing read it
  // from there.
  state.fill = std::move(paint);
  // A box in one colour on whole pixels, inside the clip, is drawn through
  // its kept shape: it lands as filled there.
  const dori_canvas::gfx::Matrix& m = canvas.total_matrix();
  const double left = m.x0 + x;
  const double top = m.y0 + y;
  const dori_canvas::gfx::Rect clip = canvas.device_clip_bounds();
  // The bound of 1e6 keeps the later casts to int in range, and NaN fails the first comparison.
  const auto whole = [](double v) { return v == std::floor(v) && std::abs(v) < 1e6; };
  // The kept shape is used only for one flat colour, since a gradient varies over the box. The
  // radius must fit within half the shorter side, and the box with its one-pixel margin must lie
  // wholly inside the clip. Everything else takes the ordinary fill below.
  if (std::holds_alternative<Colour>(state.fill) && shared::reuse_pictures(canvas, state) && whole(left) &&
      whole(top) && whole(w) && whole(h) && w <= 4096 && h <= 4096 && 2 * radius <= std::min(w, h) &&
      left - 1 >= clip.left && top - 1 >= clip.top && left + w + 1 <= clip.right && top + h + 1 <= clip.bottom) {
    if (const dori_canvas::gfx::Coverage& shape = box_shape(w, h, radius)) {
      canvas.draw_through(shape, static_cast<int>(left) - 1, static_cast<int>(top) - 1,
                          ctx::Context::make_paint(state, state.fill, dori_canvas::gfx::Rect{x, y, x + w, y + h}));
      return;
    }
  }
  // This call takes the full width and height of the corner arc, hence twice the radius.
  ctx::Context::fill_round_rect(canvas, state, x, y, w, h, 2 * radius, 2 * radius);
}

void icon_at(Canvas& canvas, State& state, std::uint32_t id, double x, double y, double size) {
  draw_whole(canvas, state, items::icon(static_cast<std::int32_t>(id)).get(), x, y, size, size);
}

void hearts(const WorldGame& world, Canvas& canvas, State& state) {
  // Hearts run in rows of 15, each 14 pixels from the next. Heart 15, the sixteenth, starts the
  // second row at x = 17, y = 31. Each is a dark box with a smaller one on top, red or faint
  // according to health, and a full heart also gets a small highlight.
  for (std::int32_t i = 0; i < world.max_health; ++i) {
    const double x = 17 + 14 * (i % 15);
    const double y = 17 + 14 * (i / 15);
    round_box(canvas, state, Colour{0, 0, 0, 0.45F}, x, y, 12, 12, 2);
    const bool full = i < world.health;
    round_box(canvas, state, full ? web(0xE0333A) : Colour{1, 1, 1, 0.1F}, x + 1, y + 1, 10, 10, 1.5);
    if (full) fill_box(canvas, state, rgba(1.0, 0.588, 0.588, 0.6), x + 3, y + 3, 3, 2);
  }
}

void status_row(const WorldGame& world, Canvas& canvas, State& state) {
  const double y = status_row_y(world.max_health);
  // The row is packed from the left: x moves on only past what is shown. With armour and swiftness
  // both active, strength starts at 62 + 48 = 110; with neither it starts at 18.
  double x = 18;
  if (world.armor != 0) {
    const auto armour = static_cast<std::uint32_t>(world.armor);
    icon_at(canvas, state, armour, 18, y, 20);
    text(canvas, state, gson::int_to_string(static_cast<std::int32_t>(items::item(armour).defense)), web(0xC9C0B8),
         ctx::TextAlign::Left, 40, y + 15, 11);
    x = 62;
  }
  if (world.swift_time > 0) {
    icon_at(canvas, state, 81, x, y, 20);
    text(canvas, state, seconds_text(world.swift_time), web(0x9CE4F0), ctx::TextAlign::Left, x + 22, y + 15, 10);
    x += 48;
  }
  if (world.strength_time > 0) {
    icon_at(canvas, state, 82, x, y, 20);
    text(canvas, state, seconds_text(world.strength_time), web(0xFFC27A), ctx::TextAlign::Left, x + 22, y + 15, 10);
  }
}

void boss_bar(const WorldGame& world, Canvas& canvas, State& state, double w) {
  const std::optional<BossBar> bar = boss_bar_of(world);
  if (!bar) return;
  text(canvas, state, bar->title, web(bar->enraged ? 0xFF6B6F : 0xF4EFEE), ctx::TextAlign::Center, w / 2, 24, 13);
  // The bar is at most 460 wide and otherwise leaves 130 pixels on each side: a view of 600 gives
  // 340. In a view too narrow for it the width turns negative and round_box draws nothing.
  const double b = std::min(w - 260, 460.0);
  const double x = (w - b) / 2;
  round_box(canvas, state, Colour{0, 0, 0, 0.55F}, x - 2, 32, b + 4, 12, 6);
  const double filled = b * bar->fraction;
  ctx::LinearGradient g;
  g.start_x = x;
  // The gradient ends where the filled part ends, so the brightest red stays at the tip as health
  // falls.
  g.end_x = x + filled;
  g.stops = {{0, web(0x8A1218)}, {1, web(0xFF3B44)}};
  round_box(canvas, state, g, x, 34, filled, 8, 4);
  // A thin mark at half of the bar, drawn last so that it shows over the fill.
  fill_box(canvas, state, Colour{1, 1, 1, 0.5F}, x + b / 2 - 1, 33, 2, 10);
}

void hot_bar(const WorldGame& world, Canvas& canvas, State& state, double w, double h) {
  // Nine slots of 40 pixels at steps of 44 span 8 * 44 + 40 = 392. The backing box adds 6 on each
  // side, which makes its width 404. Changing the slot size or step means changing these numbers
  // too.
  const double x0 = shared::round_half_up((w - 392) / 2);
  const double y0 = h - 54;
  round_box(canvas, state, rgba(0.039, 0.027, 0.031, 0.72), x0 - 6, y0 - 6, 404, 52, 7);
  for (std::uint64_t i = 0; i < 9; ++i) {
    const double x = x0 + 44.0 * static_cast<double>(i);
    if (world.selected == i) {
      round_box(canvas, state, rgba(0.843, 0.149, 0.176, 0.28), x, y0, 40, 40, 4);
      state.stroke = web(0xE0333A);
      state.line_width = 2;
      ctx::Context::stroke_round_rect(canvas, state, x + 1, y0 + 1, 38, 38, 8, 8);
    } else {
      round_box(canvas, state, Colour{1, 1, 1, 0.05F}, x, y0, 40, 40, 4);
    }
    const auto& [id, count] = world.inventory[i];
    // An empty slot keeps its frame and its key number but shows no icon, and a single item shows
    // no count.
    if (count >= 1) icon_at(canvas, state, id, x + 4, y0 + 4, 32);
    if (count >= 2) {
      text(canvas, state, gson::int_to_string(count), web(0xF4EFEE), ctx::TextAlign::Right, x + 36, y0 + 36, 11, true);
    }
    text(canvas, state, std::to_string(i + 1), rgba(1.0, 0.941, 0.941, 0.35), ctx::TextAlign::Left, x + 4, y0 + 11, 9);
  }
  // The index is capped at 35, so a larger selection reads slot 35 and not beyond it.
  const auto& [id, count] = world.inventory[std::min<std::uint64_t>(world.selected, 35)];
  if (world.slot_label_time > 0 && count >= 1) {
    const double a = label_alpha(world.slot_label_time);
    const items::Item& item = items::item(id);
    text(canvas, state, item.name, web(0xF4EFEE, a), ctx::TextAlign::Center, w / 2, y0 - 30, 13);
    if (!item.tooltip.empty()) {
      text(canvas, state, item.tooltip, web(0xC9B9B6, a), ctx::TextAlign::Center, w / 2, y0 - 14, 10);
    }
  }
  // The controls help shows only while play_time is below 14 and the hint has not been seen. It
  // sits 20 pixels above the item name, so both can be shown together.
  if (!world.hint_seen && world.play_time < 14) {
    text(canvas, state, kHelp, rgba(0.957, 0.937, 0.933, help_alpha(world.play_time)), ctx::TextAlign::Center, w / 2,
         y0 - 50, 11);
  }
}

}  // namespace

// The integer division finds the last row of hearts in use, and the row sits below it: 15 hearts
// give 0 * 14 + 36 = 36, and 16 give 50. It must agree with the 15 per row and the 14-pixel step
// in hearts.
double status_row_y(std::int32_t max_health) { return (max_health - 1) / 15 * 14 + 36; }

// The fraction is dropped, so 4.9 reads "4s" and the last second before the end reads "0s".
std::string seconds_text(double seconds) { return gson::int_to_string(dori::java::to_int(seconds)) + "s"; }

std::optional<BossBar> boss_bar_of(const WorldGame& world) {
  if (!world.level.dungeon) return std::nullopt;
  // A lookup with find leaves the const world unchanged; a level with no simulation yet just has
  // no bar.
  const auto it = world.sims.find(world.level.key());
  if (it == world.sims.end() || it->second.boss_active != 1) return std::nullopt;
  for (const sim::Mob& m : it->second.mobs) {
    if (m.id != it->second.boss_id) continue;
    std::string_view name;
    switch (m.kind) {
      case 11: name = "Map Trader"; break;
      case 12: name = "Villager"; break;
      case 20: name = "Crypt Warden"; break;
      case 21: name = "Furnace Golem"; break;
      case 22: name = "Void Herald"; break;
      // Any other kind keeps an empty name, but its bar is still returned.
      default: break;
    }
    const bool enraged = m.phase >= 2;
    // Health below zero counts as zero and a maximum of zero gives an empty bar instead of a
    // division by zero. The cast comes before the division to keep the fraction: 30 of 120 gives
    // 0.25.
    const double fraction = m.max_health > 0 ? static_cast<double>(std::max(m.health, 0)) / m.max_health : 0;
    return BossBar{std::string(name) + (enraged ? "  \u00B7  ENRAGED" : ""), enraged, fraction};
  }
  // The boss is marked active but no creature carries its id, so there is nothing to show.
  return std::nullopt;
}

// Gives one line for each of the three dungeons whose item, 77 to 79, is carried, and none while
// inside a dungeon. The world is not const here because ensure_dungeon is called on it.
std::vector<CompassLine> compass_lines(WorldGame& world) {
  std::vector<CompassLine> lines;
  if (world.level.dungeon) return lines;
  for (std::int32_t k = 0; k < 3; ++k) {
    if (count_item(world, 77U + static_cast<std::uint32_t>(k)) < 1) continue;
    const std::int32_t g = gate_column(world.overworld.seed, k);
    const double dx = g - world.px;
    // Each further dungeon lies 12 tiles deeper, but no entrance is below row 114. With the
    // surface at 70, the second is at 70 + 12 + 30 = 112, while the third would be at 124 and is
    // held at 114.
    const auto entrance = std::min<std::int64_t>(world::surface_height(world.overworld, g) + 12 * k + 30, 114);
    const double dy = static_cast<double>(entrance) - world.py;
    // Less than 3 columns away counts as "here"; beyond that an arrow gives the direction and the
    // number gives whole tiles, with the fraction dropped.
    std::string across = std::abs(dx) < 3 ? "here"
                                          : std::string(dx > 0 ? "\u2192 " : "\u2190 ") +
                                                gson::int_to_string(dori::java::to_int(std::abs(dx)));
    const bool beaten = world.ensure_dungeon(static_cast<std::uint8_t>(k)).boss_defeated;
    const auto theme = static_cast<std::uint8_t>(k);
    lines.push_back({std::string(theme_name(theme)) + "  " + across + "  " + (dy > 0 ? "\u2193 " : "\u2191 ") +
                         gson::int_to_string(dori::java::to_int(std::abs(dy))) + (beaten ? "  \u2713" : ""),
                     wall_colour(theme).derive_color(1.0, 3.0, 1.0)});
  }
  return lines;
}

std::string party_line(const WorldGame& world, std::size_t players) {
  if (world.party_status.empty()) return {};
  std::string line = world.party_status;
  // One is added to the number passed in, so 3 reads as "4 players". At zero the count is left
  // out.
  if (players > 0) line += "  \u00B7  " + std::to_string(players + 1) + " players";
  if (world.friendly_fire) line += "  \u00B7  friendly fire";
  return line;
}

// The lower of two ramps wins: 0 at t = 3.2, full from 2.95 down to 0.5, then falling to 0 at t =
// 0.
double banner_alpha(double t) { return std::clamp(std::min(4 * (3.2 - t), 2 * t), 0.0, 1.0); }
double label_alpha(double t) { return std::min(2 * t, 1.0); }
// Rises over the first half second to a peak of 0.85 and fades over the last second: at 13.5 it is
// 0.85 * 0.5 = 0.425. The 14 must match the limit tested in hot_bar.
double help_alpha(double t) { return std::clamp(0.85 * std::min({2 * t, 14 - t, 1.0}), 0.0, 1.0); }
// A popup is fully opaque until an age of about 1.07, then fades to nothing at 1.4.
double popup_alpha(double age) { return std::clamp(3 * (1.4 - age), 0.0, 1.0); }

void draw_hud(WorldGame& world, Canvas& canvas, State& state) {
  const double w = world.view_w;
  const double h = world.view_h;
  // The red wash is drawn first, so the hearts, bars and texts that follow stay at full brightness
  // over it.
  if (world.dead_timer > 0) {
    fill_box(canvas, state, rgba(0.078, 0.016, 0.024, 0.55), 0, 0, w, h);
    text(canvas, state, "YOU FELL", web(0xF4EFEE), ctx::TextAlign::Center, w / 2, h / 2 - 8, 26);
    text(canvas, state, "back on your feet in a moment", web(0xC9B9B6), ctx::TextAlign::Center, w / 2, h / 2 + 22, 12);
  }
  hearts(world, canvas, state);
  status_row(world, canvas, state);
  boss_bar(world, canvas, state, w);
  const std::vector<CompassLine> lines = compass_lines(world);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    text(canvas, state, lines[n].text, lines[n].colour, ctx::TextAlign::Right, w - 16, 66 + 17.0 * static_cast<double>(n),
         11);
  }
  if (const std::string line = party_line(world, world.players.size()); !line.empty()) {
    // The party line goes just below the compass: two compass lines at 66 and 83 put it at 100.
    const double y = world.level.dungeon ? 66 : 66 + 17.0 * static_cast<double>(lines.size());
    text(canvas, state, line, web(0x9AF5CF), ctx::TextAlign::Right, w - 16, y, 11);
  }
  if (world.banner_time > 0 && !world.banner.empty()) {
    text(canvas, state, world.banner, web(0xF4EFEE, banner_alpha(world.banner_time)), ctx::TextAlign::Center, w / 2,
         0.3 * h, 22);
  }
  hot_bar(world, canvas, state, w, h);
  for (const Popup& p : world.popups) {
    // The text climbs 26 pixels for each unit of age, since a smaller y is higher up.
    const double y = p.y - 26 * p.age;
    const double a = popup_alpha(p.age);
    double offset = 0;
    if (p.item != 0) {
      state.global_alpha = a;
      icon_at(canvas, state, p.item, p.x - 34, y - 13, 16);
      // The icon has no colour of its own to fade, so it uses the global alpha. That must be back
      // at 1 before the text, whose colour already carries the fade and would otherwise be faded
      // twice.
      state.global_alpha = 1;
      offset = 8;
    }
    text(canvas, state, p.text, web(0xF4EFEE, a), ctx::TextAlign::Center, p.x + offset, y, 12);
  }
}

}  // namespace dori_world::world_game::draw
