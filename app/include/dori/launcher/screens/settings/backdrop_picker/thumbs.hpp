#pragma once
// The scene tiles' small pictures: each scene painted by the backdrop's own
// painter at every 8th pixel of every 8th row, the missing ones in turn on
// one background task, cached on the UI thread for the rest of the run; and
// the Custom tile's picture, the player's own, read and shrunk on a worker.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::backdrop_picker {

inline constexpr std::uint32_t kThumbWidth = 160;
inline constexpr std::uint32_t kThumbHeight = 100;

// The thumbnails by scene id, of the UI thread. Only the eight scenes of
// the catalogue are put in: at most 8 x 64,000 bytes.
extern thread_local std::unordered_map<std::string, dori_ui::image::Image> THUMBS;

// Gives each image view its scene's thumbnail (scene id, view): the cached
// ones at once, the others once one background task has painted them all in
// turn, started after the frame that shows the views (at once and on the UI
// thread in the scripted smoke test).
void scene_thumbs(dori_ui::ui::Ui& ui, std::vector<std::pair<std::string, dori_ui::node::NodeId>> wanted);
// The 160 x 100 thumbnail pixels of the scene. Any thread.
std::vector<std::uint32_t> thumb_pixels(std::string_view id);
// The player's own background picture (backgrounds/home.*) as a thumbnail
// of kThumbWidth x kThumbHeight, its middle cut to fill it; none without
// one, or when it cannot be read or decoded within the wallpaper's bound.
// Worker threads.
std::optional<dori_ui::image::Image> custom_thumb(const std::filesystem::path& data_dir);
// Shows the player's own picture in the Custom tile (the backdrop shows
// it) once a worker read it:
// `content` (the tile's stack, holding its icon) gets it in the icon's
// place. Nothing changes without one.
void show_custom_thumb(dori_ui::ui::Ui& ui, dori_ui::node::NodeId content);
// Caches the thumbnail and shows it in the view when the view is still
// there. UI thread.
void store_thumb(const std::string& id, dori_ui::node::NodeId view, dori_ui::ui::Ui& ui,
                 const std::vector<std::uint32_t>& pixels);

}  // namespace dori_launcher::screens::backdrop_picker
