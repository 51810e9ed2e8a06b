// The preview painter and the previews of the title screen and the pause
// menu.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/preview.hpp"
#include "dori/launcher/screens/customize/preview_sketch.hpp"
#include "dori/launcher/screens/customize/rows.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

namespace {

using dori_ui::css::Font;
using dori_ui::ui::Ui;
namespace look = customize_file;

Font inter(double size) { return font_face("Inter", size); }

// The selected screen's preview, into the emptied pane.
void draw_screen(Ui& ui, const PagePtr& page) {
  // Read at each redraw, so a picture that arrives late redraws the screen selected now, not the
  // one that asked for it. An unrecognised name draws the title screen.
  const std::string screen = selected_screen();
  if (screen == "loading") {
    draw_loading(ui, page);
  } else if (screen == "glass") {
    draw_glass(ui, page);
  } else if (screen == "pause") {
    draw_pause(ui, page);
  } else if (screen == "lists") {
    draw_lists(ui, page);
  } else {
    draw_title(ui, page);
  }
}

}  // namespace

// Redraws the whole preview. The old backdrop is still in the pane while the screen is drawn, so
// it can be taken up again; end_redraw then removes it if it was not, and records the new one.
void content(Ui& ui, const PagePtr& page) {
  begin_redraw(ui, page);
  draw_screen(ui, page);
  end_redraw(ui, page);
}

