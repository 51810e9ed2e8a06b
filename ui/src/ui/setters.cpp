// Setters of sizes, transforms, layout constraints and code-set style
// values. Each writes one field and asks for exactly the work the change
// needs: a restyle, a layout or only a paint.

#include <algorithm>
#include <bit>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

namespace {

// Writes the field when the value differs (a NaN on either side always
// does); whether it wrote.
template <class Record>
bool write_changed(Record* record, double Record::*field, double value) {
  // A null record counts as "not written", so callers can pass the result of a lookup unchecked.
  // The comparison takes +0 and -0 as equal, which is why `set_view_order` does not use this.
  if (!record || record->*field == value) return false;
  record->*field = value;
  return true;
}

// Null for a dead id and for a node of another kind alike, so the image setters need one check for
// both. The pointer leads into the node's own record and must not outlive it.
node::ImageViewData* image_view_of(Ui& ui, NodeId id) {
  node::Node* n = ui.node(id);
  return n ? n->kind.get<node::ImageViewData>() : nullptr;
}

}  // namespace

// The value is stored as given; its meaning comes from `compute_size`. There -1 means "not set",
// minus infinity as a minimum or maximum means "use the preferred size", and another negative
// number gives 0. A size in the computed style wins over this field.
void Ui::set_size_field(NodeId id, double node::Node::*field, double value) {
  if (write_changed(node(id), field, value)) request_layout(id);
}

// Width and height are compared apart: with only the height new, one layout is asked; with neither
// new, none.
void Ui::set_min_size(NodeId id, double width, double height) {
  set_size_field(id, &node::Node::min_width, width);
  set_size_field(id, &node::Node::min_height, height);
}

void Ui::set_pref_size(NodeId id, double width, double height) {
  set_size_field(id, &node::Node::pref_width, width);
  set_size_field(id, &node::Node::pref_height, height);
}

void Ui::set_max_size(NodeId id, double width, double height) {
  set_size_field(id, &node::Node::max_width, width);
  set_size_field(id, &node::Node::max_height, height);
}

void Ui::set_min_width(NodeId id, double width) { set_size_field(id, &node::Node::min_width, width); }
void Ui::set_min_height(NodeId id, double height) { set_size_field(id, &node::Node::min_height, height); }
void Ui::set_pref_width(NodeId id, double width) { set_size_field(id, &node::Node::pref_width, width); }
void Ui::set_pref_height(NodeId id, double height) { set_size_field(id, &node::Node::pref_height, height); }
void Ui::set_max_width(NodeId id, double width) { set_size_field(id, &node::Node::max_width, width); }
void Ui::set_max_height(NodeId id, double height) { set_size_field(id, &node::Node::max_height, height); }

// A transform moves the picture without changing the size the node is laid out with, so only
// painting is asked. Both places need it: the old one is reported before the write, as the bounds
// follow the field, and the new one after it.
void Ui::set_transform_field(NodeId id, double node::Node::*field, double value) {
  const node::Node* n = node(id);
  if (!n || n->*field == value) return;
  add_dirty_bounds(id);  // where it was
  // Looked up again, so the write does not rest on a pointer taken before the call above.
  node(id)->*field = value;
  request_placement_paint(id);
}

void Ui::set_translate_x(NodeId id, double x) { set_transform_field(id, &node::Node::translate_x, x); }
void Ui::set_translate_y(NodeId id, double y) { set_transform_field(id, &node::Node::translate_y, y); }

void Ui::set_view_order(NodeId id, double order) {
  node::Node* n = node(id);
  // Bit for bit: -0 sorts before +0.
  if (!n || std::bit_cast<std::uint64_t>(n->view_order) == std::bit_cast<std::uint64_t>(order)) return;
  // The order moves nothing, so unlike a transform there is no old place to report before the
  // write.
  n->view_order = order;
  request_placement_paint(id);
}

void Ui::set_opacity(NodeId id, double value) {
  if (!write_changed(node(id), &node::Node::opacity, value)) return;
  // The opacity is kept twice, in the node's field and in its code-set style. As the field is
  // already up to date, a paint is enough and no restyle is asked.
  node(id)->style.edit().opacity = value;
  request_placement_paint(id);
}

