#include "dori/ui/glass/glass.hpp"

#include <any>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::glass {

namespace {

using node::KindTag;
using node::NodeId;

constexpr int kDeepest = 40;
constexpr double kDefaultRadius = 18.0;
constexpr double kFrostOrder = -1000;  // painted before every sibling
constexpr double kEdgeOrder = 1000;    // and after every sibling

constexpr std::array<std::string_view, 15> kGlassClasses{
    "card",         "tile",         "glass",        "card-2",        "store-cat",
    "news-card",    "mod-table",    "aside-card",   "server-card",   "search-card",
    "locker-slot",  "friend-group", "partner-card", "popover-card",  "settings-card"};
constexpr std::string_view kActiveSlot = "locker-slot-active";

bool container(KindTag tag) {
  switch (tag) {
    case KindTag::Pane:
    case KindTag::HBox:
    case KindTag::VBox:
    case KindTag::StackPane:
    case KindTag::FlowPane:
    case KindTag::GridPane:
    case KindTag::BorderPane:
    case KindTag::TextFlow:
    case KindTag::Custom:
      return true;
    default:
      return false;
  }
}

bool has_glass_class(const node::Node& n) {
  for (const std::string& c : n.classes) {
    if (c == kActiveSlot) return true;
    for (const std::string_view g : kGlassClasses) {
      if (c == g) return true;
    }
  }
  return false;
}

// A corner radius in pixels; none when not above 0.
std::optional<double> pixels(const value::Dimension& d, double font_size, double width) {
  double px = d.number;
  if (d.unit == value::Unit::Em) px = d.number * font_size;
  if (d.unit == value::Unit::Percent) px = d.number / 100 * width;
  if (px > 0) return px;
  return std::nullopt;
}

void make_inner_layer(ui::Ui& ui, NodeId layer, double order) {
  ui.set_managed(layer, false);
  if (node::Node* n = ui.node(layer)) {
    n->mouse_transparent = true;
    n->internal = true;
  }
  ui.set_view_order(layer, order);
}

}  // namespace

std::shared_ptr<GlassRecord> record_of(const ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n || !n->properties) return nullptr;
  const auto found = n->properties->find(kGlassKey);
  if (found == n->properties->end()) return nullptr;
  const auto* record = std::any_cast<std::shared_ptr<GlassRecord>>(&found->second);
  return record ? *record : nullptr;
}

std::string edge_style(double radius) {
  std::string text;
  if (std::isfinite(radius) && radius == std::floor(radius) && std::abs(radius) < 1e15) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", radius);
    text = buffer;
  } else {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, radius);
    text.assign(buffer, end.ptr);
  }
  return "-fx-border-radius: " + text + "; -fx-background-radius: " + text + ";";
}

double corner_radius(const ui::Ui& ui, NodeId id, double fallback) {
  const node::Node* n = ui.node(id);
  if (!n || !n->computed) return fallback;
  const style::Style& s = *n->computed;
  if (!s.backgrounds.empty()) {
    if (const auto px = pixels(s.backgrounds.front().radii.corners[0], s.font_size, n->width)) return *px;
  }
  if (!s.borders.empty()) {
    if (const auto px = pixels(s.borders.front().radii.corners[0], s.font_size, n->width)) return *px;
  }
  return fallback;
}

namespace {

// Panels are made only once a backdrop has published its glass root to the
// Ui. A window without one (the launcher's shell still shows its plain
// stand-in backdrop) keeps its nodes as they are: no layers, no "glass-on",
// so its pages look exactly as before.
bool frosting(const ui::Ui& ui) { return ui.glass().root.has_value(); }

}  // namespace

namespace {

// The panel's layers and record; with `style_now` the panel is styled at
// once for its radius (refresh_panel), else its caller styles it.
void make_panel(ui::Ui& ui, NodeId id, double radius, bool style_now) {
  if (!frosting(ui) || !ui.live(id) || ui.has_property(id, kGlassKey)) return;
  const NodeId frost = ui.create(node::Kind(node::GlassData{radius, dori::clock::steady_now()}), "ImageView",
                                 {"glass-frost"});
  const NodeId edge = ui.create(node::Kind(), "Region", {"glass-edge"});
  make_inner_layer(ui, frost, kFrostOrder);
  make_inner_layer(ui, edge, kEdgeOrder);
  ui.set_style(edge, edge_style(radius));
  auto record = std::make_shared<GlassRecord>(GlassRecord{std::make_shared<double>(radius), frost, edge, radius});
  ui.set_property(id, kGlassKey, record);
  if (!ui.has_class(id, "glass-on")) ui.add_class(id, "glass-on");
  // Both layers go after the panel's own children: positions that callers
  // count among `Ui::children` stay right. Their view orders paint the frost
  // behind everything and the edge in front.
  ui.insert_child(id, ui::Ui::kEnd, frost);
  ui.insert_child(id, ui::Ui::kEnd, edge);
  ui.on(id, event::kLayoutBoundsChanged, [](ui::Ui& u, NodeId panel) { refresh_panel(u, panel); });
  if (style_now) refresh_panel(ui, id);
}

}  // namespace