// Lays out a fixed sample menu in a 480 x 270 pane; the section supplies background, dim, accent,
// text colour and font.
void draw_title(Ui& ui, const PagePtr& page) {
  const dori_core::Json section = look::section(page->data_dir, "title");
  Sketch s(ui, page->preview);

  const std::string background = look::get_text(section, "background", "dori");
  const bool vanilla = background == "vanilla";
  std::optional<ScreenPicture> picture;
  if (background == "image") picture = screen_picture(ui, page, "title");
  // Runs before the first Sketch shape, which keeps the backdrop eligible for reuse. An "image"
  // without an answer yet draws an empty layer.
  background_layer(ui, page, picture, vanilla ? 0 : look::get_int(section, "blur", 0), background);
  if (const std::int32_t dim = look::get_int(section, "dim", 0); dim > 0) s.darken(std::min(1.0, dim * 2.4 / 255));

  // Fades from the top and bottom edges towards the middle, over any backdrop.
  s.rect(0, 0, 480, 48, 0, vertical(at(kBlack, 0.33), at(kBlack, 0)));
  s.rect(0, 150, 480, 120, 0, vertical(at(kBlack, 0), at(kBlack, 0.67)));
  if (!vanilla) {
    const Color band = hex("#0C0909");
    // About 0.68. The band is at this strength from x = 153.6 to 326.4, behind the menu's middle,
    // and has faded out by 76.8 and 403.2.
    const double middle = 216.0 / 255 * 0.8;
    s.rect(0, 0, 480, 270, 0,
           std::make_shared<const dori_ui::css::LinearGradient>(dori_ui::css::LinearGradient{
               .stops = {{at(band, 0), 0.16}, {at(band, middle), 0.32}, {at(band, middle), 0.68}, {at(band, 0), 0.84}},
               .end_x = 1,
               .end_y = 0}));
  }

  const Color accent = section_color(section, "accent", hex("#E0262E"));
  const Color text = section_color(section, "color", hex("#FFFFFF"));
  const std::string font_name = look::get_text(section, "font", "Archivo");
  // The small labels use Inter when Archivo is chosen, while the wordmark stays in Archivo. For
  // other fonts this is a view into font_name, which has to outlive it.
  const std::string_view face = font_name == "Archivo" ? "Inter" : std::string_view(font_name);
  // A pale accent gets dark text on the Play button.
  const Color on_accent = light_grey(accent, 0.85, 0.2) ? hex("#141416") : kWhite;
  const Color name = hex("#EDE6E6");
  const Color white = kWhite;

  s.logo(44, 22, 229, 35);
  const Font wordmark = Font::make("Archivo SemiExpanded ExtraBold", 13);
  s.centred("DORI", wordmark, text, 0, 480, 73);

  s.rect(105.5, 83, 269, 26, 20, times(hex("#0C0B0F"), 0.77), at(white, 0.15));
  s.rect(109.5, 87, 18, 18, 7, times(accent, 0.3));
  s.text("CONTINUE", Font::make("JetBrains Mono Medium", 4.8), hex("#9A96A0"), 134.5, 93.5);
  s.text("LuckySMP", font_face(face, 7.5), name, 134.5, 102.5);
  s.rect(324.5, 87, 46, 18, 12, accent);
  s.centred("\u25B6  Play", font_face(face, 7.5), on_accent, 324.5, 46, 98.5);

  // Two buttons of 132 with a gap of 5 span 105.5 to 374.5, the same edges as the 269-wide boxes
  // above and below.
  const double wide[] = {105.5, 242.5};
  const char* wide_labels[] = {"Singleplayer", "Multiplayer"};
  for (int i = 0; i < 2; ++i) {
    s.rect(wide[i], 116, 132, 23, 18, at(white, 0.18), at(white, 0.25));
    s.rect(wide[i] + 9, 123.5, 9, 9, 9, std::nullopt, times(text, 0.9));
    s.text(wide_labels[i], font_face(face, 8), text, wide[i] + 24, 130.8);
    s.text("\u203A", inter(9), times(text, 0.6), wide[i] + 120, 131);
  }

  s.rect(105.5, 144, 269, 20, 18, at(white, 0.11), at(white, 0.17));
  const char* strip[] = {"Realms", "Mods", "Rewind", "Store", "Discover"};
  // A copy darkened by 8 %, so the other labels keep the full text colour; its alpha is unchanged.
  Color strip_text = text;
  strip_text.red *= 0.92;
  strip_text.green *= 0.92;
  strip_text.blue *= 0.92;
  const Font strip_font = font_face(face, 6.8);
  for (int i = 0; i < 5; ++i) {
    // Each entry is centred in a cell of 53 as one group: the label plus 12 for the icon and its
    // gap. A label 21 wide makes a group of 33 and starts 10 into its cell, at 117.5 in the first.
    const double x = 107.5 + 53 * i + (53 - (Sketch::width(strip[i], strip_font) + 12)) / 2;
    s.rect(x, 150, 7, 7, 3, std::nullopt, times(text, 0.75));
    s.text(strip[i], strip_font, strip_text, x + 12, 156.8);
  }

  const Font option_font = font_face(face, 7.8);
  s.rect(105.5, 169, 132, 21, 18, at(white, 0.11), at(white, 0.17));
  s.centred("Options", option_font, text, 105.5 + 6, 132, 182.6);
  s.rect(242.5, 169, 132, 21, 18, at(white, 0.11), at(white, 0.17));
  s.centred("Quit Game", option_font, text, 242.5 + 6, 132, 182.6);
  for (const double x : {219.0, 240.0, 261.0}) s.circle(x, 205, 8, at(white, 0.11));

  s.rect(10, 230, 96, 24, 16, times(hex("#0C0B0F"), 0.72), at(white, 0.15));
  s.rect(15, 235, 14, 14, 3, hex("#7A5A44"));
  s.text("You", font_face(face, 6.5), text, 34, 240.5);
  s.text("3 friends online", inter(5.4), hex("#B8F0D2"), 34, 248.5);
  const std::string_view version = "MINECRAFT 1.21.11 \u00B7 DORI 1.6.0";
  const Font mono = Font::make("JetBrains Mono Medium", 4.6);
  // Ends at x = 474 whatever the width of the text.
  s.text(version, mono, at(white, 0.6), 474 - Sketch::width(version, mono), 256);
}

