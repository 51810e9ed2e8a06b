// The ScrollPane and the ScrollBar: their parts, records and setters.

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/scroll_container.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui/parts.hpp"

namespace dori_ui::ui {

// Parts are made before their owner, since `create_part` and `create` take the children's ids:
// holder, viewport, bars, then the pane itself. The holder and the viewport share one behaviour
// object, which their kinds own together.
NodeId Ui::scroll_pane(std::optional<NodeId> content) {
  const auto behaviour = std::make_shared<ScrollContainer>();
  const NodeId holder = create_part(node::Kind(behaviour), "StackPane");
  const NodeId viewport = create_part(node::Kind(behaviour), "StackPane", {"viewport"}, {holder});
  node(viewport)->managed = false;
  const NodeId v_bar = scroll_bar(true);
  const NodeId h_bar = scroll_bar(false);
  node(v_bar)->internal = true;
  node(h_bar)->internal = true;
  const NodeId corner = stack_part("corner");
  set_overlay(viewport, rectangle(0, 0));

  node::ScrollPaneData data;
  data.viewport = viewport;
  data.content_holder = holder;
  data.v_bar = v_bar;
  data.h_bar = h_bar;
  data.corner = corner;
  // The record is moved into the node here, so the lines below use the local ids and no longer
  // `data`.
  const NodeId id = create(node::Kind(std::move(data)), "ScrollPane", {"scroll-pane"}, {viewport, v_bar, h_bar, corner});
  node(id)->focus_traversable = true;
  node(v_bar)->visible = false;
  node(h_bar)->visible = false;
  // The flag is written straight to the field, so what follows a change of visibility (layout,
  // pointer state, event) is asked for the corner by hand.
  node(corner)->visible = false;
  request_layout(corner);
  clear_pointer_state(corner);
  fire(corner, event::kVisibilityChanged);
  if (content) set_content(id, content);
  return id;
}

NodeId Ui::scroll_bar(bool vertical) {
  const NodeId track_background = stack_part("track-background");
  const NodeId decrement = stack_part("decrement-button", {stack_part("decrement-arrow")});
  const NodeId increment = stack_part("increment-button", {stack_part("increment-arrow")});
  const NodeId track = stack_part("track");
  const NodeId thumb = stack_part("thumb");
  node::ScrollBarData data;
  data.track_background = track_background;
  data.decrement_button = decrement;
  data.increment_button = increment;
  data.track = track;
  data.thumb = thumb;
  data.vertical = vertical;
  const NodeId id = create(node::Kind(std::move(data)), "ScrollBar", {"scroll-bar"},
                           {track_background, decrement, increment, track, thumb});
  // The orientation is held twice, in the record for code and as a pseudo class for style sheets;
  // a change must keep both in step.
  set_pseudo_class(id, vertical ? "vertical" : "horizontal", true);
  return id;
}

void Ui::set_hbar_policy(NodeId pane) {
  node::Node* n = node(pane);
  if (!n) return;
  // A node of another kind keeps its data but is still laid out.
  if (auto* data = n->kind.get<node::ScrollPaneData>()) data->h_policy = 2;
  request_layout(pane);
}

void Ui::set_fit_to_width(NodeId id) {
  node::Node* n = node(id);
  if (!n) return;
  // Switches the fit on only; false cannot be given here.
  if (auto* data = n->kind.get<node::ScrollPaneData>()) data->fit_to_width = true;
  restyle(id);
  request_layout(id);
}

void Ui::set_fit_to_height(NodeId id) {
  node::Node* n = node(id);
  if (!n) return;
  if (auto* data = n->kind.get<node::ScrollPaneData>()) data->fit_to_height = true;
  restyle(id);
  request_layout(id);
}

Bounds Ui::viewport_bounds(NodeId pane) const {
  const node::Node* n = node(pane);
  const auto* data = n ? n->kind.get<node::ScrollPaneData>() : nullptr;
  if (!data) return {};
  // The record holds x, y, width and height in this order. A dead id or another kind gives empty
  // bounds.
  const auto& r = data->viewport_record;
  return {r[0], r[1], r[2], r[3]};
}

}  // namespace dori_ui::ui
