#include "dori/ui/ui_motion/entrance.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/motion.hpp"

namespace dori_ui::ui_motion {

namespace {

using node::KindTag;
using node::NodeId;

constexpr std::array<std::string_view, 36> kStaggerClasses = {
    "card",          "tile",           "card-2",          "stagger",          "glass-on",
    "store-cat",     "mod-table",      "news-card",       "home-card",        "aside-card",
    "badge-card",    "page-title",     "server-card",     "locker-cell",      "search-card",
    "locker-slot",   "dashed-tile",    "glass-panel",     "panel-title",      "friend-group",
    "partner-card",  "update-point",   "profile-card",    "locker-kinds",     "profile-rail",
    "settings-card", "skeleton-card",  "rewards-strip",   "profile-banner",   "home-play-card",
    "locker-catalog", "home-greet-name", "home-greet-over", "locker-cell-worn", "locker-slot-active",
    "profile-section-panel",
};
constexpr std::string_view k3d = "dori.3d";
constexpr std::size_t kMaxUnits = 60;
constexpr std::size_t kMaxAnimated = 80;

// Where an entrance starts and how long its parts take.
struct Entrance {
  double offset = 0;  // translate y at the start
  std::optional<double> scale;
  double fade_ms = 0;
  double slide_ms = 0;
  double child_delay_ms = 0;
};

// The slide's eased fraction held at whole units of its travel: a sliding
// node stands on whole pixels (at whole scales), where what it draws is
// copied rather than resampled between pixels, and a frame that would move
// it less than a unit moves nothing.
anim::Interpolator on_whole_units(double travel) {
  if (!(std::fabs(travel) >= 1)) return entrance_spline();
  return anim::Interpolator::custom_of([spline = entrance_spline(), travel](double t) {
    return 1 - std::round(travel * (1 - spline.ease(t))) / travel;
  });
}

// The eased fraction, at rest once less than half a unit of the travel is
// left: the last sliver draws nothing a player sees. Between, it moves every
// frame (its picture followed, resampled; a value held for a paint would be
// drawn afresh).
anim::Interpolator settled_under_half_a_unit(double travel) {
  if (!(std::fabs(travel) >= 1)) return entrance_spline();
  return anim::Interpolator::custom_of([spline = entrance_spline(), travel](double t) {
    const double eased = spline.ease(t);
    return std::fabs(travel) * (1 - eased) < 0.5 ? 1.0 : eased;
  });
}

// How far the growth from `scale` moves the node's farthest edge: it
// grows about its centre, so half its longer side's change (a panel's last
// 0.05 % drew nothing new, yet painted it whole each frame); none for a
// node not laid out yet.
double edge_travel(const ui::Ui& ui, NodeId n, double scale) {
  const node::Node* rec = ui.node(n);
  return rec ? (1 - scale) * std::max(rec->width, rec->height) / 2 : 0;
}

// Puts the node where the entrance starts (each value only when it is not
// there yet) and builds the composite; its index and its children.
std::pair<std::size_t, std::vector<std::size_t>> build(ui::Ui& ui, NodeId n, const Entrance& e) {
  if (ui.live(n)) {
    ui.set_opacity(n, 0);
    ui.set_translate_y(n, e.offset);
    if (e.scale) {
      ui.set_transform_field(n, &node::Node::scale_x, *e.scale);
      ui.set_transform_field(n, &node::Node::scale_y, *e.scale);
    }
  }
  std::vector<std::size_t> parts{ui.fade(n, std::nullopt, 1.0, e.fade_ms),
                                 ui.translate_to(n, {}, {std::nullopt, 0.0}, e.slide_ms)};
  ui.animation(parts[1])->set_interpolator(on_whole_units(e.offset));
  if (e.scale) {
    parts.push_back(ui.scale_to(n, {}, {1.0, 1.0}, e.slide_ms));
    ui.animation(parts.back())->set_interpolator(settled_under_half_a_unit(edge_travel(ui, n, *e.scale)));
  }
  for (std::size_t part : parts) ui.animation(part)->set_delay(e.child_delay_ms);
  return {ui.animate_together(parts), parts};
}

void play_after_first_frame(ui::Ui& ui, std::pair<std::size_t, std::vector<std::size_t>> built) {
  anim::after_first_frame(ui, [built = std::move(built)](ui::Ui& u) {
    play_and_clean_up(u, built.first, built.second);
  });
}

bool has_any_class(const ui::Ui& ui, NodeId n, std::span<const std::string_view> classes) {
  return std::any_of(classes.begin(), classes.end(), [&](std::string_view c) { return ui.has_class(n, c); });
}

bool holds_3d(const ui::Ui& ui, NodeId n, int depth = 12) {
  const node::Node* rec = ui.node(n);
  if (!rec) return false;
  if (ui.has_class(n, k3d)) return true;
  if (depth == 0) return false;
  return std::any_of(rec->children.begin(), rec->children.end(), [&](NodeId c) { return holds_3d(ui, c, depth - 1); });
}

// Containers, TextFlow and Custom nodes: expanded into rows, and lowered
// further than the rest.
bool container_like(const node::Node& n) {
  const KindTag t = n.kind.tag();
  return t <= KindTag::BorderPane || t == KindTag::TextFlow || t == KindTag::Custom;
}

double opacity_of(const node::Node& n) { return n.computed && n.computed->opacity ? *n.computed->opacity : n.opacity; }

void collect_units(const ui::Ui& ui, NodeId n, std::vector<NodeId>& units) {
  const node::Node* rec = ui.node(n);
  if (!rec || units.size() >= kMaxUnits || ui.has_class(n, k3d)) return;
  if (has_any_class(ui, n, kStaggerClasses) && !holds_3d(ui, n) && rec->visible && opacity_of(*rec) > 0.99) {
    units.push_back(n);
    return;
  }
  for (NodeId c : rec->children) collect_units(ui, c, units);
}

std::vector<NodeId> shown_children(const ui::Ui& ui, NodeId n) {
  std::vector<NodeId> out;
  for (NodeId c : ui.managed_children(n)) {
    if (ui.node(c)->visible) out.push_back(c);
  }
  return out;
}

// Below a unit's own children: a node of more than two shown children
// gives all of them, others are searched further (to depth 4).
void add_rows_below(const ui::Ui& ui, NodeId n, int depth, std::vector<NodeId>& rows) {
  if (depth > 4) return;
  const std::vector<NodeId> kids = shown_children(ui, n);
  if (kids.size() > 2) {
    rows.insert(rows.end(), kids.begin(), kids.end());
    return;
  }
  for (NodeId k : kids) {
    if (container_like(*ui.node(k))) add_rows_below(ui, k, depth + 1, rows);
  }
}

void add_rows(const ui::Ui& ui, NodeId unit, std::vector<NodeId>& rows) {
  const bool glass = ui.has_class(unit, "glass-on");
  for (NodeId c : shown_children(ui, unit)) {
    if (glass && ui.node(c)->kind.tag() == KindTag::ImageView) continue;
    rows.push_back(c);
    add_rows_below(ui, c, 2, rows);
  }
}

void run_stagger(ui::Ui& ui, NodeId root) {
  const std::optional<std::size_t> window = ui.window_of(root);
  const double bound = window ? ui.windows()[*window].height : 0;
  std::vector<NodeId> units;
  collect_units(ui, root, units);
  const std::vector<NodeId> collected = units;
  for (NodeId unit : collected) {
    if (container_like(*ui.node(unit))) add_rows(ui, unit, units);
  }
  struct Keyed {
    double key;
    NodeId node;
  };
  std::vector<Keyed> order;
  std::vector<NodeId> seen;
  for (NodeId n : units) {
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
    seen.push_back(n);
    const node::Node* rec = ui.node(n);
    if (!rec || !rec->visible || holds_3d(ui, n)) continue;
    const ui::Bounds b = ui.bounds_in_scene(n);
    if (b.y > bound || !(b.height > 0)) continue;
    order.push_back({b.y * 4 + b.x / 400, n});
  }
  std::stable_sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (std::size_t i = 0; i < order.size() && i < kMaxAnimated; ++i) {
    const NodeId n = order[i].node;
    const node::Node* rec = ui.node(n);
    const double offset = rec && container_like(*rec) ? 16.0 : 10.0;
    const auto [composite, parts] = build(ui, n, {offset, 0.985, 260, 380, 0});
    ui.animation(composite)->set_delay(std::min(static_cast<double>(i) * 22 + 30, 900.0));
    play_and_clean_up(ui, composite, parts);
  }
}

}  // namespace

anim::Interpolator entrance_spline() { return anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0); }

void enter(ui::Ui& ui, NodeId node) { play_after_first_frame(ui, build(ui, node, {10.0, std::nullopt, 200, 260, 0})); }

void enter_after(ui::Ui& ui, NodeId node, double delay_ms) {
  const auto [composite, parts] = build(ui, node, {8.0, std::nullopt, 180, 240, std::max(delay_ms, 0.0)});
  play_and_clean_up(ui, composite, parts);
}

void enter_from(ui::Ui& ui, NodeId node, std::int32_t step) {
  if (step == 0) {
    enter(ui, node);
    return;
  }
  play_after_first_frame(ui, build(ui, node, {step * 22.0, 0.992, 200, 300, 0}));
}

void stagger(ui::Ui& ui, NodeId root) {
  anim::after_first_frame(ui, [root](ui::Ui& u) { run_stagger(u, root); });
}

}  // namespace dori_ui::ui_motion