// Shows the panorama behind a tint that is stronger on the left, where the menu column stands,
// than under the boxes on the right.
void draw_pause(Ui& ui, const PagePtr& page) {
  const dori_core::Json section = look::section(page->data_dir, "pause");
  Sketch s(ui, page->preview);

  // The default -1 marks an unset strength and gives a blur of 50, as does a strength of 5. The
  // product is formed in 64 bits and capped, because ten times a large setting would overflow 32.
  const std::int32_t strength = look::get_int(section, "blur", -1);
  const std::int32_t blur = strength >= 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(
                                                std::int64_t{10} * strength, std::numeric_limits<std::int32_t>::max()))
                                          : 50;
  background_layer(ui, page, std::nullopt, blur, "dori");

  const double d = look::get_int(section, "dim", 100) / 100.0;
  const Color tint = section_color(section, "tint", hex("#08080B"));
  // At dim 100 the left edge is 208 / 255, about 0.82. The tint's own alpha is multiplied in here
  // because at() below replaces it.
  const double left = clamp01(std::min(d * 208 / 255, 1.0) * tint.alpha);
  // Proportional to d up to 1 and to its square beyond: 0.17 at dim 50, 0.35 at 100 and 0.79 at
  // 150, so the right side catches up with the left.
  const double right = clamp01(std::min(std::max(d, 1.0) * d * 89 / 255, 1.0) * tint.alpha);
  s.rect(0, 0, 264, 270, 0,
         std::make_shared<const dori_ui::css::LinearGradient>(dori_ui::css::LinearGradient{
             .stops = {{at(tint, left), 0}, {at(tint, right), 1}}, .end_x = 1, .end_y = 0}));
  // Continues at the opacity where the gradient ends, so no seam shows at x = 264.
  s.rect(264, 0, 216, 270, 0, at(tint, right));

  const Color accent = section_color(section, "accent", hex("#E0262E"));
  const Color text = section_color(section, "color", hex("#E4E4E8"));
  const Color panel = hex("#0C0A0A");
  const Color title = hex("#EDE6E6");
  const Color edge = at(kWhite, 0.09);
  const Font label = inter(7.5);

  s.logo(36, 18, 24, 19);
  s.text("Paused", Font::make("Archivo SemiExpanded ExtraBold", 17), title, 48, 34);
  s.rect(24, 43, 150, 24, 14, accent);
  s.text("Back to Game", label, kWhite, 49, 58);
  s.rect(24, 75, 150, 136, 18, times(panel, 0.77), edge);
  const char* items[] = {"Dori menu", "Advancements", "Statistics", "Store",
                         "Options...", "Mods",         "Friends",    "Report a bug"};
  // Eight rows of 16 from y = 79 end at 207, inside the box that ends at 211; a ninth needs a
  // taller box.
  for (int i = 0; i < 8; ++i) {
    const double y = 79 + 16 * i;
    s.rect(32, y + 2, 12, 12, 6, at(kWhite, 0.06));
    s.text(items[i], label, text, 50, y + 11);
  }
  s.rect(24, 231, 150, 20, 14, std::nullopt, times(hex("#FF5A5F"), 0.35));
  s.centred("Disconnect", label, hex("#FF7A7E"), 24, 150, 244);

  s.rect(296, 19, 160, 64, 18, times(panel, 0.77), edge);
  s.text("Hypixel Network", label, title, 306, 35);
  s.text("32 ms \u00B7 12:04 \u00B7 240 FPS", Font::make("JetBrains Mono Medium", 5.5), hex("#8E8384"), 306, 47);
  s.rect(296, 91, 160, 90, 18, times(panel, 0.77), edge);
  const char* mods[] = {"Fullbright", "Zoom", "Toggle Sprint", "Keystrokes"};
  // Text positions of the four rows; the switches are placed 7 above them, every other one in the
  // accent colour.
  const double rows[] = {109, 127, 145, 163};
  for (int i = 0; i < 4; ++i) {
    s.text(mods[i], inter(7), hex("#B3A8A9"), 306, rows[i]);
    s.rect(430, rows[i] - 7, 16, 9, 9, i % 2 == 0 ? accent : hex("#3A3A42"));
  }
}

}  // namespace dori_launcher::screens::customize
