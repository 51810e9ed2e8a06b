// The previews of the loading screen, the server list and the glass menus.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "dori/core/files/text.hpp"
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

// The panorama covering the pane, blurred with that radius (none at 0).
dori_ui::node::NodeId blurred_panorama(Ui& ui, const PagePtr& page, double radius) {
  // As the first layer with a radius above 0, a still panorama keeps its view between redraws.
  return blurred_cover(ui, page, panorama(ui, page), kPanoramaKey, radius);
}

// One row of the sample server list. A row without a message is a header; a row with one must also
// have players, since draw_lists turns that pointer into text without checking it.
struct ListEntry {
  const char* name;  // a header's text when there is no message
  const char* message = nullptr;
  const char* players = nullptr;
  bool selected = false;
};

// Drawn in this order from y = 52, headers taking 22 and servers 52. The last card ends at 268 of
// the pane's 270, so a further row would not fit.
constexpr ListEntry kListEntries[] = {
    {"DISCOVER"},
    {"LuckySMP", "Lucky Block Survival SMP", "67/5000", true},
    {"FAVOURITES"},
    {"My SMP", "A Minecraft Server", "4/20"},
    {"ALL SERVERS"},
    {"Hypixel", "Hypixel Network", "38211/200000"},
};

}  // namespace

// Paints from back to front: background, dim, logo, caption, bar. Each part below the logo takes
// its height from the one above, so leaving out logo or caption moves the bar up.
void draw_loading(Ui& ui, const PagePtr& page) {
  const dori_core::Json section = look::section(page->data_dir, "loading");
  Sketch s(ui, page->preview);

  const std::string background = look::get_text(section, "background", "dori");
  // The search starts only for a background that needs it.
  const std::optional<ScreenPicture> picture =
      background == "image" ? screen_picture(ui, page, "loading") : std::nullopt;
  if (background == "color") {
    s.rect(0, 0, 480, 270, 0, section_color(section, "color", hex("#0B0B10")));
  } else if (shows_own_picture(background, picture)) {
    background_layer(ui, page, picture, look::get_int(section, "blur", 40), "image");
  } else {
    // Covers "dori", unknown values and an "image" without a file. The radius is fixed here; the
    // blur setting applies to the user's own picture.
    blurred_panorama(ui, page, 24);
    s.darken(0.25);
  }
  std::int32_t dim = look::get_int(section, "dim", 25);
  // The panorama has already been darkened by 0.25, so that share comes off the setting: the
  // default 25 adds no layer, and 40 leaves 15, an opacity of 0.14.
  if (background == "dori") dim = std::max(0, dim - 25);
  // Dim 100 gives 240 / 255, about 0.94; full black is reached from 107.
  if (dim > 0) s.darken(std::min(1.0, dim * 2.4 / 255));

  double bottom = 135;
  if (look::logo_shown(section)) {
    // The logo's centre lies a third of its size above the middle of the pane. With a logoSize of
    // 1 it is 54 wide, spans y = 90 to 144, and puts the bar at 162 when there is no caption.
    const double size = look::get_number(section, "logoSize") * 54;
    s.logo(220, size, 240 - size / 2, 135 - size / 3 - size / 2);
    bottom = 135 - size / 3 + size / 2;
  }
  double bar_top = bottom + 18;
  // A caption of blanks is trimmed to nothing and takes no room.
  const std::string caption(dori_core::files::trim_java(look::get_text(section, "caption", "")));
  if (!caption.empty()) {
    const double p = look::get_number(section, "captionSize") * 12;
    const Font font = font_face(look::get_text(section, "captionFont", "Inter"), p);
    s.centred(caption, font, section_color(section, "captionColor", kWhite), 0, 480, bottom + 8 + p);
    // With bottom at 144 and p = 12 the bar moves from 162 to 176.8. The first operand wins just
    // for tiny captions, below a p of about 1.4.
    bar_top = std::max(bottom + 18, bottom + 16 + 1.4 * p);
  }

  const std::string bar = look::get_text(section, "bar", "line");
  if (bar == "hidden") return;
  const double thickness = bar == "thick" ? 4 : 2;
  const Color colour = section_color(section, "barColor", kWhite);
  // The track is the bar's colour at 0.19 of its alpha, and the full-strength part over it shows
  // 62 % progress (74.4 of 120).
  s.rect(180, bar_top, 120, thickness, 0, times(colour, 0.19));
  s.rect(180, bar_top, 74.4, thickness, 0, colour);
}

