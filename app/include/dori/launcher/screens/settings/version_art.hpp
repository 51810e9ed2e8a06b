#pragma once
// A Minecraft version's picture tile: the version's own wide picture (drawn
// into the program at build time) with its name in large white letters at
// the lower left and, for the newest version, a "Newest" pill. Pictures are
// decoded once per version, off the UI thread, and kept in a UI-thread
// cache for the whole run; until one arrives the tile shows a plain
// rounded placeholder.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::version_art {

using dori_ui::node::NodeId;

// The size every version picture has.
inline constexpr double kPictureWidth = 1408;
inline constexpr double kPictureHeight = 792;

// The tile's height for a width: width x 396 / 704, halves away from zero.
double tile_height(double width);

// The embedded picture file of the version (exact text: "1.8.9", "1.9.4",
// "1.21.1", "1.21.4", "1.21.10", "1.21.11", "26.1", "26.2", "26.3"); none
// for any other version.
std::optional<std::span<const std::uint8_t>> picture_bytes(std::string_view version);

// A stack pane of `width` x tile_height(width) for the version: the
// placeholder, the picture (faded in once it is there), the shade and the
// label row; with `newest` the row carries the "Newest" pill. A cached
// picture shows at once; else the picture is loaded.
NodeId tile(dori_ui::ui::Ui& ui, std::string_view version, double width, bool newest);

// Decodes the version's picture for the tile as a job of the picture
// thread whose result is delivered; with motion reduced it shows without
// its fade.
void load(dori_ui::ui::Ui& ui, const std::string& version, NodeId tile);

// Version text -> decoded picture, for the whole run; entries are only
// added, and only for the nine versions above, so it holds at most nine
// pictures of kPictureWidth x kPictureHeight. UI thread only.
std::map<std::string, dori_ui::image::Image>& cache();

// What a picture decode hands back for a tile: a picture enters the cache
// (replacing an earlier one) and shows in the tile when it still exists;
// no picture changes nothing.
void delivered(dori_ui::ui::Ui& ui, const std::string& version, std::optional<dori_ui::image::Image> picture,
               NodeId tile);

}  // namespace dori_launcher::screens::version_art
