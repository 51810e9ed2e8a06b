/*
 * Finds which element of the overlay lies under a point and works out where an open panel sits on
 * the screen. hit_test picks the topmost open panel, turns the point into that panel's own units
 * with panel_frame and to_panel, and compares it with the boxes from the layout functions. With no
 * panel open it checks the two corner buttons instead. The same frame and scrollbar sizes serve
 * the drawing code, so what is seen and what is hit have to change together.
 */
#include "dori/world/arcade/ui/hit_test.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "dori/world/shared/shared.hpp"

namespace dori_world::arcade::ui {
namespace {

// The right and bottom edges are outside, so boxes that touch never both claim a point.
bool inside(const Box& b, double x, double y) { return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h; }

constexpr double kPopMs = 260;
constexpr double kPopFadeMs = 180;

double elapsed_ms(std::uint64_t now, std::uint64_t since) {
  // Both times become doubles before the subtraction, so a `since` later than `now` gives a
  // negative time instead of wrapping round.
  return (static_cast<double>(now) - static_cast<double>(since)) / 1e6;
}

Element on_menu(const UiState& ui, double x, double y) {
  const MenuLayout layout = menu_layout(ui.menu_friendly_fire);
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    if (inside(layout.tiles[i], x, y)) return {kTile, 0, i};
  }
  for (const auto& [id, box] : layout.buttons) {
    if (inside(box, x, y)) return {id, 0, 0};
  }
  if (inside(layout.music.track, x, y)) return {kMusicSlider, 0, 0};
  if (inside(layout.sounds.track, x, y)) return {kSoundSlider, 0, 0};
  return {kInside, kPausePanel, 0};
}

Element on_inventory(const UiState& ui, double x, double y) {
  for (std::size_t i = 0; i < ui.slots.size(); ++i) {
    // Slots are 44 wide on a pitch of 49, which leaves gaps of 5 that hit nothing. Slot 10 is
    // column 1, row 1 and starts at 74, 103.
    const Box slot{25 + 49 * static_cast<double>(i % 9), 54 + 49 * static_cast<double>(i / 9), 44, 44};
    if (inside(slot, x, y)) return {kSlot, 0, i};
  }
  const Box list = inventory_layout(ui.craft_hint).list;
  if (inside({list.x, list.y, 270, 252}, x, y)) {
    const Scrollbar bar = scrollbar(ui.recipes.size());
    if (bar.shown()) {
      // The thumb is tested before the track, which takes the rest of the strip from x 259 on. A
      // scroll of content - 250 puts the thumb at the end of its travel.
      const double t = list.y + 2 + bar.travel * ui.recipe_scroll / (bar.content - 250);
      if (x >= list.x + 261 && x < list.x + 267 && y >= t && y < t + bar.thumb) return {kThumb, 0, 0};
      if (x >= list.x + 259) return {kTrack, 0, 0};
    }
    const double n = std::floor((y - list.y - 1 + ui.recipe_scroll) / 54);
    // Rows repeat every 54 and are 48 high. A scrolled height of 130 is row 2, 22 down, and is a
    // hit; 104 is row 1, 50 down, and falls into the gap.
    const double offset = y - list.y - 1 + ui.recipe_scroll - 54 * n;
    if (n >= 0 && n < static_cast<double>(ui.recipes.size()) && x < list.x + 259 && offset < 48) {
      return {kRecipe, 0, static_cast<std::uint64_t>(n)};
    }
  }
  return {kInside, kInventoryPanel, 0};
}

Element on_trader(const UiState& ui, double x, double y) {
  const TraderLayout layout = trader_layout(ui.trader);
  for (std::size_t i = 0; i < layout.buy_buttons.size(); ++i) {
    if (inside(layout.buy_buttons[i], x, y)) return {kBuy, 0, i};
  }
  if (inside(layout.leave, x, y)) return {kTraderClose, 0, 0};
  return {kInside, kTraderPanel, 0};
}

}  // namespace

bool same_element(const Element& a, const Element& b) {
  if (a.id != b.id) return false;
  // `sub` tells panels apart and `index` tells tiles, slots, recipes and offers apart. For other
  // ids the id alone is enough.
  if (a.id == kOutside || a.id == kInside) return a.sub == b.sub;
  if (a.id == kTile || a.id == kSlot || a.id == kRecipe || a.id == kBuy) return a.index == b.index;
  return true;
}

bool panel_is_open(const UiState& ui, std::uint8_t kind) {
  if (kind == kPausePanel) return ui.pause_open;
  if (kind == kInventoryPanel) return ui.inventory_open;
  return ui.trader_open;
}

bool panel_popping(const UiState& ui) {
  return panel_is_open(ui, ui.panel_opened) && elapsed_ms(ui.now, ui.panel_opened_at) < kPopMs;
}