void glass_panel(ui::Ui& ui, NodeId id, double radius) { make_panel(ui, id, radius, true); }

void refresh_panel(ui::Ui& ui, NodeId id) {
  const std::shared_ptr<GlassRecord> record = record_of(ui, id);
  if (!record) return;
  const ui::Bounds b = ui.bounds_in_local(id);
  for (const NodeId layer : {record->edge, record->frost}) {
    ui.resize(layer, b.width, b.height);
    ui.relocate(layer, b.x, b.y);
  }
  // A panel made as it is built, before it joins a window, is styled with
  // the window's next restyle: styling it here, out of its place, would be
  // work done twice. It keeps the radius it was made with until then.
  const node::Node* n = ui.node(id);
  const bool placed = n && n->parent;
  if (placed) ui.apply_own_css(id);
  const double radius = placed ? corner_radius(ui, id, record->made_with) : record->made_with;
  if (radius != *record->radius) {
    *record->radius = radius;
    ui.set_style(record->edge, edge_style(radius));
  }
  if (node::Node* frost = ui.node(record->frost)) {
    if (node::GlassData* data = frost->kind.get<node::GlassData>(); data && data->value != radius) {
      data->value = radius;
      ui.request_paint(record->frost);
    }
  }
}

namespace {

using Walked = std::vector<GlassWalk::Walked>;

// Whether an earlier walk reached the node at the version it has now.
bool walked_as_is(const Walked* walked, NodeId id, const node::Node& n) {
  return walked && id.index < walked->size() && (*walked)[id.index].generation == id.generation &&
         (*walked)[id.index].version == n.subtree_paint_version;
}

void note_walked(Walked& walked, NodeId id, const node::Node& n) {
  if (id.index >= walked.size()) walked.resize(id.index + 1);
  walked[id.index] = {id.generation, n.subtree_paint_version};
}

// The walk below `id`, noting in `made` the panels it makes, unstyled. With
// `walked` (the subtree paint version of each node an earlier walk reached)
// it passes by a subtree whose version stands, and notes each version after
// the walk below the node (the panels made there raise it too).
void walk_glass(ui::Ui& ui, NodeId id, int depth, Walked* walked, std::vector<NodeId>& made) {
  if (depth > kDeepest) return;
  const node::Node* n = ui.node(id);
  if (!n) return;
  if (walked_as_is(walked, id, *n)) return;
  // The children are read in place, one at a time: a panel made here or
  // below creates nodes (the node store may move) and appends its two
  // layers, which are no panels and are left out of the walk.
  const std::size_t count = n->children.size();
  if (container(n->kind.tag()) && has_glass_class(*n) && !ui.has_property(id, kGlassKey)) {
    ui.apply_own_css(id);
    make_panel(ui, id, corner_radius(ui, id, kDefaultRadius), false);
    made.push_back(id);
  }
  for (std::size_t i = 0; i < count; ++i) {
    n = ui.node(id);
    if (!n || i >= n->children.size()) return;
    walk_glass(ui, n->children[i], depth + 1, walked, made);
  }
  if (walked && (n = ui.node(id))) note_walked(*walked, id, *n);
}

// The walk, then the panels it made take up their radius. In a window the
// new layers and the panels' new class are styled first in one restyle of
// the walked tree, which shares one style among the layers of like panels (a
// list of a thousand cards costs a few styles, not three thousand).
void walk_and_style(ui::Ui& ui, NodeId root, int depth, Walked* walked) {
  if (!frosting(ui)) return;
  std::vector<NodeId> made;
  walk_glass(ui, root, depth, walked, made);
  if (made.empty()) return;
  if (ui.window_of(root)) ui.apply_css(root);
  for (const NodeId panel : made) refresh_panel(ui, panel);
}

}  // namespace

void refresh_glass(ui::Ui& ui, NodeId id, int depth) { walk_and_style(ui, id, depth, nullptr); }

void GlassWalk::refresh(ui::Ui& ui, NodeId root) { walk_and_style(ui, root, 0, &walked_); }

}  // namespace dori_ui::glass
