// Which node lies under a point of a window.

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dori/ui/event/routing.hpp"
#include "dori/ui/paint/background.hpp"
#include "dori/ui/paint/shape.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::event {

namespace {

using dori_canvas::gfx::Point;
using node::NodeId;

bool inside_clip(const ui::Ui& ui, NodeId clip, Point p) {
  const node::Node* c = ui.node(clip);
  if (!c) return true;
  if (const std::optional<dori_canvas::gfx::Matrix> inverse = ui.local_transform(clip).inverse()) p = inverse->map(p);
  if (const auto* shape = c->kind.get<node::Shape>()) {
    // A shape without a path clips to its box.
    if (const std::optional<dori_canvas::gfx::Path> path = paint::shape_path(*shape)) return path->contains(p);
  }
  return p.x >= 0 && p.y >= 0 && p.x < c->width && p.y < c->height;
}

// Whether the point lies in the rounded rectangle, edges included.
bool rrect_holds(const dori_canvas::gfx::RRect& rr, Point p) {
  const dori_canvas::gfx::Rect& r = rr.rect();
  if (p.x < r.left || p.y < r.top || p.x > r.right || p.y > r.bottom) return false;
  // Corners: top-left, top-right, bottom-right, bottom-left.
  for (std::size_t i = 0; i < 4; ++i) {
    const Point radius = rr.radii()[i];
    if (!(radius.x > 0 && radius.y > 0)) continue;
    const double cx = i == 1 || i == 2 ? r.right - radius.x : r.left + radius.x;
    const double cy = i >= 2 ? r.bottom - radius.y : r.top + radius.y;
    const bool outer_x = i == 1 || i == 2 ? p.x > cx : p.x < cx;
    const bool outer_y = i >= 2 ? p.y > cy : p.y < cy;
    if (!outer_x || !outer_y) continue;
    const double dx = (p.x - cx) / radius.x;
    const double dy = (p.y - cy) / radius.y;
    return dx * dx + dy * dy <= 1;
  }
  return true;
}

// The layer's rounded rectangle holds the square from p to p + 0.01.
bool inside_fill(const style::BackgroundLayer& layer, const node::Node& n, Point p) {
  const dori_canvas::gfx::RRect rr = paint::fill_rrect(layer, n.width, n.height, n.computed->font_size);
  constexpr double kSide = 0.01;
  for (const Point corner : {p, Point{p.x + kSide, p.y}, Point{p.x, p.y + kSide}, Point{p.x + kSide, p.y + kSide}}) {
    if (!rrect_holds(rr, corner)) return false;
  }
  return true;
}

// Only the painted parts of a box: its background fills and border bands.
bool hits_painted_box(const node::Node& n, Point p) {
  if (!n.computed) return false;
  for (const style::BackgroundLayer& layer : n.computed->backgrounds) {
    if (!paint::transparent(layer.paint) && inside_fill(layer, n, p)) return true;
  }
  if (p.x < 0 || p.y < 0 || p.x >= n.width || p.y >= n.height) return false;
  for (const style::BorderLayer& border : n.computed->borders) {
    const css::Insets& w = border.widths;
    if (p.x < w.left || p.y < w.top || p.x >= n.width - w.right || p.y >= n.height - w.bottom) return true;
  }
  return false;
}

bool hits_itself(const ui::Ui& ui, NodeId id, const node::Node& n, Point p) {
  switch (n.kind.tag()) {
    case node::KindTag::Group:
      return false;
    case node::KindTag::Text:
    case node::KindTag::ImageView:
    case node::KindTag::Canvas: {
      const ui::Bounds b = ui.bounds_in_local(id);
      return p.x >= b.x && p.x <= b.x + b.width && p.y >= b.y && p.y <= b.y + b.height;
    }
    case node::KindTag::Shape: {
      const std::optional<dori_canvas::gfx::Path> path = paint::shape_path(*n.kind.get<node::Shape>());
      if (!path || !n.computed) return false;
      // Any paint takes the pointer, a fully transparent colour too.
      if (n.computed->fill && path->contains(p)) return true;
      return n.computed->stroke && path->stroke_contains(p, n.computed->stroke_width);
    }
    default:
      if (n.pick_on_bounds != 0) return p.x >= 0 && p.y >= 0 && p.x <= n.width && p.y <= n.height;
      return hits_painted_box(n, p);
  }
}

// The window button shows: its chain visible and taking the pointer up to
// the window's root.
bool shown_button(const ui::Ui& ui, const ui::Window& w, NodeId button) {
  std::optional<NodeId> at = button;
  while (at && ui.live(*at) && ui.node(*at)->visible && !ui.node(*at)->mouse_transparent && *at != w.root) {
    at = ui.node(*at)->parent;
  }
  return at == w.root && button != w.root;
}

// A window button under the point, where it shows.
std::optional<NodeId> title_button_at(const ui::Ui& ui, std::size_t window, double x, double y) {
  const ui::Window& w = ui.windows()[window];
  for (auto it = w.title_buttons.rbegin(); it != w.title_buttons.rend(); ++it) {
    if (!shown_button(ui, w, *it)) continue;
    const Point p = ui.scene_to_local(*ui.node(*it)->parent, x, y);
    if (std::optional<NodeId> hit = hit_test_node(ui, *it, p.x, p.y)) return hit;
  }
  return std::nullopt;
}

// What the last walk under a pointer at rest found in a node's subtree,
// at a point in the node's own coordinates, while the subtree's paint
// version stays: whatever moves, shows, hides, restyles or changes a node
// below raises it.
struct RestingHit {
  std::uint64_t version = 0;
  Point at;
  std::optional<NodeId> hit;
};
// Kept on the window's root, so a window gone takes them with it; cleared
// once they grow past this many (nodes gone leave theirs behind).
struct RestingHits {
  static constexpr std::size_t kMost = 16'384;
  std::unordered_map<NodeId, RestingHit> by_node;
  // The last answer and what it was asked with: while nothing changed that
  // could move a hit (Ui::hit_changes), the same point finds it again.
  struct Answer {
    std::uint64_t changes = 0;
    double x = 0, y = 0, width = 0, height = 0, scale = 0;
    NodeId root;
    std::vector<NodeId> layers;
    std::optional<NodeId> hit;
    bool operator==(const Answer&) const = default;
  };
  std::optional<Answer> last;
};

thread_local std::uint64_t nodes_walked = 0;

// A kept hit still takes the pointer: it and its chain up to `top` (none:
// to the top of its parent links) live, shown and not made transparent to
// the pointer since.
bool still_takes(const ui::Ui& ui, std::optional<NodeId> hit, std::optional<NodeId> top) {
  for (std::optional<NodeId> at = hit; at; at = ui.node(*at)->parent) {
    const node::Node* n = ui.node(*at);
    if (!n || !n->visible || n->mouse_transparent) return false;
    if (*at == top || (!top && !n->parent)) return true;
  }
  return !hit;
}

std::optional<NodeId> walk(const ui::Ui& ui, NodeId id, double x, double y, RestingHits* kept);

// The subtree's front-most node at a point in its own coordinates.
std::optional<NodeId> walk_inside(const ui::Ui& ui, NodeId id, const node::Node& n, Point p, RestingHits* kept) {
  if (n.clip && !inside_clip(ui, *n.clip, p)) return std::nullopt;
  // The children in paint order: their own order unless one has a view
  // order (then a sorted copy; a test walks many nodes, few of them sorted).
  const std::vector<NodeId>& own = n.children;
  const bool ordered = std::any_of(own.begin(), own.end(), [&](NodeId c) {
    const node::Node* child = ui.node(c);
    return child && child->view_order != 0;
  });
  std::vector<NodeId> sorted;
  if (ordered) {
    sorted = own;
    ui::sort_by_paint_order(ui, sorted);
  }
  const std::vector<NodeId>& children = ordered ? sorted : own;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (std::optional<NodeId> hit = walk(ui, *it, p.x, p.y, kept)) return hit;
  }
  if (hits_itself(ui, id, n, p)) return id;
  return std::nullopt;
}

