#pragma once
// A Minecraft version's picture tile. Until the version pictures come, the
// tile is drawn in code: a tinted card with the version text and, for the
// newest version, a "Newest" mark. Pictures that arrive are kept for the
// run in a UI-thread cache by version text and shown in the tile.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::version_art {

using dori_ui::node::NodeId;

// The tile's height for a width: width x 396 / 704, halves away from zero.
double tile_height(double width);

// A tile of `width` x tile_height(width) for the version; with `newest` it
// carries the "Newest" mark. A cached picture shows at once.
NodeId tile(dori_ui::ui::Ui& ui, std::string_view version, double width, bool newest);

// Version text -> decoded picture, for the whole run. UI thread only.
std::map<std::string, dori_ui::image::Image>& cache();

// What a picture decode hands back for a tile: no picture drops the key and
// leaves the tile plain; a picture replaces the cache entry and shows in
// the tile (when it still exists).
void delivered(dori_ui::ui::Ui& ui, const std::string& version, std::optional<dori_ui::image::Image> picture,
               NodeId tile);

}  // namespace dori_launcher::screens::version_art