void Ui::set_managed(NodeId id, bool managed) {
  node::Node* n = node(id);
  if (!n || n->managed == managed) return;
  n->managed = managed;
  // The flag matters to the parent, which leaves unmanaged children out (see the walk in
  // `own_content_bias`), so the parent is laid out and not the node. A node without a parent has
  // nobody to tell.
  if (n->parent) request_layout(*n->parent);
}

namespace {

// The parent when there is one, else the node.
NodeId layout_owner(const Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  // The fallback covers a root, and also a dead id, which is handed back unchanged.
  return n && n->parent ? *n->parent : id;
}

}  // namespace

void Ui::set_hgrow(NodeId id, std::uint8_t priority) {
  node::Node* n = node(id);
  if (!n) return;
  // The parent shares out the space, so the constraint is stored on the child but the layout is
  // asked of its owner. Nothing is compared: setting the same priority again costs another layout.
  n->hgrow = priority;
  request_layout(layout_owner(*this, id));
}

void Ui::set_vgrow(NodeId id, std::uint8_t priority) {
  node::Node* n = node(id);
  if (!n) return;
  n->vgrow = priority;
  request_layout(layout_owner(*this, id));
}

void Ui::set_child_alignment(NodeId id, css::Pos pos) {
  node::Node* n = node(id);
  if (!n) return;
  // Kept on the node as a constraint for its parent's layout. `set_alignment` is another matter:
  // it writes the node's own style and restyles it.
  n->own_alignment = static_cast<std::uint8_t>(pos);
  request_layout(layout_owner(*this, id));
}

void Ui::set_spacing(NodeId id, double spacing) {
  node::Node* n = node(id);
  if (!n) return;
  n->style.edit().spacing = spacing;
  restyle(id);
}

void Ui::set_padding(NodeId id, css::Insets padding) {
  node::Node* n = node(id);
  // The padding it has: a restyle would style the whole subtree anew for
  // nothing (a page host given its padding again holds every page).
  if (!n || (n->style.has_value() && n->style.get().padding == padding)) return;
  // A node without any code-set style gets past the check above, even when a sheet already gives
  // it this padding, so the first call does write.
  n->style.edit().padding = padding;
  restyle(id);
}

void Ui::set_alignment(NodeId id, css::Pos pos) {
  node::Node* n = node(id);
  if (!n) return;
  n->style.edit().alignment = pos;
  restyle(id);
}

void Ui::set_content_display(NodeId id, css::ContentDisplay display) {
  // The node that carries the label's style may be another than `id`. Style, restyle and layout
  // must all go to that target; asking them of `id` would miss the node that changed.
  const NodeId target = labelled_target(id);
  node::Node* n = node(target);
  if (!n) return;
  n->style.edit().content_display = display;
  restyle(target);
  request_layout(target);
}

void Ui::set_graphic_text_gap(NodeId id, double gap) {
  const NodeId target = labelled_target(id);
  node::Node* n = node(target);
  if (!n) return;
  n->style.edit().graphic_text_gap = gap;
  // As in `set_content_display`, the work is asked of the target and not of `id`.
  restyle(target);
  request_layout(target);
}

void Ui::set_font(NodeId id, css::Font font) {
  node::Node* n = node(id);
  if (!n) return;
  n->style.edit().font = std::move(font);
  restyle(id);
}

void Ui::set_effect(NodeId id, css::EffectPtr effect) {
  node::Node* n = node(id);
  if (!n) return;
  n->style.edit().effect = std::move(effect);
  restyle(id);
}

void Ui::set_text_fill(NodeId id, const color::Color& color) {
  node::Node* n = node(id);
  if (!n) return;
  n->style.edit().text_fill = css::Paint{color};
  restyle(id);
}

void Ui::set_fill(NodeId id, std::optional<css::Paint> paint) {
  node::Node* n = node(id);
  if (!n) return;
  n->style.edit().fill = std::move(paint);
  restyle(id);
  request_layout(id);
}

void Ui::set_stroke(NodeId id, std::optional<css::Paint> paint) {
  node::Node* n = node(id);
  if (!n) return;
  n->style.edit().stroke = std::move(paint);
  restyle(id);
  request_layout(id);
}

