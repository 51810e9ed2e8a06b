/*
 * Draws a small mock-up of the launcher in the colours of a theme. preview_colors() first turns
 * the theme and the glass darkness into ready style strings, and theme_preview() then puts them on
 * a rail, a card, tiles, a pill and a play bar. Nothing in it has a handler or keeps state: it
 * shows a change because the page builds it again. Colours are computed on opaque RGB, and
 * translucency is added only where a style needs it.
 */
#include "dori/launcher/screens/themes/preview.hpp"

#include <algorithm>
#include <cmath>

#include "dori/launcher/widgets/small.hpp"
#include "style_text.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::dori_color_picker {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using dori_core::theme::rgba_css;

namespace {

using style_text::fill;

std::string num(std::int64_t n) { return std::to_string(n); }

struct Rgb {
  std::uint32_t r, g, b;
};

Rgb rgb(std::int32_t argb) {
  const auto c = static_cast<std::uint32_t>(argb);
  return {c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF};
}

// Rounds each channel to the nearest whole number. A factor of at most 1 keeps the result within 0
// to 255, which hex() needs, as it shifts the channels together without masking them.
Rgb scaled(Rgb c, double factor) {
  const auto one = [factor](std::uint32_t v) { return static_cast<std::uint32_t>(std::round(v * factor)); };
  return {one(c.r), one(c.g), one(c.b)};
}

std::string hex(Rgb c) { return style_text::hex6(c.r << 16 | c.g << 8 | c.b); }

dori_ui::color::Color color_of(std::int32_t argb) {
  const Rgb c = rgb(argb);
  return {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0};
}

// Overwrites the alpha byte with 0xFF, so the alpha stored in a theme has no effect on the
// preview.
std::uint32_t opaque(std::int32_t argb) { return static_cast<std::uint32_t>(argb) | 0xFF000000u; }

NodeId styled_label(Ui& ui, std::string_view text, const std::string& style) {
  const NodeId label = widgets::classed_label(ui, {"label"}, text);
  ui.set_style(label, style);
  return label;
}

NodeId grow_h(Ui& ui, NodeId node) {
  ui.set_hgrow(node, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  return node;
}

}  // namespace

PreviewColors preview_colors(const dori_core::theme::LauncherTheme& theme, double glass_darkness) {
  PreviewColors c;
  // The theme's radius plus 6, but never below 6: 10 gives 16, 0 gives 6, and a negative radius
  // gives 6 too.
  c.card_radius = theme.corner_radius + 6 >= 7 ? theme.corner_radius + 6 : 6;
  c.accent = rgba_css(opaque(theme.accent_start));
  c.text = rgba_css(opaque(theme.text));
  // Replaces the alpha with 0x99, 153 of 255, for text at 60 % opacity.
  c.text_dim = rgba_css((static_cast<std::uint32_t>(theme.text) & 0xFFFFFFu) | 0x99000000u);
  const Rgb accent = rgb(theme.accent_start);
  const double luminance = dori_core::theme::luminance(static_cast<std::uint32_t>(theme.accent_start));
  // 1.05 / (luminance + 0.05) is the contrast of white on the accent. At 3 or more the label is
  // white, which holds up to a luminance of 0.30; a lighter accent gets near-black text.
  c.on_accent = 1.05 / (luminance + 0.05) >= 3.0 ? "white" : "#111111";
  // The two gradient stops of the frame are the accent at a fifth and at about a tenth: a red of
  // 224 becomes 45 and 22.
  c.deep = hex(scaled(accent, 0.2));
  const Rgb deeper = scaled(accent, 1 - 0.9);
  c.deeper = hex(deeper);
  // Turns the darkness back into the slider's 0 to 1, with the constants of glass_slider_value;
  // the two have to stay in step.
  const double x = (glass_darkness - 0.15) / 0.7;
  // Opacity runs from 0.38 at darkness 0.15 to 0.88 at 0.85; 0.5 gives 0.5 * 0.5 + 0.38 = 0.63.
  // The cap of 0.9 only matters for a darkness above the slider's range.
  const double opacity = std::min(x * 0.5 + 0.18 + 0.2, 0.9);
  char two[32];
  std::snprintf(two, sizeof two, "%.2f", opacity);
  c.panel = fill("rgba({},{},{},{})", {num(deeper.r), num(deeper.g), num(deeper.b), two});
  // `{1}` uses the second value, the radius, once more, so the background and the border are
  // rounded alike.
  c.panel_style =
      fill("-fx-background-color: {}; -fx-background-radius: {}; -fx-border-color: {}; -fx-border-radius: {1};",
           {c.panel, num(c.card_radius), "rgba(255,255,255,0.16)"});
  return c;
}

NodeId theme_preview(Ui& ui, const dori_core::theme::LauncherTheme& theme, double glass_darkness) {
  using dori_ui::css::Pos;
  const PreviewColors c = preview_colors(theme, glass_darkness);
  const dori_ui::color::Color muted = dori_ui::color::Color::parse("#9A9AA6");

  const NodeId rail = ui.vbox({}, 10);
  ui.set_alignment(rail, Pos::TopCenter);
  ui.set_padding(rail, {12, 0, 12, 0});
  ui.set_min_width(rail, 46);
  ui.set_max_width(rail, 46);
  ui.set_style(rail, c.panel_style);
  const char* icons[] = {"home", "layers", "hanger", "store", "friends"};
  for (const char* name : icons) {
    // Home plays the selected entry: its icon takes the theme's text colour and its tile a tint,
    // while the other icons stay grey.
    const bool home = std::string_view(name) == "home";
    const dori_ui::color::Color colour = home ? color_of(theme.text) : muted;
    const NodeId tile = ui.stack_pane({ui.icon(name, colour, 15, 2.0)});
    ui.set_min_size(tile, 32, 32);
    ui.set_max_size(tile, 32, 32);
    if (home) {
      // The accent with its alpha replaced by 0x38, 56 of 255 or about 22 %, so the rail shows
      // through.
      ui.set_style(tile, fill("-fx-background-color: {}; -fx-background-radius: 10;", {rgba_css((static_cast<std::uint32_t>(theme.accent_start) & 0xFFFFFFu) |
                                              0x38000000u)}));
    }
    ui.insert_child(rail, Ui::kEnd, tile);
  }

  const NodeId card_text = ui.vbox(
      {styled_label(ui, "CONTINUE PLAYING",
                    fill("-fx-text-fill: {}; -fx-font-size: 9px; -fx-font-weight: bold;", {c.accent})),
       styled_label(ui, "ZoruruzODO",
                    fill("-fx-text-fill: {}; -fx-font-family: 'Archivo SemiExpanded'; -fx-font-weight: bold; "
                                "-fx-font-size: 22px;", {c.text}))},
      4);
  ui.set_alignment(card_text, Pos::BottomLeft);
  ui.set_padding(card_text, {14, 14, 14, 14});
  const NodeId card = ui.stack_pane({card_text});
  ui.set_min_height(card, 130);
  ui.set_style(card, c.panel_style);

  const NodeId tiles = ui.hbox({}, 10);
  for (int i = 0; i < 3; ++i) {
    // All three regions grow, so they share the width of the row.
    const NodeId tile = grow_h(ui, ui.region());
    ui.set_min_height(tile, 60);
    // The last tile gets an accent border, so the accent also shows on a panel's outline.
    ui.set_style(tile, fill("-fx-background-color: {}; -fx-background-radius: {}; -fx-border-radius: {1}; "
                                   "-fx-border-color: {};", {c.panel, num(c.card_radius), i == 2 ? c.accent : std::string("rgba(255,255,255,0.16)")}));
    ui.insert_child(tiles, Ui::kEnd, tile);
  }
  const NodeId pills =
      ui.hbox({styled_label(ui, "Fabric 26.2",
                            fill("-fx-background-color: rgba(255,255,255,0.10); -fx-text-fill: {}; "
                                        "-fx-background-radius: 99; -fx-padding: 4 10 4 10; -fx-font-size: 11px;", {c.text_dim}))},
              8);
  const NodeId main = ui.vbox({card, tiles, pills}, 12);
  // Takes the spare height of the column, which keeps the play bar at the bottom.
  ui.set_vgrow(main, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));