std::optional<std::uint8_t> topmost_panel(const UiState& ui) {
  // Searched from the end because later entries lie on top. Closed panels may still be in the
  // stack and are passed over.
  for (auto it = ui.panel_stack.rbegin(); it != ui.panel_stack.rend(); ++it) {
    if (panel_is_open(ui, *it)) return *it;
  }
  return std::nullopt;
}

std::pair<double, double> panel_size(const UiState& ui, std::uint8_t kind) {
  if (kind == kPausePanel) {
    const MenuLayout m = menu_layout(ui.menu_friendly_fire);
    return {m.width, m.height};
  }
  if (kind == kInventoryPanel) {
    const InventoryLayout i = inventory_layout(ui.craft_hint);
    return {i.width, i.height};
  }
  const TraderLayout t = trader_layout(ui.trader);
  return {t.width, t.height};
}

double ease(double t) {
  t = std::clamp(t, 0.0, 1.0);
  // Speeds up over the first fifth, runs evenly and slows down over the last fifth. The pieces
  // meet at 0.125 for t = 0.2 and at 0.875 for t = 0.8.
  if (t < 0.2) return 3.125 * t * t;
  if (t > 0.8) return -3.125 * t * t + 6.25 * t - 2.125;
  return 1.25 * t - 0.125;
}

double overshoot(double u) {
  const double v = std::clamp(u, 0.0, 1.0) - 1;
  // Goes from 0 at u = 0 to 1 at u = 1, passing 1 on the way with a peak of about 1.03 near u =
  // 0.68.
  return 1 + v * v * (1.9 * v + 0.9);
}

PanelFrame panel_frame(const UiState& ui, std::uint8_t kind, double w, double h) {
  PanelFrame f;
  std::tie(f.pw, f.ph) = panel_size(ui, kind);
  // Shrinks a panel that would not fit with its margins but never enlarges one. A panel 522 wide
  // on a screen 522 wide gets at most 490 / 522, about 0.94.
  f.fit = std::min({1.0, (w - 32) / std::max(f.pw, 1.0), (h - 36) / std::max(f.ph, 1.0)});
  double pop = 1;
  if (kind == ui.panel_opened) {
    const double t = elapsed_ms(ui.now, ui.panel_opened_at);
    f.alpha = ease(t / kPopFadeMs);
    pop = 0.94 + 0.06 * overshoot(t / kPopMs);
  }
  f.scale = f.fit * pop;
  // to_panel divides by the scale, so it must not be 0.
  if (std::abs(f.scale) < 1e-6) f.scale = 1e-6;
  // The left edge at full scale is rounded to a whole pixel, not the centre, so a panel of odd
  // width still starts on a pixel.
  f.cx = shared::round_half_up((w - f.pw) / 2) + f.pw / 2;
  f.cy = h / 2 - 18 * f.fit;
  return f;
}

std::pair<double, double> to_panel(const PanelFrame& f, double x, double y) {
  return {(x - f.cx) / f.scale + f.pw / 2, (y - f.cy) / f.scale + f.ph / 2};
}

std::pair<double, double> from_panel(const PanelFrame& f, double px, double py) {
  return {(px - f.pw / 2) * f.scale + f.cx, (py - f.ph / 2) * f.scale + f.cy};
}

Scrollbar scrollbar(std::size_t recipes) {
  Scrollbar bar;
  bar.content = recipes == 0 ? 0 : 54 * static_cast<double>(recipes) - 6;
  if (!bar.shown()) return bar;
  // Ten recipes give a content height of 534, a thumb of about 116.1 and a travel of about 131.9.
  // Long lists stop shrinking the thumb at 8.
  bar.thumb = std::max(62000 / bar.content, 8.0);
  bar.travel = 248 - bar.thumb;
  return bar;
}

Element hit_test(const UiState& ui, double w, double h, double x, double y) {
  if (x < 0 || x >= w || y < 0 || y >= h) return {};
  const std::optional<std::uint8_t> top = topmost_panel(ui);
  if (!top) {
    if (!ui.chrome || y < 12 || y >= 46) return {};
    if (x >= w - 46 && x < w - 12) return {kMenuCorner, 0, 0};
    if (x >= w - 86 && x < w - 52) return {kFullscreenCorner, 0, 0};
    return {};
  }
  const PanelFrame frame = panel_frame(ui, *top, w, h);
  const auto [px, py] = to_panel(frame, x, y);
  // The strip around the card still counts as the panel, 50 at the sides, 32 above and 68 below,
  // in panel units. A near miss is therefore not kOutside.
  if (px < -50 || px >= frame.pw + 50 || py < -32 || py >= frame.ph + 68) {
    return {kOutside, static_cast<std::uint8_t>(std::min<std::uint8_t>(*top, kTraderPanel)), 0};
  }
  if (*top == kPausePanel) return on_menu(ui, px, py);
  if (*top == kInventoryPanel) return on_inventory(ui, px, py);
  return on_trader(ui, px, py);
}

}  // namespace dori_world::arcade::ui
