#pragma once
// The square icon beside a catalogue entry: the launcher's logo at once,
// the project's icon once a background task has fetched and decoded it.

#include <optional>
#include <string>

#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::packs {

// A StackPane "instance-icon-custom" of size x size whose only child is the
// ImageView (fitted to the size, ratio kept). Without a URL, or a blank one,
// the logo stays and no task starts; a failed fetch or decode keeps it too.
// What the catalogue's pictures may be: an icon (shown at most 96 px wide,
// an animated one at most 64 frames), and a gallery picture or preview
// (a 4K screenshot).
inline constexpr dori_ui::image::Bound kIconBound{1024, 1024, 64};
inline constexpr dori_ui::image::Bound kGalleryBound{4096, 4096, 64};

// A web picture from the launcher's shared store of catalogue pictures
// (fetched on a miss), decoded within the bound; none for a blank address,
// a failed fetch, undecodable bytes or a picture past the bound. Blocks:
// worker threads only.
std::optional<dori_ui::image::Image> fetch_icon(const std::string& address, const dori_ui::image::Bound& bound);

dori_ui::node::NodeId icon_view(dori_ui::ui::Ui& ui, double size, const std::optional<std::string>& icon_url);

}  // namespace dori_launcher::screens::instance::packs