void Ui::set_wrap_text(NodeId id, bool wrap) {
  node::Node* n = node(id);
  if (!n) return;
  // A text input keeps the flag in its own record as well as in the style, so both are written.
  // For a Label the computed style decides: wrapping gives it a horizontal content bias, so its
  // height then depends on its width, and a layout is needed besides the restyle.
  if (auto* input = n->kind.get<node::TextInputData>()) input->wrap = wrap;
  n->style.edit().wrap_text = wrap;
  restyle(id);
  request_layout(id);
}

// Swaps the child in one region; `slot` says which. An empty `id` clears the region, and the node
// already there is left alone without a layout. The old child is detached before the new one is
// inserted at the end of the children.
void Ui::set_region(NodeId border_pane, std::optional<NodeId> node::BorderPaneData::*slot, std::optional<NodeId> id) {
  node::Node* n = node(border_pane);
  if (!n) return;
  auto* data = n->kind.get<node::BorderPaneData>();
  if (!data || data->*slot == id) return;
  const std::optional<NodeId> previous = data->*slot;
  if (previous) detach(*previous);
  if (id) insert_child(border_pane, kEnd, *id);
  // The listeners of the edits above may have changed the pane.
  if (node::Node* again = node(border_pane)) {
    // Both the node and its data are fetched anew, because `n` and `data` may no longer be valid
    // after the edits.
    if (auto* d = again->kind.get<node::BorderPaneData>()) d->*slot = id;
  }
  request_layout(border_pane);
}

void Ui::set_center(NodeId border_pane, std::optional<NodeId> id) {
  set_region(border_pane, &node::BorderPaneData::center, id);
}

void Ui::set_left(NodeId border_pane, std::optional<NodeId> id) { set_region(border_pane, &node::BorderPaneData::left, id); }

void Ui::set_top(NodeId border_pane, std::optional<NodeId> id) { set_region(border_pane, &node::BorderPaneData::top, id); }

void Ui::set_image(NodeId id, std::optional<image::Image> image, std::int32_t pixel_side) {
  node::ImageViewData* view = image_view_of(*this, id);
  if (!view) return;
  // Zero or a negative side would give an empty or negative shown size, so the least is 1.
  pixel_side = std::max<std::int32_t>(pixel_side, 1);
  auto shown = [](const std::optional<image::Image>& i, std::int32_t side) {
    using Shown = std::tuple<std::uint64_t, double, double>;
    // What counts as a change is the picture's id and its size times the side. A 16 by 16 picture
    // shows as 32 by 32 at side 2, so going to side 1 is a change; the same picture at the same
    // side is not.
    return i ? std::optional<Shown>({i->id(), i->width() * side, i->height() * side}) : std::nullopt;
  };
  // Compared before the fields are written, since both the comparison and the invalidation need
  // the old state.
  const bool changed = shown(view->image, view->pixel_side) != shown(image, pixel_side);
  if (changed) invalidate_bounds(id);  // what it covered; a kept picture of it is made again
  view->image = std::move(image);
  view->pixel_side = pixel_side;
  if (changed) request_layout(id);
}

void Ui::set_viewport(NodeId id, std::optional<node::Viewport> viewport) {
  node::ImageViewData* view = image_view_of(*this, id);
  // Compared as optionals: two empty ones are equal, and going from a viewport to none counts as a
  // change.
  if (!view || view->viewport == viewport) return;
  invalidate_bounds(id);  // what it covered; a kept picture of it is made again
  view->viewport = viewport;
  request_layout(id);
}

void Ui::set_preserve_ratio(NodeId id, bool preserve) {
  node::ImageViewData* view = image_view_of(*this, id);
  if (!view || view->preserve_ratio == preserve) return;
  invalidate_bounds(id);  // what it covered; a kept picture of it is made again
  view->preserve_ratio = preserve;
  request_layout(id);
}

void Ui::set_fit_width(NodeId id, double width) { set_fit_field(id, &node::ImageViewData::fit_width, width); }

void Ui::set_fit_height(NodeId id, double height) { set_fit_field(id, &node::ImageViewData::fit_height, height); }

void Ui::set_fit_field(NodeId id, double node::ImageViewData::*field, double value) {
  node::ImageViewData* view = image_view_of(*this, id);
  if (!view || view->*field == value) return;
  // Must come before the write: afterwards the bounds would follow the new fit and the old area
  // would stay painted.
  invalidate_bounds(id);  // what it covered; a kept picture of it is made again
  view->*field = value;
  request_layout(id);
}

}  // namespace dori_ui::ui