  const NodeId bar = ui.hbox(
      {styled_label(ui, "ZoruruzODO",
                    fill("-fx-text-fill: {}; -fx-font-size: 12px; -fx-font-weight: bold;", {c.text})),
       grow_h(ui, ui.region()),
       styled_label(ui, "PLAY",
                    fill("-fx-background-color: {}; -fx-text-fill: {}; -fx-background-radius: 99; "
                                "-fx-padding: 9 30 9 30; -fx-font-family: 'Archivo SemiExpanded'; "
                                "-fx-font-weight: bold; -fx-font-size: 12px;", {c.accent, c.on_accent}))},
      10);
  ui.set_alignment(bar, Pos::CenterLeft);
  ui.set_padding(bar, {8, 10, 8, 16});
  // The bar has the panel's fill but a radius of 99, so it stays a pill whatever corner radius the
  // theme has.
  ui.set_style(bar, fill("-fx-background-color: {}; -fx-background-radius: 99; -fx-border-color: {}; "
                                "-fx-border-radius: 99;", {c.panel, "rgba(255,255,255,0.16)"}));

  const NodeId right = grow_h(ui, ui.vbox({main, bar}, 12));
  const NodeId frame = ui.hbox({rail, right}, 12);
  ui.set_padding(frame, {14, 14, 14, 14});
  // Height stays between 400 and 470, so the mock-up doesn't stretch with a tall window.
  ui.set_min_height(frame, 400);
  ui.set_max_height(frame, 470);
  ui.set_style(frame, fill("-fx-background-color: linear-gradient(to bottom right, {} 0%, {} 55%, #07060a "
                                  "100%); -fx-background-radius: 16; -fx-border-color: rgba(255,255,255,0.10); "
                                  "-fx-border-radius: 16;", {c.deep, c.deeper}));

  const NodeId title = widgets::text_label(ui, "popover-section", "LIVE PREVIEW");
  // Set inline to override the padding that the style sheet gives this class, as section() does
  // for its headings.
  ui.set_style(title, "-fx-padding: 0;");
  const NodeId preview = ui.vbox({title, frame}, 12);
  ui.set_min_width(preview, 320);
  return preview;
}

}  // namespace dori_launcher::screens::dori_color_picker
