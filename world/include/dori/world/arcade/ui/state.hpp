#pragma once
// The arcade's panel and pointer state: the inventory and trader views the
// world game keeps up to date, the open panels, the hover, the slider drag,
// the pause menu's snapshot and the chrome's visibility tween.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/canvas/color.hpp"

namespace dori_world::arcade::ui {

using Colour = dori_canvas::color::Color;

// An item with a count in a recipe or a price; `available` when the
// inventory holds the count.
struct CostEntry {
  std::uint32_t item = 0;
  std::int32_t count = 0;
  bool available = false;
};

struct RecipeRow {
  std::string name;
  std::vector<CostEntry> ingredients;
  std::uint32_t station = 0;
  std::uint8_t station_state = 2;  // 0 needed and not near, 1 near, 2 none needed
  std::uint32_t result = 0;
  std::int32_t result_count = 1;
  bool craftable = false;
};

struct Offer {
  std::string name;
  std::vector<CostEntry> price;
  std::optional<std::string> note;
  std::uint32_t item = 0;
  bool affordable = false;
};

struct TraderView {
  std::string title;
  std::string description;
  std::vector<Offer> offers;
};

// An overlay element: its id (255 none), a sub byte and an index.
struct Element {
  std::uint8_t id = 255;
  std::uint8_t sub = 0;
  std::uint64_t index = 0;
  friend bool operator==(const Element&, const Element&) = default;
};

struct UiState {
  bool scroll_drag = false;
  double scroll_grab = 0;
  std::vector<std::pair<std::uint32_t, std::int32_t>> slots;
  std::vector<RecipeRow> recipes;
  std::string craft_hint;
  std::uint64_t selected_slot = 0;
  TraderView trader;
  std::vector<std::uint8_t> panel_stack;  // 0 pause menu, 1 inventory, 2 trader
  std::uint32_t slider_mode = 2;          // 0 knob grabbed, 1 bar clicked, 2 nothing
  float slider_from = 0;
  double slider_grab_x = 0;
  std::uint64_t menu_game = 0;
  std::uint8_t menu_friendly_fire = 2;
  bool menu_is_host = false;
  bool menu_fullscreen = false;
  bool menu_world = false;
  bool confirm_reset = false;
  std::uint8_t panel_opened = 0;
  std::uint64_t panel_opened_at = 0;
  Element hover;
  std::uint64_t hover_since = 0;
  Element pressed;
  Colour accent;
  Colour accent_text;
  std::uint64_t now = 0;
  // The chrome's visibility: from `fade` toward `fade_to` over `fade_ms`.
  double fade = 0;
  double fade_to = 0;
  std::uint64_t fade_start = 0;
  double fade_ms = 0;
  double recipe_scroll = 0;
  std::uint32_t held_item = 0;
  std::int32_t held_count = 0;
  std::pair<double, double> pointer{0, 0};
  bool chrome = false;
  bool pause_seen = false;
  bool pause_open = false;
  bool inventory_open = false;
  bool trader_open = false;
  bool pointer_free = true;
  bool pointer_to_game = false;
};

// The tween's value at `now` (nanoseconds): eased in, linear in the
// middle, eased out.
double tween_value(const UiState& ui, std::uint64_t now);
// Whether the tween still moves at `now`.
bool tween_running(const UiState& ui, std::uint64_t now);
// The same for a tween from `from` to `to` that starts at `start` and
// lasts `ms` milliseconds.
double tween_at(double from, double to, std::uint64_t start, double ms, std::uint64_t now);
bool tween_moving(std::uint64_t start, double ms, std::uint64_t now);
// The label colour on an accent fill: white from a contrast of 3, else
// #15171C.
Colour accent_text(const Colour& accent);

}  // namespace dori_world::arcade::ui
