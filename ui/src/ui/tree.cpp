// Tree edits: inserting, detaching and freeing nodes, clip nodes, graphics
// and child lists.

#include <algorithm>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

using node::KindTag;

namespace {

// The events of a child joining or leaving a parent: 15 on the child, the
// scene change in its subtree, 16 on the parent.
void announce_move(Ui& ui, NodeId child, NodeId parent) {
  ui.fire(child, event::kParentChanged);
  ui.notify_tree_change(child);
  ui.fire(parent, event::kChildrenChanged);
}

// Whether the node listens for the scene-change event.
bool listens_to_scene(const node::Node& n) {
  return std::any_of(n.handlers.begin(), n.handlers.end(),
                     [](const node::Handler& h) { return h.kind == event::kSceneChanged; });
}

// Whether `target` is `from` or above it through parent and clip-owner
// links. A node may have both: walks up take the parent, walks down from
// the owner reach the clip, so both close a loop.
bool above_or_self(const Ui& ui, NodeId target, NodeId from) {
  std::vector<NodeId> pending{from};
  std::vector<NodeId> forks;  // nodes with both links, followed once
  while (!pending.empty()) {
    std::optional<NodeId> at = pending.back();
    pending.pop_back();
    while (at) {
      if (*at == target) return true;
      const node::Node* n = ui.node(*at);
      if (!n) break;
      if (n->parent && n->owner) {
        if (std::find(forks.begin(), forks.end(), *at) != forks.end()) break;
        forks.push_back(*at);
        pending.push_back(*n->owner);
      }
      at = n->parent ? n->parent : n->owner;
    }
  }
  return false;
}

// Drops every node the Ui holds (under the pointer, pressed, its target,
// a popup's closing time, a slider's track, a window's focus) that `drops`
// picks.
template <class Drops>
void drop_holds(PointerState& pointer, std::unordered_map<NodeId, SliderTrack>& slider_tracks,
                std::vector<Window>& windows, const Drops& drops) {
  std::erase_if(pointer.under_pointer, drops);
  if (pointer.pressed && drops(*pointer.pressed)) pointer.pressed.reset();
  if (pointer.target && drops(*pointer.target)) pointer.target.reset();
  std::erase_if(pointer.popup_closed_at, [&](const auto& closed) { return drops(closed.first); });
  std::erase_if(slider_tracks, [&](const auto& track) { return drops(track.first); });
  for (Window& w : windows) {
    if (w.focused && drops(*w.focused)) w.focused.reset();
  }
}

}  // namespace

void Ui::insert_child(NodeId parent, std::uint64_t position, NodeId child) {
  place_child(parent, position, child, true);
}

void Ui::place_child(NodeId parent, std::uint64_t position, NodeId child, bool restyle) {
  if (!live(parent) || !live(child) || above_or_self(*this, child, parent)) return;
  detach(child);
  // Listeners of the detach may have freed either node.
  node::Node* p = node(parent);
  node::Node* c = node(child);
  if (!p || !c) return;
  const auto at = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(position, p->children.size()));
  p->children.insert(p->children.begin() + at, child);
  c->parent = parent;
  // A style depends on the node and the nodes above it, never on its place
  // among its siblings: a node moved within its parent keeps its style (a
  // page fading out over the next one is not styled anew whole).
  if (restyle) mark_restyle(child);
  // The parent and the nodes above it are laid out again; of what they
  // show only the child changed, and only the child is repainted.
  request_layout(child);
  announce_move(*this, child, parent);
}