// Paints the backdrop, then the cards, whose style, opacity and corners come from the section.
void draw_lists(Ui& ui, const PagePtr& page) {
  const dori_core::Json section = look::section(page->data_dir, "lists");
  Sketch s(ui, page->preview);

  const std::string background = look::get_text(section, "background", "dori");
  const std::optional<ScreenPicture> picture =
      background == "image" ? screen_picture(ui, page, "lists") : std::nullopt;
  if (background == "game") {
    background_layer(ui, page, std::nullopt, 0, "vanilla");
    s.darken(0.35);
  } else if (shows_own_picture(background, picture)) {
    // The user's picture gets no fixed darkening, unlike the other two backdrops; the dim setting
    // below applies to all three.
    background_layer(ui, page, picture, look::get_int(section, "blur", 0), "image");
  } else {
    background_layer(ui, page, std::nullopt, 0, "dori");
    s.darken(0.35);
  }
  // Here dim is a plain percentage, 40 being 0.4, not the 2.4 / 255 scale of draw_loading.
  if (const std::int32_t dim = look::get_int(section, "dim", 0); dim > 0) s.darken(std::min(1.0, dim / 100.0));

  const Color accent = section_color(section, "accent", hex("#E5484D"));
  const std::string style = look::get_text(section, "cards", "glass");
  // Clear 0 leaves the cards' own opacity and 100 removes their fill; the clamp holds values
  // outside that range.
  const double o = clamp01(1 - look::get_int(section, "clear", 0) / 100.0);
  const double corner = 2.2 * look::get_int(section, "radius", 9);

  const Font title = font_face("Inter", 13);
  s.centred("Play Multiplayer", title, hex("#EDE6E6"), 0, 480, 30);

  const Font header = font_face("Inter", 9);
  const Font name = font_face("Inter", 10.5);
  const Color muted = hex("#8E8E96");
  double y = 52;
  for (const ListEntry& entry : kListEntries) {
    if (!entry.message) {
      s.text(entry.name, header, hex("#B3A8A9"), 34, y + 13);
      s.rect(120, y + 9, 330, 0.8, 0, at(kWhite, 0.10));
      y += 22;
      continue;
    }
    if (style == "outline") {
      s.rect(30, y, 420, 46, corner, std::nullopt, at(kWhite, 0.28));
    } else if (style == "minimal") {
      s.rect(30, y, 420, 46, corner, at(kBlack, clamp01(0.25 * o)));
    } else if (style == "solid") {
      s.rect(30, y, 420, 46, corner, times(hex("#16161B"), 0.96 * o));
    } else {
      // "glass" and any unknown style.
      s.rect(30, y, 420, 46, corner, times(hex("#141418"), 0.65 * o), at(kWhite, 0.16));
    }
    // Drawn after the card, so the accent outline covers whatever edge the style gave it.
    if (entry.selected) {
      s.rect(31, y + 9, 2, 28, 0, accent);
      s.rect(30, y, 420, 46, corner, std::nullopt, accent);
    }
    s.rect(37, y + 7, 32, 32, 8, hex("#2A2A33"));
    s.text(entry.name, name, hex("#EDE6E6"), 78, y + 18);
    s.text(entry.message, header, muted, 78, y + 33);
    // Subtracting the measured width makes the counts end at x = 426 whatever their length.
    s.text(entry.players, header, muted, 426 - Sketch::width(entry.players, header), y + 18);
    y += 52;
  }
}

// Gets its frosted panel from two panoramas: a sharp one over the whole pane and a blurred one
// clipped to the panel, with a translucent tint on top.
void draw_glass(Ui& ui, const PagePtr& page) {
  Sketch s(ui, page->preview);
  blurred_panorama(ui, page, 0);

  // The default -1 becomes 0xFFFFFFFF, so an unset accent is white.
  const auto accent = static_cast<std::uint32_t>(look::glass_int(page->data_dir, "accent", -1));
  const double g = look::glass_int(page->data_dir, "glass", 55);
  const double blur = look::glass_int(page->data_dir, "blur", 70);
  // Corners 0 to 100 give radii from 4 to 22; the default 60 gives 14.8.
  const double r = look::glass_int(page->data_dir, "corners", 60) / 100.0 * 18 + 4;
  const Color a = argb_color(accent, 1);

  // Being the second layer, this view is new at each redraw, so the clip set on it does not end up
  // on a backdrop reused by another screen. The default blur 70 gives a radius of 23.
  const dori_ui::node::NodeId frost = blurred_panorama(ui, page, blur / 100 * 30 + 2);
  // Serves as the clip and is not added to the pane. Position, size and arc must match the tinted
  // rectangle below, or the frost would show past its edge.
  const dori_ui::node::NodeId shape = ui.rectangle(400, 202);
  ui.set_arc_size(shape, 2 * r, 2 * r);
  ui.set_layout_position(shape, 40, 34);
  ui.set_clip(frost, shape);
  s.rect(40, 34, 400, 202, 2 * r, argb_color(0x0C0C10, clamp01(g / 100 * 0.65 + 0.25)), at(kWhite, 0.14));

  const char* tabs[] = {"All", "HUD", "PvP", "Visual", "Performance", "Cosmetics"};
  const Font system = Font::make("System", 10);
  // The default white accent counts as light, so the selected tab gets a dark name.
  const Color selected_name = light_grey(a, 0.75, 0.3) ? hex("#111") : kWhite;
  for (int i = 0; i < 6; ++i) {
    const double y = 48 + 26 * i;
    const bool selected = i == 1;
    // The arc is capped at the tab's height of 20.
    s.rect(50, y, 92, 20, std::min(1.4 * r, 20.0), selected ? std::optional<dori_ui::css::Paint>(a) : std::nullopt);
    s.text(tabs[i], system, selected ? selected_name : at(kWhite, 0.7), 62, y + 14);
  }
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const double x = 156 + 90.667 * i;
      const double y = 48 + 58 * j;
      // Fainter as glass rises: 55 gives 0.078, 100 gives 0.06.
      s.rect(x, y, 82.667, 50, 1.4 * r, at(kWhite, clamp01((1 - g / 100) * 0.04 + 0.06)), at(kWhite, 0.10));
      s.rect(x + 8, y + 8, 18, 18, std::min(r, 18.0), at(kWhite, 0.12));
      s.rect(x + 8, y + 32, 45.467, 6, 6, at(kWhite, 0.35));
      s.rect(x + 52.667, y + 9, 22, 12, 12, (i + j) % 2 == 0 ? a : at(kWhite, 0.18));
    }
  }
}

}  // namespace dori_launcher::screens::customize