// hit_test_node's walk; with kept hits, a subtree unchanged since the last
// walk at the same point answers as it did then, without being walked.
std::optional<NodeId> walk(const ui::Ui& ui, NodeId id, double x, double y, RestingHits* kept) {
  ++nodes_walked;
  const node::Node* n = ui.node(id);
  if (!n || !n->visible || n->mouse_transparent) return std::nullopt;
  const std::optional<dori_canvas::gfx::Matrix> inverse = ui.local_transform(id).inverse();
  if (!inverse) return std::nullopt;
  const Point p = inverse->map({x, y});
  if (!kept) return walk_inside(ui, id, *n, p, nullptr);
  if (const auto was = kept->by_node.find(id); was != kept->by_node.end()) {
    const RestingHit& h = was->second;
    if (h.version == n->subtree_paint_version && h.at.x == p.x && h.at.y == p.y && still_takes(ui, h.hit, id)) {
      return h.hit;
    }
  }
  const std::optional<NodeId> hit = walk_inside(ui, id, *n, p, kept);
  kept->by_node[id] = RestingHit{n->subtree_paint_version, p, hit};
  return hit;
}

// The front-most node of the layers, then of the root.
std::optional<NodeId> front_hit(const ui::Ui& ui, std::size_t window, double x, double y,
                                RestingHits* kept = nullptr) {
  std::optional<NodeId> hit;
  const std::vector<NodeId>& layers = ui.windows()[window].layers;
  for (auto it = layers.rbegin(); it != layers.rend() && !hit; ++it) hit = walk(ui, *it, x, y, kept);
  return hit ? hit : walk(ui, ui.windows()[window].root, x, y, kept);
}