void Ui::detach(NodeId id) {
  node::Node* n = node(id);
  if (!n || !n->parent) return;
  const NodeId parent_id = *n->parent;
  node::Node* p = node(parent_id);
  if (!p) return;
  add_dirty_bounds(id);  // where it drew
  std::erase(p->children, id);
  auto clear = [&](std::optional<NodeId>& slot) {
    if (slot == id) slot.reset();
  };
  if (auto* border = p->kind.get<node::BorderPaneData>()) {
    clear(border->top);
    clear(border->left);
    clear(border->center);
    clear(border->right);
    clear(border->bottom);
  } else if (auto* label = p->kind.get<node::LabelData>()) {
    clear(label->graphic);
  } else if (auto* scroll = p->kind.get<node::ScrollPaneData>()) {
    clear(scroll->content);
  } else if (auto* titled = p->kind.get<node::TitledPaneData>()) {
    clear(titled->content);
  }
  n->parent.reset();
  // The events of announce_move, the scene's listeners found in the walk
  // that lets go of the subtree.
  const std::vector<NodeId> listening = leave_parent(id);
  request_layout(parent_id);
  fire(id, event::kParentChanged);
  fire_scene_change(listening);
  fire(parent_id, event::kChildrenChanged);
}

std::vector<NodeId> Ui::leave_parent(NodeId id) {
  std::vector<NodeId> listening;
  // Each node with whether the nodes above it, up to `id`, were painted.
  std::vector<std::pair<NodeId, bool>> stack{{id, true}};
  while (!stack.empty()) {
    const auto [at, painted_above] = stack.back();
    stack.pop_back();
    node::Node* n = node(at);
    if (!n) continue;
    // Below a node not painted since it came in nothing was painted
    // through it.
    const bool painted = painted_above && n->painted;
    if (painted) n->painted = false;
    if (listens_to_scene(*n)) listening.push_back(at);
    for (const NodeId child : n->children) stack.emplace_back(child, painted);
    clear_pointer_look(at);
  }
  return listening;
}

void Ui::remove(NodeId id) {
  node::Node* n = node(id);
  if (!n) return;
  request_paint(id);  // its parent paints without it, where it drew
  std::vector<NodeId> below = n->children;
  if (n->clip) below.push_back(*n->clip);
  // A MenuButton's item nodes, unless an open menu holds them (it frees
  // them when it closes).
  if (const auto* menu = n->kind.get<node::WrapperData>(); menu && menu->items) {
    for (const MenuItem& item : *menu->items) {
      for (const std::optional<NodeId>& part : {item.graphic, item.custom}) {
        const node::Node* p = part ? node(*part) : nullptr;
        if (p && !p->parent && !p->owner) below.push_back(*part);
      }
    }
  }
  n->occupied = false;
  for (NodeId child : below) remove(child);

  forget_held(id);
  layer_cache_.forget(id);
  // The record goes once the slot is free: what its handlers and data
  // release may make nodes of its own.
  const std::unique_ptr<node::Node> gone = std::move(nodes_[id.index]);
  free_slots_.emplace_back(id.index, gone->generation);
}

void Ui::forget_held(NodeId id) {
  drop_holds(pointer_, slider_tracks_, windows_, [id](NodeId held) { return held == id; });
}

void Ui::let_go(NodeId id) {
  if (!live(id)) return;
  // The Ui holds a handful of nodes: each is looked up from, not the
  // subtree (a page of thousands) walked down. Dropping them changes no
  // node: the links stay as read.
  drop_holds(pointer_, slider_tracks_, windows_, [&](NodeId held) { return above_or_self(*this, id, held); });
}

void Ui::destroy(NodeId id) {
  detach(id);
  remove(id);
}

void Ui::set_clip(NodeId id, std::optional<NodeId> clip) {
  if (!live(id)) return;
  // A clip that is the node or above it would close a loop.
  if (clip && live(*clip) && above_or_self(*this, *clip, id)) return;
  node::Node* n = node(id);
  if (n->clip) {
    if (node::Node* old = node(*n->clip)) old->owner.reset();
  }
  if (node::Node* c = clip ? node(*clip) : nullptr) {
    c->owner = id;
    c->parent.reset();
  }
  n->clip = clip;
  if (clip) {
    mark_restyle(*clip);
    request_paint(*clip);
  }
  request_paint(id);
}

NodeId Ui::labelled_target(NodeId id) const {
  const node::Node* n = node(id);
  if (n) {
    if (const auto* wrapper = n->kind.get<node::WrapperData>()) return wrapper->content;
  }
  return id;
}

