/*
 * Computes the boxes and wrapped lines of the three panels in panel units, with the card's corner
 * at 0, 0. Sizes grow from measured text: text_width feeds wrap_text and the button and row
 * widths, and line counts push the parts below them down. Both hit testing and drawing call these
 * functions, so equal input has to give equal boxes.
 */
#include "dori/world/arcade/ui/layout.hpp"

#include <algorithm>
#include <cmath>

namespace dori_world::arcade::ui {
namespace {

using dori_canvas::font::Font;

const Font& body_font() {
  static const Font kFont{"Geist", 12, false};
  return kFont;
}

constexpr std::string_view kInventoryHelp =
    "Click to pick up and place \xC2\xB7 right click splits a stack \xC2\xB7 click outside to drop \xC2\xB7 Q drops in "
    "game";

}  // namespace

double text_width(const Font& font, std::string_view text) {
  double width = 0;
  // One text can need several fonts, so each run is measured with the font it will use and the
  // widths are added.
  for (const dori_canvas::font::Run& run : font.runs(text)) width += run.font.measure(text.substr(run.offset, run.length));
  return width;
}

Font button_font(bool primary) { return primary ? Font{"Geist", 13, true} : Font{"Geist SemiBold", 13, false}; }

std::vector<std::string> wrap_text(std::string_view text, const Font& font, double max_width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = text.find(' ', start);
    const std::string_view word = text.substr(start, space == std::string_view::npos ? text.size() - start : space - start);
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    // A word wider than the limit gets a line of its own, since an empty line is never pushed
    // ahead of it. Empty text gives one empty line, which still counts towards a panel's height.
    if (text_width(font, candidate) > max_width && !line.empty()) {
      lines.push_back(std::move(line));
      line = std::string(word);
    } else {
      line = std::move(candidate);
    }
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  lines.push_back(std::move(line));
  return lines;
}

MenuLayout menu_layout(std::uint8_t friendly_fire) {
  const Font labels{"Monocraft", 12, false};
  return menu_layout(friendly_fire, std::ceil(text_width(labels, "Music")), std::ceil(text_width(labels, "Sounds")));
}

MenuLayout menu_layout(std::uint8_t friendly_fire, double tm, double ts) {
  const double row_m = tm + 220;
  const double row_s = ts + 220;
  const double total = 14 + row_m + row_s;
  MenuLayout out;
  const double cw = std::max(total, 472.0);
  out.content_width = cw;
  // With tm = 40 and ts = 50 the total is 544, so third = 184, d = 209 and e = 393. The lower
  // row's buttons are then 176 wide each with gaps of 8, and the upper row's split lines up with
  // the last of them.
  const double third = (cw - 16) / 3 + 8;
  const double e = std::round(2 * third) + 25;
  const double d = std::round(third) + 25;
  out.buttons = {{5, {25, 233, e - 33, 37}},
                 {6, {e, 233, cw + 25 - e, 37}},
                 {7, {25, 278, d - 33, 37}},
                 {8, {d, 278, e - 8 - d, 37}},
                 {9, {e, 278, cw + 25 - e, 37}}};
  // A value of 2 leaves the friendly fire button out, and the panel is 45 lower in height for it.
  if (friendly_fire != 2) out.buttons.push_back({10, {25, 363, cw, 37}});
  out.width = cw + 50;
  out.height = friendly_fire != 2 ? 423 : 378;
  // Three tiles of 152 with gaps of 8 take 472, the least content width, and are centred in
  // anything wider.
  const double x0 = std::floor((cw - 472) / 2) + 25;
  for (std::size_t i = 0; i < 3; ++i) out.tiles[i] = {x0 + 160 * static_cast<double>(i), 92, 152, 127};
  // Width left over is shared by the two sliders, and each track grows by the same amount as its
  // row.
  const double pad = (cw - total) / 2;
  out.music = {{25, 323, row_m + pad, 32}, tm, {tm + 46, 333, 140 + pad, 12}};
  const double sx = row_m + pad + 39;
  out.sounds = {{sx, 323, row_s + pad, 32}, ts, {sx + 11 + ts + 10, 333, 140 + pad, 12}};
  return out;
}

InventoryLayout inventory_layout(std::string_view craft_hint) {
  InventoryLayout out;
  out.help_lines = wrap_text(kInventoryHelp, body_font(), 441);
  out.hint_lines = wrap_text(craft_hint, body_font(), 260);
  const auto b = static_cast<double>(out.help_lines.size());
  const auto a = static_cast<double>(out.hint_lines.size());
  // The taller of the two columns decides. Two help lines need 266 and one hint line with the list
  // needs 310, so the height is 310 + 46 = 356.
  out.height = std::max(17 * b + 232, 31 + 17 * a + 10 + 252) + 46;
  out.list = {488, 17 * a + 54 + 10, 270, 252};
  return out;
}

TraderLayout trader_layout(const TraderView& trader) {
  TraderLayout out;
  out.description_lines = wrap_text(trader.description, body_font(), 400);
  double y = 17 * static_cast<double>(out.description_lines.size()) + 31 + 23 + 12;
  for (const Offer& offer : trader.offers) {
    const Font font = button_font(offer.affordable);
    // The button's font depends on whether the offer can be paid, so widths may differ from row to
    // row. Each button is set from its right edge at 415.
    const double bw = font.runs("Buy").empty() ? 34 : std::ceil(text_width(font, "Buy") + 34);
    out.buy_buttons.push_back({415 - bw, y + 6, bw, 37});
    out.rows.push_back({25, y, 400, 49});
    y += 55;
  }
  // Takes off the gap added after the last row, 55 - 49 = 6; with no offers there is none to take
  // off.
  if (!trader.offers.empty()) y -= 6;
  out.leave = {25, y + 12, 400, 37};
  out.height = (y + 12) + 37 + 23;
  return out;
}

}  // namespace dori_world::arcade::ui
