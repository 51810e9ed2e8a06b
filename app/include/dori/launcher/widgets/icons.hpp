#pragma once
// Profile icons: the profile's own picture or a built-in glyph on a tile in
// the theme's accent colour.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/canvas/color.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

using dori_ui::node::NodeId;

// The WCAG relative luminance of the colour taken as bytes.
double luminance(const dori_canvas::color::Color& colour);
// The shortest decimal text of the value ("8", "5.6").
std::string plain_number(double value);
// A tile of this luminance is light: above 0.65.
bool is_light(double luminance);
// A tile's background: "#FFFFFF;" for a light tile (luminance above 0.65),
// else the gradient "linear-gradient(to bottom right, rgba(..), rgba(..));".
std::string tile_background(const dori_canvas::color::Color& tile, const dori_canvas::color::Color& second);
// The glyph drawn for a name: one of the ten built-in ones, else "diamond".
std::string_view glyph_name(std::string_view name);

// The glyph on a rounded tile, size x size; black on a light tile.
NodeId builtin_icon(dori_ui::ui::Ui& ui, std::string_view glyph, const dori_canvas::color::Color& tile,
                    const dori_canvas::color::Color& second, double size);
// The profile's own picture (kind "CUSTOM" and the file exists) or its
// built-in glyph on the theme accent, shaded to 70% for the gradient's end.
NodeId profile_icon(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, double size);
// The Play target's icon: with a server address the server's favicon (the
// logo until it arrives), else the profile's icon, else an empty Region.
NodeId target_icon(dori_ui::ui::Ui& ui, const std::optional<dori_core::instance::Instance>& profile,
                   const std::optional<std::string>& address, double size);
// The host and port of an address: those of the first saved server whose
// address ("host", or "host:port" for a port other than 25565) is exactly
// it, else the address's own.
std::pair<std::string, std::int32_t> target_host_port(const std::vector<dori_core::settings::SavedServer>& servers,
                                                      std::string_view address);

// The colour of an ARGB theme value.
dori_canvas::color::Color argb_colour(std::int32_t argb);
// The current theme's accentStart as a colour of the toolkit. UI thread.
dori_ui::color::Color accent_color();
// The colour with red, green and blue times 0.7.
dori_canvas::color::Color shaded(const dori_canvas::color::Color& colour);

}  // namespace dori_launcher::widgets