bool modal_scrim(const ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  return n && n->visible && ui.has_class(id, "modal-scrim");
}

}  // namespace

std::optional<NodeId> hit_test_node(const ui::Ui& ui, NodeId id, double x, double y) {
  return walk(ui, id, x, y, nullptr);
}

namespace {

thread_local std::uint64_t hit_tests = 0;

// The modal scrim's hit gives way to a window button it covers.
std::optional<NodeId> over_scrim(const ui::Ui& ui, std::size_t window, double x, double y,
                                 std::optional<NodeId> hit) {
  // A modal scrim holds the page beneath, not the window's own buttons.
  if (hit && ui.has_class(*hit, "modal-scrim")) {
    if (std::optional<NodeId> button = title_button_at(ui, window, x, y)) return button;
  }
  return hit;
}

}  // namespace

std::uint64_t hit_tests_run() { return hit_tests; }
std::uint64_t hit_test_nodes_walked() { return nodes_walked; }

std::optional<NodeId> hit_test(const ui::Ui& ui, std::size_t window, double x, double y) {
  ++hit_tests;
  if (window >= ui.windows().size()) return std::nullopt;
  return over_scrim(ui, window, x, y, front_hit(ui, window, x, y));
}

std::optional<NodeId> hit_test_at_rest(ui::Ui& ui, std::size_t window, double x, double y) {
  ++hit_tests;
  if (window >= ui.windows().size()) return std::nullopt;
  const NodeId root = ui.windows()[window].root;
  std::shared_ptr<RestingHits> kept = ui.data_of<RestingHits>(root);
  if (!kept) {
    kept = std::make_shared<RestingHits>();
    ui.set_data(root, kept);
  }
  if (kept->by_node.size() > RestingHits::kMost) kept->by_node.clear();
  const ui::Window& w = ui.windows()[window];
  RestingHits::Answer asked{ui.hit_changes(), x, y, w.width, w.height, w.scale, root, w.layers, std::nullopt};
  if (kept->last) {
    asked.hit = kept->last->hit;
    if (asked == *kept->last && still_takes(ui, asked.hit, std::nullopt)) return asked.hit;
  }
  asked.hit = over_scrim(ui, window, x, y, front_hit(ui, window, x, y, kept.get()));
  kept->last = std::move(asked);
  return kept->last->hit;
}

std::vector<NodeId> title_buttons_over_scrims(const ui::Ui& ui, std::size_t window) {
  std::vector<NodeId> out;
  if (window >= ui.windows().size()) return out;
  const ui::Window& w = ui.windows()[window];
  // Modal scrims are layers or children of the root: without one, nothing
  // is asked of the tree.
  const std::vector<NodeId> tops = ui.children(w.root);
  const auto scrim = [&](NodeId id) { return modal_scrim(ui, id); };
  if (std::none_of(w.layers.begin(), w.layers.end(), scrim) && std::none_of(tops.begin(), tops.end(), scrim)) {
    return out;
  }
  for (const NodeId button : w.title_buttons) {
    if (!shown_button(ui, w, button)) continue;
    const ui::Bounds b = ui.bounds_in_window(button);
    const std::optional<NodeId> under = front_hit(ui, window, b.x + b.width / 2, b.y + b.height / 2);
    if (under && ui.has_class(*under, "modal-scrim")) out.push_back(button);
  }
  return out;
}

}  // namespace dori_ui::event