void Ui::set_graphic(NodeId id, std::optional<NodeId> graphic) {
  const NodeId target = labelled_target(id);
  node::Node* n = node(target);
  if (!n) return;
  auto* label = n->kind.get<node::LabelData>();
  if (!label) return;
  if (label->graphic) {
    if (label->graphic == graphic) return;
    detach(*label->graphic);
    if (!graphic) {
      request_layout(target);
      return;
    }
  } else if (!graphic) {
    return;
  }
  insert_child(target, kEnd, *graphic);
  // Recorded only when it became a child (not refused as a cycle).
  const node::Node* g = node(*graphic);
  if (node::Node* again = node(target); again && g && g->parent == target) {
    again->kind.get<node::LabelData>()->graphic = graphic;
  }
  request_layout(target);
}

std::vector<NodeId> children_in(const NodeSlots& nodes, NodeId id) {
  const node::Node* n = live_slot(nodes, id);
  return n ? n->children : std::vector<NodeId>{};
}

std::optional<std::size_t> child_index(const NodeSlots& nodes, NodeId parent, NodeId child) {
  const node::Node* n = live_slot(nodes, parent);
  if (!n) return std::nullopt;
  const auto it = std::find(n->children.begin(), n->children.end(), child);
  if (it == n->children.end()) return std::nullopt;
  return static_cast<std::size_t>(it - n->children.begin());
}

std::vector<NodeId> Ui::children(NodeId id) const {
  std::vector<NodeId> out;
  if (const node::Node* n = node(id)) {
    for (NodeId c : n->children) {
      const node::Node* child = node(c);
      if (!child || !child->internal) out.push_back(c);
    }
  }
  return out;
}

std::vector<NodeId> Ui::managed_children(NodeId id) const {
  std::vector<NodeId> out;
  if (const node::Node* n = node(id)) {
    for (NodeId c : n->children) {
      const node::Node* child = node(c);
      if (child && child->managed) out.push_back(c);
    }
  }
  return out;
}

void Ui::set_children(NodeId parent, const std::vector<NodeId>& list) {
  if (!live(parent)) return;
  for (NodeId old : children(parent)) {
    if (std::find(list.begin(), list.end(), old) == list.end()) detach(old);
  }
  for (NodeId child : list) {
    const node::Node* c = node(child);
    const bool moved = c && c->parent == parent;
    if (moved) detach(child);
    place_child(parent, kEnd, child, !moved);
  }
}

void Ui::replace_children(NodeId parent, const std::vector<NodeId>& list) {
  if (!live(parent)) return;
  const std::vector<NodeId> old = children(parent);
  set_children(parent, list);
  for (NodeId child : old) {
    if (std::find(list.begin(), list.end(), child) != list.end()) continue;
    const node::Node* c = node(child);
    if (c && !c->parent) remove(child);
  }
}

std::vector<NodeId> Ui::lookup_all(NodeId root, std::string_view selector) const {
  auto matches = [&](const node::Node& n) {
    if (selector.starts_with('#')) return n.id && *n.id == selector.substr(1);
    if (selector.starts_with('.')) {
      const std::string_view cls = selector.substr(1);
      return std::find(n.classes.begin(), n.classes.end(), cls) != n.classes.end();
    }
    return n.type_name == selector;
  };
  std::vector<NodeId> out;
  walk_below(root, [&](NodeId id, const node::Node& n) {
    if (matches(n)) out.push_back(id);
  });
  return out;
}

void Ui::notify_tree_change(NodeId id) {
  std::vector<NodeId> noted;
  walk_below(
      id,
      [&](NodeId at, const node::Node& n) {
        if (listens_to_scene(n)) noted.push_back(at);
      },
      true);
  fire_scene_change(noted);
}

void Ui::fire_scene_change(const std::vector<NodeId>& listening) {
  ++tree_edits_;
  for (NodeId at : listening) fire(at, event::kSceneChanged);
}

}  // namespace dori_ui::ui
