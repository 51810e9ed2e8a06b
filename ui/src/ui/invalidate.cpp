// Marking nodes for restyle, layout and repaint, and the windows that show
// them.

#include <algorithm>

#include "dori/ui/css/cascade.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui/names.hpp"
#include "ui/trace_key.hpp"

namespace dori_ui::ui {


std::optional<NodeId> Ui::top_of(NodeId id) const {
  const node::Node* n = node(id);
  if (!n) return std::nullopt;
  while (true) {
    const std::optional<NodeId> up = n->parent ? n->parent : n->owner;
    if (!up) return id;
    const node::Node* next = node(*up);
    if (!next) return std::nullopt;  // a broken link
    id = *up;
    n = next;
  }
}

std::optional<std::size_t> Ui::window_with_top(NodeId top) const {
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    const Window& w = windows_[i];
    if (!w.open) continue;
    if (w.root == top || std::find(w.layers.begin(), w.layers.end(), top) != w.layers.end()) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> Ui::window_of(NodeId id) const {
  const std::optional<NodeId> top = top_of(id);
  return top ? window_with_top(*top) : std::nullopt;
}

double Ui::window_scale(NodeId id) const {
  // With every open window at scale 1 the answer is 1 wherever the node is.
  if (std::all_of(windows_.begin(), windows_.end(), [](const Window& w) { return !w.open || w.scale == 1.0; })) {
    return 1.0;
  }
  const std::optional<std::size_t> w = window_of(id);
  return w ? windows_[*w].scale : 1.0;
}

void Ui::mark_restyle(NodeId id) {
  node::Node* n = node(id);
  if (!n) return;
  n->css_dirty = true;
  n->css_style_only = false;
  while (n) {
    n->css_subtree_dirty = true;
    const std::optional<NodeId> up = n->parent ? n->parent : n->owner;
    n = up ? node(*up) : nullptr;
  }
  needs_restyle_ = true;
}

void Ui::mark_restyle_in_place(NodeId id) {
  node::Node* n = node(id);
  if (!n) return;
  const bool in_place = !n->css_dirty || n->css_style_only;
  mark_restyle(id);
  n->css_style_only = in_place;
}

void Ui::restyle(NodeId id) {
  if (!live(id)) return;
  mark_restyle(id);
  request_paint(id);
}

void Ui::request_layout(NodeId id) {
  if (perf::open()) perf::count("layout " + trace_key(*this, id, 4));
  node::Node* n = node(id);
  if (!n) return;
  n->layout_dirty = true;
  n->size_cache = {};
  n->bias_cache.reset();
  std::optional<NodeId> up = n->parent ? n->parent : n->owner;
  while (up) {
    node::Node* a = node(*up);
    if (!a) break;
    a->layout_dirty = true;
    a->layout_subtree_dirty = true;
    a->size_cache = {};
    a->bias_cache.reset();
    up = a->parent ? a->parent : a->owner;
  }
  needs_layout_ = true;
  // A window's stack-pane root places each layer on its own: laying it out
  // again moves no pixel of its own, and a layer it moves paints where it
  // was and where it goes (a layer that leaves, where it drew). Its paint
  // versions rise; the whole window is not painted again.
  if (n->kind.tag() == node::KindTag::StackPane) {
    if (const std::optional<std::size_t> w = window_with_top(id)) {
      raise_paint_versions(id);
      windows_[*w].needs_repaint = true;
      return;
    }
  }
  request_paint(id);
}

void Ui::request_layout_below(NodeId id) {
  walk_below(id, [this](NodeId at, const node::Node&) { request_layout(at); });
}

std::optional<NodeId> Ui::raise_paint_versions(NodeId id, bool moves_hits) {
  node::Node* n = node(id);
  if (!n) return std::nullopt;
  // Below a hidden node or one the pointer passes through, nothing takes
  // the pointer; past an owner link, those above no longer decide it.
  bool by_parents = true;
  while (true) {
    ++n->subtree_paint_version;
    if (by_parents && n->parent && (!n->visible || n->mouse_transparent)) moves_hits = false;
    by_parents = by_parents && n->parent.has_value();
    const std::optional<NodeId> up = n->parent ? n->parent : n->owner;
    if (!up) {
      if (moves_hits) ++hit_changes_;
      return id;
    }
    n = node(*up);
    if (!n) {
      ++hit_changes_;
      return std::nullopt;  // a broken link
    }
    id = *up;
  }
}

void Ui::request_paint(NodeId id) {
  if (perf::open()) perf::count(trace_key(*this, id, 5));
  node::Node* n = node(id);
  if (!n) return;
  ++n->paint_requests;  // wraps
  mark_window_for(id, raise_paint_versions(id));
}

void Ui::request_placement_paint(NodeId id) {
  if (perf::open()) perf::count(trace_key(*this, id, 5));
  const node::Node* n = node(id);
  if (!n) return;
  const std::optional<NodeId> up = n->parent ? n->parent : n->owner;
  // A node that lets the pointer through moves no hit by moving.
  const bool moves_hits = !n->parent || (n->visible && !n->mouse_transparent);
  if (!up) ++hit_changes_;
  mark_window_for(id, up ? raise_paint_versions(*up, moves_hits) : std::optional(id));
}

void Ui::mark_window_for(NodeId id, std::optional<NodeId> top) {
  if (const std::optional<std::size_t> w = top ? window_with_top(*top) : std::nullopt) {
    windows_[*w].needs_repaint = true;
    add_dirty_bounds_in(*w, id);
  }
}

void Ui::repaint_after(NodeId id, double ms) {
  const std::optional<std::size_t> w = window_of(id);
  if (!w) return;
  // At least 10 ms; a NaN counts as the least.
  const double clamped = ms >= 10.0 ? std::min(ms, 1e12) : 10.0;
  const auto delay = std::chrono::milliseconds(static_cast<std::int64_t>(clamped));
  std::optional<std::chrono::milliseconds>& pending = windows_[*w].repaint_after;
  if (!pending || delay < *pending) pending = delay;
  const dori::clock::SteadyTime due = dori::clock::steady_now() + delay;
  std::vector<TimedRepaint>& timed = windows_[*w].timed_repaints;
  const auto it = std::find_if(timed.begin(), timed.end(), [&](const TimedRepaint& t) { return t.node == id; });
  if (it == timed.end()) {
    timed.push_back({id, due});
  } else if (due < it->due) {
    it->due = due;
  }
}

void Ui::clear_pointer_state(NodeId id) {
  walk_below(id, [this](NodeId at, const node::Node&) { clear_pointer_look(at); });
}

void Ui::clear_pointer_look(NodeId id) {
  constexpr std::uint32_t kPointer = node::kHover | node::kPressed;
  node::Node* n = node(id);
  if (!n || (n->state & kPointer) == 0) return;
  n->state &= ~kPointer;
  // A hover or press look must not outlast its state.
  mark_restyle_in_place(id);
}

void Ui::set_pseudo_class(NodeId id, std::string_view name, bool on) {
  node::Node* n = node(id);
  if (!n) return;
  if (const std::optional<std::uint32_t> bit = css::pseudo_class_bit(name)) {
    const std::uint32_t state = on ? (n->state | *bit) : (n->state & ~*bit);
    if (state == n->state) return;
    n->state = state;
    mark_restyle_in_place(id);
  } else if (switch_name(n->pseudo_names, name, on)) {
    restyle(id);
  }
}

void Ui::set_contains_focus(NodeId id, bool on) {
  const node::Node* n = node(id);
  if (!n) return;
  for (std::optional<NodeId> up = n->parent; up;) {
    node::Node* a = node(*up);
    if (!a) break;
    const std::uint32_t state = on ? (a->state | node::kContainsFocus) : (a->state & ~node::kContainsFocus);
    if (state != a->state) {
      a->state = state;
      mark_restyle_in_place(*up);
    }
    // The marking may not touch the links; read the next one afresh.
    const node::Node* again = node(*up);
    up = again ? again->parent : std::nullopt;
  }
}

}  // namespace dori_ui::ui
