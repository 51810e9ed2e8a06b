/*
 * Builds the icons for profiles and servers and holds the colour arithmetic behind them.
 * target_icon chooses: an address gets the server's favicon, while a profile goes to profile_icon,
 * which shows the custom picture from the profile's folder or falls back to builtin_icon.
 * builtin_icon puts a named glyph on a tile whose luminance decides both the background and
 * whether the glyph is blackened. Nodes are returned without waiting for pictures that have to be
 * loaded first.
 */
#include "dori/launcher/widgets/icons.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>

#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/data/address.hpp"
#include "dori/launcher/widgets/favicon.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

namespace {

constexpr std::array<std::string_view, 10> kGlyphs = {"star",  "book",  "sword",  "flame",   "anvil",
                                                      "skull", "shield", "potion", "diamond", "compass"};

// Rounds to the nearest byte and clamps what lies outside 0 to 1: 0.5 gives 128, 1.2 gives 255.
int byte_of(float c) { return std::clamp(static_cast<int>(std::floor(c * 255 + 0.5)), 0, 255); }

// Undoes the sRGB curve, so that channels can be weighted by the light they give; byte 128 becomes
// about 0.216.
double linear(int byte) {
  const double c = byte / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::string rgba(const dori_canvas::color::Color& c) {
  return "rgba(" + std::to_string(byte_of(c.red)) + "," + std::to_string(byte_of(c.green)) + "," +
         std::to_string(byte_of(c.blue)) + "," + dori_core::files::format_decimal(c.opacity, 3) + ")";
}

// The picture with every pixel black, alpha kept.
std::optional<dori_ui::image::Image> blackened(const dori_ui::image::Image& picture) {
  std::vector<std::uint32_t> pixels = picture.to_argb();
  for (auto& p : pixels) p &= 0xFF000000u;
  return dori_ui::image::Image::from_argb(static_cast<std::uint32_t>(picture.width()),
                                          static_cast<std::uint32_t>(picture.height()), pixels);
}

}  // namespace

double luminance(const dori_canvas::color::Color& colour) {
  return 0.2126 * linear(byte_of(colour.red)) + 0.7152 * linear(byte_of(colour.green)) +
         0.0722 * linear(byte_of(colour.blue));
}

// to_chars writes the shortest digits that read back as the same value, with a point whatever the
// locale, as a style string needs.
std::string plain_number(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return {buffer, end};
}

bool is_light(double luminance) { return luminance > 0.65; }

// The result ends in a semicolon and so closes the declaration the caller began. A light tile
// becomes plain white, and the second colour goes unused.
std::string tile_background(const dori_canvas::color::Color& tile, const dori_canvas::color::Color& second) {
  if (is_light(luminance(tile))) return "#FFFFFF;";
  return "linear-gradient(to bottom right, " + rgba(tile) + ", " + rgba(second) + ");";
}

std::string_view glyph_name(std::string_view name) {
  return std::find(kGlyphs.begin(), kGlyphs.end(), name) != kGlyphs.end() ? name : "diamond";
}

// 0xFF3366CC, for example, gives red 0.2, green 0.4, blue 0.8 and opacity 1.
dori_canvas::color::Color argb_colour(std::int32_t argb) {
  const auto v = static_cast<std::uint32_t>(argb);
  return {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f,
          std::min(((v >> 24) & 0xFF) / 255.0f, 1.0f)};
}

dori_ui::color::Color accent_color() {
  const dori_canvas::color::Color c = argb_colour(app::app()->theme().accent_start);
  return {c.red, c.green, c.blue, c.opacity};
}

dori_canvas::color::Color shaded(const dori_canvas::color::Color& colour) {
  return {colour.red * 0.7f, colour.green * 0.7f, colour.blue * 0.7f, colour.opacity};
}

NodeId builtin_icon(dori_ui::ui::Ui& ui, std::string_view glyph, const dori_canvas::color::Color& tile,
                    const dori_canvas::color::Color& second, double size) {
  const NodeId pane = ui.stack_pane({});
  dori_ui::layout::set_fixed_size(ui, pane, size, size);
  // The padding on both sides and the glyph box add up to the tile: 0.16 + 0.68 + 0.16 = 1, so a
  // size of 50 gives 8, 34 and 8.
  const double pad = 0.16 * size;
  ui.set_padding(pane, dori_ui::css::Insets{pad, pad, pad, pad});
  ui.restyle(pane);
  ui.request_paint(pane);
  ui.set_style(pane, "-fx-background-radius: " + plain_number(0.22 * size) +
                         "; -fx-background-color: " + tile_background(tile, second));
  const double box = 0.68 * size;
  // The glyphs are large pictures: decoded off the UI thread the first time.
  const NodeId view = ui.image_view(std::nullopt);
  // On a light tile the background is white, so the glyph is turned black to stand out; the same
  // luminance test picks both.
  res::image_into(ui, view, "icons/" + std::string(glyph_name(glyph)) + ".png", box, box,
                  is_light(luminance(tile)) ? res::PictureChange(blackened) : nullptr);
  ui.set_alignment(pane, dori_ui::css::Pos::Center);
  ui.insert_child(pane, dori_ui::ui::Ui::kEnd, view);
  return pane;
}

NodeId profile_icon(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, double size) {
  const auto& icon = profile.icon;
  const std::string kind = icon && icon->kind ? *icon->kind : "BUILTIN";
  const std::string glyph = kind == "BUILTIN" && icon && icon->value ? *icon->value : "diamond";
  // Captures glyph and size by value, since it may run after this function has returned. The
  // accent colour is read when it runs.
  const auto builtin = [glyph, size](dori_ui::ui::Ui& u) {
    const auto tile = argb_colour(app::app()->theme().accent_start);
    return builtin_icon(u, glyph, tile, shaded(tile), size);
  };
  if (kind != "CUSTOM" || !profile.id) return builtin(ui);
  // The picture lies in the profile's folder: it is looked for, read and
  // decoded off the UI thread (a cached one shows at once), and the
  // built-in icon takes its place when there is none.
  const NodeId view = ui.image_view(std::nullopt);
  ui.set_fit_width(view, size);
  ui.set_fit_height(view, size);
  ui.set_preserve_ratio(view, true);
  const NodeId pane = ui.stack_pane({view});
  ui.set_pref_size(pane, size, size);
  ui.add_class(pane, "instance-icon-custom");
  res::file_into_or(ui, view, dori_core::instance::icon_path(app::app()->env().data_dir, *profile.id), size, size,
                    [pane, builtin](dori_ui::ui::Ui& u, NodeId shown) {
                      // The pane may have been destroyed while the file was looked for. A child
                      // count other than one means its content has changed, so no built-in icon is
                      // added.
                      if (!u.live(pane) || u.node(pane)->children.size() != 1) return;
                      u.set_visible(shown, false);
                      u.set_managed(shown, false);
                      u.remove_class(pane, "instance-icon-custom");
                      u.insert_child(pane, dori_ui::ui::Ui::kEnd, builtin(u));
                    });
  return pane;
}

std::pair<std::string, std::int32_t> target_host_port(const std::vector<dori_core::settings::SavedServer>& servers,
                                                      std::string_view address) {
  // A saved server with this key wins and supplies its own host and port; otherwise both are taken
  // from the address.
  for (const auto& s : servers) {
    if (app::server_key(s) == address) return {s.host, s.port};
  }
  return {data::host_of(address), data::port_of(address)};
}

NodeId target_icon(dori_ui::ui::Ui& ui, const std::optional<dori_core::instance::Instance>& profile,
                   const std::optional<std::string>& address, double size) {
  // An address wins over a profile; with neither, an empty region stands in.
  if (!address) return profile ? profile_icon(ui, *profile, size) : ui.region();
  const NodeId pane = ui.stack_pane({});
  ui.set_min_size(pane, size, size);
  ui.set_pref_size(pane, size, size);
  ui.add_class(pane, "instance-icon-custom");
  const NodeId view = ui.image_view(std::nullopt);
  ui.set_fit_width(view, size);
  ui.set_fit_height(view, size);
  ui.set_preserve_ratio(view, true);
  ui.insert_child(pane, dori_ui::ui::Ui::kEnd, view);
  const auto data = app::app()->play_data();
  const auto [host, port] = target_host_port(data->servers, *address);
  load_favicon(ui, view, host, port);
  return pane;
}

}  // namespace dori_launcher::widgets
