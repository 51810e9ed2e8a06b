/*
 * Builds fixed-size version tiles and fills them with pictures that may arrive later. tile() puts
 * a cached picture in at once; delivered() stores a new one in the same per-thread cache and then
 * shows it in the tile that waited for it. Both go through show_picture(), which swaps the picture
 * layer and leaves the caption alone.
 */
#include "dori/launcher/screens/version_art.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::version_art {

using dori_ui::ui::Ui;

namespace {

constexpr double kArtWidth = 704;
constexpr double kArtHeight = 396;
// Marks the tile's picture layer, so a later picture replaces it.
constexpr const char* kPictureClass = "version-art-picture";

void show_picture(Ui& ui, NodeId tile, const dori_ui::image::Image& picture) {
  // A picture can arrive after its tile was destroyed; it then stays in the cache for the next
  // tile.
  if (!ui.live(tile)) return;
  for (const NodeId child : ui.children(tile)) {
    if (ui.has_class(child, kPictureClass)) ui.destroy(child);
  }
  const NodeId view = ui.image_view(picture);
  ui.add_class(view, kPictureClass);
  const dori_ui::node::Node* n = ui.node(tile);
  ui.set_fit_width(view, n->pref_width);
  ui.set_fit_height(view, n->pref_height);
  // Index 0 puts the picture below the caption, since a stack pane draws later children on top.
  ui.insert_child(tile, 0, view);
}

}  // namespace

// Keeps the art's proportions in whole units: a width of 200 gives 200 * 396 / 704 = 112.5, which
// rounds to 113.
double tile_height(double width) { return std::round(width * kArtHeight / kArtWidth); }

std::map<std::string, dori_ui::image::Image>& cache() {
  thread_local std::map<std::string, dori_ui::image::Image> pictures;
  return pictures;
}

NodeId tile(Ui& ui, std::string_view version, double width, bool newest) {
  const double height = tile_height(width);
  const NodeId text = ui.label(dori_ui::node::kLabel, "Label", {"label", "version-art-text"}, version);
  const NodeId caption = ui.vbox({text}, 2);
  ui.set_alignment(caption, dori_ui::css::Pos::BottomLeft);
  ui.set_padding(caption, {8, 10, 8, 10});
  if (newest) {
    const NodeId mark = ui.label(dori_ui::node::kLabel, "Label", {"label", "version-art-newest"}, "Newest");
    ui.set_max_width(mark, -std::numeric_limits<double>::infinity());
    ui.insert_child(caption, 0, mark);
  }
  const NodeId node = ui.stack_pane({caption});
  ui.add_class(node, "version-art-tile");
  // Equal minimum, preferred and maximum sizes pin the tile; show_picture() reads the preferred
  // pair back to fit the picture.
  for (const auto set : {&Ui::set_min_width, &Ui::set_pref_width, &Ui::set_max_width}) (ui.*set)(node, width);
  for (const auto set : {&Ui::set_min_height, &Ui::set_pref_height, &Ui::set_max_height}) (ui.*set)(node, height);
  if (const auto found = cache().find(std::string(version)); found != cache().end()) {
    show_picture(ui, node, found->second);
  }
  return node;
}

void delivered(Ui& ui, const std::string& version, std::optional<dori_ui::image::Image> picture, NodeId tile) {
  // No picture means the cached one is dropped, so later tiles start without it; this tile keeps
  // what it shows.
  if (!picture) {
    cache().erase(version);
    return;
  }
  cache().insert_or_assign(version, *picture);
  show_picture(ui, tile, *picture);
}

}  // namespace dori_launcher::screens::version_art
