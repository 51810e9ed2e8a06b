// The layouts of the control kinds: each places the control's own parts
// inside its content box.

#include <algorithm>
#include <cmath>

#include "controls/layout_steps.hpp"
#include "controls/pixels.hpp"
#include "css/pos.hpp"
#include "dori/ui/combo/measure.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/scroll/arithmetic.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::controls {

using node::NodeId;

layout::Area content_box(ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  const css::Insets in = ui.insets(id);
  return {in.left, in.top, n->width - in.left - in.right, n->height - in.top - in.bottom};
}

double pref(ui::Ui& ui, NodeId control, NodeId part, int axis) {
  return ui.snap_to_pixels(control, ui.compute_size(part, 1, axis, -1));
}

void clip_to(ui::Ui& ui, NodeId id, double width, double height) {
  const node::Node* n = ui.node(id);
  if (!n) return;
  if (n->clip) ui.set_size(*n->clip, width, height);
  else ui.set_clip(id, ui.rectangle(width, height));
}

namespace {

// The box of a check box or radio button: its first part child.
std::optional<NodeId> check_box_part(const ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  const std::uint8_t flavour = n->kind.get<node::LabelData>()->flavour;
  if (flavour != node::kCheckBox && flavour != node::kRadioButton) return std::nullopt;
  for (NodeId c : n->children) {
    if (const node::Node* child = ui.node(c); child && child->internal) return c;
  }
  return std::nullopt;
}

// Labels and buttons lay out their text and graphic; check boxes and radio
// buttons first put their box in front of them, the two aligned as one.
void layout_label(ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  const std::uint8_t flavour = n->kind.get<node::LabelData>()->flavour;
  const bool centred = flavour == node::kButton || flavour == node::kToggleButton;
  const css::Pos alignment = n->computed->alignment.value_or(centred ? css::Pos::Center : css::Pos::CenterLeft);
  const layout::Area box = content_box(ui, id);
  const std::optional<NodeId> check = check_box_part(ui, id);
  if (!check) {
    ui.layout_labelled(id, alignment, box.x, box.y, box.width, box.height);
    return;
  }
  const double bw = pref(ui, id, *check, 0);
  const double bh = pref(ui, id, *check, 1);
  const double lw = std::min(std::max(ui.compute_size(id, 1, 0, -1), ui.compute_size(id, 0, 0, -1)) - bw, box.width - bw);
  const double lh = std::min(ui.compute_size(id, 1, 1, lw), box.height);
  const double m = std::max(bh, lh);
  const double dx = layout::horizontal_offset(alignment, box.width - (bw + lw));
  const int row = css::row_of(alignment);
  const double dy = row == 0 ? 0 : row == 2 ? box.height - m : (box.height - m) / 2;
  ui.layout_labelled(id, alignment, box.x + dx + bw, box.y + dy, lw, m);
  ui.resize(*check, bw, bh);
  // The box has no baseline of its own: on a baseline row it is centred like the block.
  const std::uint8_t vpos = row == 3 ? layout::kMiddle : layout::vpos(alignment);
  ui.layout_in_area(id, *check, {box.x + dx, box.y + dy, bw, m}, 0, {}, false, false, layout::hpos(alignment), vpos);
}

void layout_slider(ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  const auto* data = n->kind.get<node::SliderData>();
  if (n->children.size() < 2) return;
  const NodeId track = n->children[0];
  const NodeId thumb = n->children[1];
  const bool vertical = data->vertical;
  const layout::Area box = content_box(ui, id);
  double radius = 0;
  // The first background radius when it is a plain pixel length.
  if (const node::Node* t = ui.node(track); t && t->computed && !t->computed->backgrounds.empty()) {
    const value::Dimension& r = t->computed->backgrounds.front().radii.corners[0];
    if (r.unit == value::Unit::Px) radius = r.number;
  }
  const double tw = pref(ui, id, thumb, 0);
  const double th = pref(ui, id, thumb, 1);
  ui.resize(thumb, tw, th);
  // Along the slider and across it.
  const double along_size = vertical ? box.height : box.width;
  const double along_origin = vertical ? box.y : box.x;
  const double thumb_along = vertical ? th : tw;
  const double thumb_across = vertical ? tw : th;
  const double track_across = pref(ui, id, track, vertical ? 0 : 1);
  const double a = std::max(track_across, thumb_across);
  const double start = (vertical ? box.x : box.y) + ((vertical ? box.width : box.height) - a) / 2;
  ui::SliderTrack geometry;
  geometry.length = ui.snap_to_pixels(id, along_size - thumb_along);
  geometry.start = snap_position(ui, id, along_origin + thumb_along / 2);
  geometry.cross = std::trunc(start + (a - thumb_across) / 2);
  const double track_length = std::trunc(geometry.length + 2 * radius);
  const double track_along = std::trunc(geometry.start - radius);
  const double track_cross = std::trunc(start + (a - track_across) / 2);
  if (vertical) {
    ui.resize(track, track_across, track_length);
    ui.relocate(track, track_cross, track_along);
  } else {
    ui.resize(track, track_length, track_across);
    ui.relocate(track, track_along, track_cross);
  }
  ui.set_slider_track(id, geometry);
  ui.position_slider_thumb(id);
}

void layout_progress(ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  const auto data = *n->kind.get<node::ProgressData>();
  if (data.spinner) {
    if (!n->children.empty()) {
      const NodeId spinner = n->children.front();
      ui.resize(spinner, n->width, n->height);
      ui.relocate(spinner, 0, 0);
    }
    return;
  }
  if (n->children.size() < 2) return;
  const NodeId track = n->children[0];
  const NodeId bar = n->children[1];
  const layout::Area box = content_box(ui, id);
  ui.resize(track, box.width, box.height);
  ui.relocate(track, box.x, box.y);
  if (data.progress < 0) {
    ui.resize(bar, 60, box.height);
    for (ui::Window& w : ui.windows()) w.needs_repaint = true;
    ui.wake();
  } else {
    // Half-pixel steps of the whole-pixel width.
    ui.resize(bar, std::trunc(std::min(data.progress, 1.0) * 2 * std::floor(box.width)) / 2, box.height);
  }
  ui.relocate(bar, box.x, box.y);
  if (node::Node* t = ui.node(track)) t->visible = true;  // a freed track leaves a stale handle
}

void layout_combo(ui::Ui& ui, NodeId id) {
  const auto data = *ui.node(id)->kind.get<node::ComboBoxData>();
  if (!ui.live(data.arrow_button) || ui.node(data.arrow_button)->children.empty()) return;
  const layout::Area box = content_box(ui, id);
  const double a = combo::arrow_button_size(ui, id).button_width;
  const NodeId display = data.editable && ui.live(data.editor) ? data.editor : data.display_cell;
  ui.resize(display, box.width - a, box.height);
  ui.relocate(display, box.x, box.y);
  ui.resize(data.arrow_button, a, box.height);
  ui.layout_in_area(id, data.arrow_button, {box.x + box.width - a, box.y, a, box.height}, 0, {}, true, true,
                    layout::kCenter, layout::kMiddle);
}

void layout_menu_button(ui::Ui& ui, NodeId id) {
  const auto* data = ui.node(id)->kind.get<node::WrapperData>();
  if (!data || !ui.live(data->arrow) || !ui.live(data->content)) return;
  const NodeId label = data->content;
  const NodeId arrow = data->arrow;
  const layout::Area box = content_box(ui, id);
  const double a = pref(ui, id, arrow, 0);
  ui.resize(label, box.width - a, box.height);
  ui.relocate(label, box.x, box.y);
  ui.resize(arrow, a, box.height);
  ui.relocate(arrow, box.x + box.width - a, box.y);
}

// The bar's thickness: its larger arrow button plus its insets across.
double bar_breadth(ui::Ui& ui, NodeId bar) {
  const auto* data = ui.node(bar)->kind.get<node::ScrollBarData>();
  const css::Insets in = ui.insets(bar);
  const int axis = data->vertical ? 0 : 1;
  const double buttons =
      std::max(ui.compute_size(data->decrement_button, 1, axis, -1), ui.compute_size(data->increment_button, 1, axis, -1));
  return buttons + (data->vertical ? in.left + in.right : in.top + in.bottom);
}

void layout_scroll_bar(ui::Ui& ui, NodeId id) {
  const auto data = *ui.node(id)->kind.get<node::ScrollBarData>();
  const css::Insets in = ui.insets(id);
  const layout::Area box = content_box(ui, id);
  const double breadth = bar_breadth(ui, id);
  auto snap = [&](double v) { return ui.snap_to_pixels(id, v); };
  auto at = [&](NodeId part, double x, double y) { ui.relocate(part, snap_position(ui, id, x), snap_position(ui, id, y)); };
  double track = 0;
  double thumb = 0;
  if (data.vertical) {
    const double d = snap(ui.compute_size(data.decrement_button, 1, 1, -1));
    const double i = snap(ui.compute_size(data.increment_button, 1, 1, -1));
    ui.resize(data.decrement_button, box.width, d);
    ui.resize(data.increment_button, box.width, i);
    track = snap(box.height - (d + i));
    thumb = snap(scroll::thumb_length(data, track, breadth));
    ui.resize(data.track_background, box.width, d + track + i);
    at(data.track_background, in.left, in.top);
    at(data.decrement_button, in.left, in.top);
    at(data.increment_button, in.left, in.top + box.height - i);
    ui.resize(data.track, box.width, track);
    at(data.track, in.left, in.top + d);
    ui.resize(data.thumb, snap(in.left < 0 ? box.width + in.left : box.width), thumb);
  } else {
    const double d = snap(ui.compute_size(data.decrement_button, 1, 0, -1));
    const double i = snap(ui.compute_size(data.increment_button, 1, 0, -1));
    ui.resize(data.decrement_button, d, box.height);
    ui.resize(data.increment_button, i, box.height);
    track = snap(box.width - (d + i));
    thumb = snap(scroll::thumb_length(data, track, breadth));
    ui.resize(data.track_background, d + track + i, box.height);
    at(data.track_background, in.left, in.top);
    at(data.decrement_button, in.left, in.top);
    at(data.increment_button, in.left + box.width - i, in.top);
    ui.resize(data.track, track, box.height);
    at(data.track, in.left + d, in.top);
    ui.resize(data.thumb, thumb, snap(in.top < 0 ? box.height + in.top : box.height));
  }
  auto* record = ui.node(id)->kind.get<node::ScrollBarData>();
  record->track_length = track;
  record->thumb_length = thumb;
  ui.position_thumb(id);
}

}  // namespace

