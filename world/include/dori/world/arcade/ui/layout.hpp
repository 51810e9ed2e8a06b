#pragma once
// The panels' layouts: pure functions from a panel's content to its size
// and rectangles, in panel units from its top-left corner. The overlay
// draws with them and the pointer is hit-tested against the same results;
// nothing is cached. Texts are measured as the canvas draws them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/canvas/font/font.hpp"
#include "dori/world/arcade/ui/state.hpp"

namespace dori_world::arcade::ui {

struct Box {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

struct Slider {
  Box row;
  double label_width = 0;
  Box track;
};

struct MenuLayout {
  std::vector<std::pair<std::uint8_t, Box>> buttons;  // ids 5 to 10
  double width = 0;
  double height = 0;
  double content_width = 0;
  std::array<Box, 3> tiles{};  // World, Snake, Blockfall
  Slider music;
  Slider sounds;
};

struct InventoryLayout {
  std::vector<std::string> help_lines;
  std::vector<std::string> hint_lines;
  double width = 783;
  double height = 0;
  double hint_x = 488;
  Box list;
};

struct TraderLayout {
  std::vector<std::string> description_lines;
  std::vector<Box> rows;
  std::vector<Box> buy_buttons;
  double width = 450;
  double height = 0;
  Box leave;
};

// The width of a text: the sum of its runs' advances; 0 without runs.
double text_width(const dori_canvas::font::Font& font, std::string_view text);
// The font of a button's label.
dori_canvas::font::Font button_font(bool primary);

// Friendly fire: 0 off, 1 on, 2 no row.
MenuLayout menu_layout(std::uint8_t friendly_fire);
// The same for labels of these widths (already rounded up).
MenuLayout menu_layout(std::uint8_t friendly_fire, double music_label, double sounds_label);
InventoryLayout inventory_layout(std::string_view craft_hint);
TraderLayout trader_layout(const TraderView& trader);

// Greedy wrapping at single spaces (two spaces make an empty word); a word
// wider than the line stays whole. Never empty.
std::vector<std::string> wrap_text(std::string_view text, const dori_canvas::font::Font& font, double max_width);

}  // namespace dori_world::arcade::ui
