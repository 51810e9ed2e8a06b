#pragma once
// A catalogue project's pictures: fetching one into an ImageView, the
// Gallery tab's grid of tiles and the picture viewer a tile opens over the
// page. UI thread, but for the fetch.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/modrinth/records.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::project_detail {

using Gallery = std::shared_ptr<const std::vector<dori_core::modrinth::GalleryImage>>;

inline constexpr double kGalleryTileWidth = 280;

// The picture at the address from the shared picture store, decoded; none
// when it can't be fetched or decoded. Blocks: worker threads only.
std::optional<dori_ui::image::Image> fetch_picture(const std::string& address);

// A new empty ImageView (ratio kept) that shows the picture once fetched,
// at most 760 wide.
dori_ui::node::NodeId picture_node(dori_ui::ui::Ui& ui, const std::string& address);
// Fetches the picture into the ImageView; a failed fetch clears it.
void load_into(dori_ui::ui::Ui& ui, dori_ui::node::NodeId view, const std::string& address);

// The Gallery tab: a tile per picture, each opening the viewer over `root`.
dori_ui::node::NodeId gallery_column(dori_ui::ui::Ui& ui, const Gallery& gallery, dori_ui::node::NodeId root);

// One open viewer: its picture, caption and counter, and where it stands.
struct Viewer {
  Gallery gallery;
  std::shared_ptr<std::size_t> index;
  // Raised by every picture shown: a load that ends after a newer step is
  // dropped.
  std::shared_ptr<std::uint64_t> shown = std::make_shared<std::uint64_t>(0);
  dori_ui::node::NodeId image;
  dori_ui::node::NodeId caption;
  dori_ui::node::NodeId counter;
};

// Lays a viewer of the gallery, on picture `index`, over the page root.
void open_viewer(dori_ui::ui::Ui& ui, const Gallery& gallery, dori_ui::node::NodeId root, std::size_t index);
// Shows the viewer's current picture with its caption and "{i} / {n}".
void show_picture(dori_ui::ui::Ui& ui, const Viewer& viewer);
// One picture on (+1) or back (-1), round the ends.
void step_picture(dori_ui::ui::Ui& ui, const Viewer& viewer, int step);

// "{title}  -  {description}", or whichever of them is not blank.
std::string caption_text(const dori_core::modrinth::GalleryImage& picture);
// The index `step` on from `index` among `count`, round the ends.
std::size_t stepped(std::size_t index, int step, std::size_t count);

}  // namespace dori_launcher::screens::instance::project_detail