void set_bar_range(ui::Ui& ui, NodeId bar, double min, double max, double visible_amount) {
  node::Node* n = ui.node(bar);
  auto* data = n ? n->kind.get<node::ScrollBarData>() : nullptr;
  if (!data || (data->min == min && data->max == max && data->visible_amount == visible_amount)) return;
  data->min = min;
  data->max = max;
  data->visible_amount = visible_amount;
  ui.request_layout(bar);
  ui.request_paint(bar);
}

void set_bar_value(ui::Ui& ui, NodeId bar, double value) {
  node::Node* n = ui.node(bar);
  auto* data = n ? n->kind.get<node::ScrollBarData>() : nullptr;
  if (!data || data->value == value) return;
  data->value = value;
  ui.position_thumb(bar);
  ui.fire(bar, event::kValueChanged);
  ui.request_paint(bar);
}

}  // namespace dori_ui::controls

namespace dori_ui::ui {

void Ui::layout_control(NodeId id) {
  const node::Node* n = node(id);
  if (!n) return;
  switch (n->kind.tag()) {
    case node::KindTag::Label: controls::layout_label(*this, id); break;
    case node::KindTag::ListView: controls::layout_list_view(*this, id); break;
    case node::KindTag::ComboBox: controls::layout_combo(*this, id); break;
    case node::KindTag::Wrapper: controls::layout_menu_button(*this, id); break;
    case node::KindTag::Slider: controls::layout_slider(*this, id); break;
    case node::KindTag::Progress: controls::layout_progress(*this, id); break;
    case node::KindTag::ScrollBar: controls::layout_scroll_bar(*this, id); break;
    case node::KindTag::ScrollPane: controls::layout_scroll_pane(*this, id); break;
    case node::KindTag::TitledPane: controls::layout_titled_pane(*this, id); break;
    case node::KindTag::ChoiceList: controls::layout_tab_pane(*this, id); break;
    default: break;
  }
}

void Ui::position_thumb(NodeId bar) {
  const node::Node* n = node(bar);
  const auto* data = n ? n->kind.get<node::ScrollBarData>() : nullptr;
  if (!data) return;
  const css::Insets in = insets(bar);
  const double offset = scroll::thumb_offset(*data);
  const node::Node* dec = node(data->decrement_button);
  const double before = dec ? (data->vertical ? dec->height : dec->width) : 0;
  const NodeId thumb = data->thumb;
  const double x = data->vertical ? in.left : in.left + before + offset;
  const double y = data->vertical ? in.top + before + offset : in.top;
  relocate(thumb, controls::snap_position(*this, bar, x), controls::snap_position(*this, bar, y));
}

}  // namespace dori_ui::ui
