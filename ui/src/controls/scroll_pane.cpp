// The ScrollPane's layout: which bars show, the viewport and the content
// sizes, the bars' ranges and places, and moving the content by the
// scroll values.

#include <algorithm>
#include <cmath>

#include "controls/layout_steps.hpp"
#include "controls/pixels.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::controls {

namespace {

using node::NodeId;

// The minimum wins over the maximum.
double clamp_size(double v, double lo, double hi) { return std::min(std::max(v, lo), std::max(hi, lo)); }

struct PaneRules {
  css::ScrollBarPolicy h_policy = css::ScrollBarPolicy::AsNeeded;
  css::ScrollBarPolicy v_policy = css::ScrollBarPolicy::AsNeeded;
  bool fit_width = false;
  bool fit_height = false;
};

// The style's policies and fit flags, else the record's.
PaneRules rules_of(const node::Node& pane, const node::ScrollPaneData& data) {
  PaneRules r;
  r.h_policy = static_cast<css::ScrollBarPolicy>(data.h_policy);
  r.v_policy = static_cast<css::ScrollBarPolicy>(data.v_policy);
  r.fit_width = data.fit_to_width;
  r.fit_height = data.fit_to_height;
  if (const auto& s = pane.computed) {
    if (s->hbar_policy) r.h_policy = *s->hbar_policy;
    if (s->vbar_policy) r.v_policy = *s->vbar_policy;
    if (s->fit_to_width) r.fit_width = *s->fit_to_width;
    if (s->fit_to_height) r.fit_height = *s->fit_to_height;
  }
  return r;
}

struct Size {
  double w = 0;
  double h = 0;
};

// The size the content takes in a viewport of (width, height).
Size content_size(ui::Ui& ui, NodeId pane, const PaneRules& rules, double width, double height) {
  const auto* data = ui.node(pane)->kind.get<node::ScrollPaneData>();
  if (!data->content || !ui.live(*data->content)) return {};
  const NodeId c = *data->content;
  if (!node::resizable(ui.node(c)->kind.tag())) {
    const ui::Bounds b = ui.bounds_in_local(c);
    return {b.width, b.height};
  }
  auto along = [&](int axis, double other) {
    const double wanted = axis == 0 ? (rules.fit_width ? width : ui.compute_size(c, 1, 0, other))
                                    : (rules.fit_height ? height : ui.compute_size(c, 1, 1, other));
    return clamp_size(wanted, ui.compute_size(c, 0, axis, other), ui.compute_size(c, 2, axis, other));
  };
  Size s;
  switch (ui.content_bias(c)) {
    case node::kBiasHorizontal:
      s.w = along(0, -1);
      s.h = along(1, s.w);
      break;
    case node::kBiasVertical:
      s.h = along(1, -1);
      s.w = along(0, s.h);
      break;
    default:
      s.w = along(0, -1);
      s.h = along(1, -1);
      break;
  }
  return {snap_up(ui, pane, s.w), snap_up(ui, pane, s.h)};
}

// Whether an as-needed bar shows for content of `extent` in `room`.
bool needed(css::ScrollBarPolicy policy, double extent, double room, bool fit, double minimum) {
  if (policy == css::ScrollBarPolicy::Never) return false;
  if (policy == css::ScrollBarPolicy::Always) return true;
  return extent > room && !(fit && minimum <= room);
}

// Stores a part's shown flag; a change asks for layout, a hidden part loses
// its pointer state, and visibility changed fires.
void show_part(ui::Ui& ui, NodeId part, bool shown) {
  node::Node* n = ui.node(part);
  if (!n || n->visible == shown) return;
  n->visible = shown;
  ui.request_layout(part);
  if (!shown) ui.clear_pointer_state(part);
  ui.fire(part, event::kVisibilityChanged);
}

void bar_range(ui::Ui& ui, NodeId bar, double min, double max, double viewport, double content) {
  const double product = (max - min) * content;
  const double visible = product > 0 ? viewport / product : 0;
  set_bar_range(ui, bar, min, max, visible);
  if (auto* data = ui.node(bar) ? ui.node(bar)->kind.get<node::ScrollBarData>() : nullptr) {
    data->block_increment = 0.9 * visible;
    data->unit_increment = 0.1 * visible;
  }
}

}  // namespace

void layout_scroll_pane(ui::Ui& ui, NodeId pane) {
  const node::Node* n = ui.node(pane);
  const node::ScrollPaneData data = *n->kind.get<node::ScrollPaneData>();
  const PaneRules rules = rules_of(*n, data);
  const css::Insets in = ui.insets(pane);
  const css::Insets pad = n->computed ? n->computed->padding : css::Insets{};
  const double pt = snap_up(ui, pane, pad.top), pr = snap_up(ui, pane, pad.right);
  const double pb = snap_up(ui, pane, pad.bottom), pl = snap_up(ui, pane, pad.left);
  const double W = n->width - in.left - in.right;
  const double H = n->height - in.top - in.bottom;
  const bool resizable_content =
      data.content && ui.live(*data.content) && node::resizable(ui.node(*data.content)->kind.tag());
  const bool fit_w = rules.fit_width && resizable_content;
  const bool fit_h = rules.fit_height && resizable_content;

  Size c = content_size(ui, pane, rules, W, H);
  double vb = snap_up(ui, pane, ui.compute_size(data.v_bar, 1, 0, -1));
  double hb = snap_up(ui, pane, ui.compute_size(data.h_bar, 1, 1, -1));
  if (vb == 0) vb = 12;
  if (hb == 0) hb = 12;
  // The content's minimum counts only on an axis it is fitted to: asked on
  // the other, it would measure every row of a list once more a layout.
  const double min_w = fit_w ? ui.compute_size(*data.content, 0, 0, -1) : 0;
  const double min_h = fit_h ? ui.compute_size(*data.content, 0, 1, -1) : 0;

  const bool v_first = needed(rules.v_policy, c.h, H, fit_h, min_h);
  const bool h_first = needed(rules.h_policy, c.w, W, fit_w, min_w);
  bool v_shown = needed(rules.v_policy, c.h, h_first ? H - hb : H, fit_h, min_h);
  bool h_shown = needed(rules.h_policy, c.w, v_first ? W - vb : W, fit_w, min_w);
  double vw = v_shown ? W - vb : W;
  double vh = h_shown ? H - hb : H;
  if (resizable_content && (v_shown || h_shown)) {
    c = content_size(ui, pane, rules, vw, vh);
    if (v_shown && !h_shown && rules.h_policy == css::ScrollBarPolicy::AsNeeded && c.w > vw && !(fit_w && min_w <= vw)) {
      h_shown = true;
      vh -= hb;
      c = content_size(ui, pane, rules, vw, vh);
    } else if (h_shown && !v_shown && rules.v_policy == css::ScrollBarPolicy::AsNeeded && c.h > vh &&
               !(fit_h && min_h <= vh)) {
      v_shown = true;
      vw -= vb;
      c = content_size(ui, pane, rules, vw, vh);
    }
  }

  show_part(ui, data.v_bar, v_shown);
  if (v_shown) {
    ui.resize(data.v_bar, vb, pt + H + pb - (h_shown ? hb : 0));
    ui.relocate(data.v_bar, in.left + W - vb + std::max(pr - 1, 0.0), in.top - pt);
  }
  show_part(ui, data.h_bar, h_shown);
  if (h_shown) {
    ui.resize(data.h_bar, pl + W + pr - (v_shown ? vb : 0), hb);
    ui.relocate(data.h_bar, in.left - pl, in.top + H - hb + std::max(pb - 1, 0.0));
  }
  if (auto* record = ui.node(pane)->kind.get<node::ScrollPaneData>()) {
    record->content_width = c.w;
    record->content_height = c.h;
    record->viewport_width = vw;
    record->viewport_height = vh;
    record->v_bar_shown = v_shown;
    record->h_bar_shown = h_shown;
  }
  bar_range(ui, data.v_bar, data.v_min, data.v_max, vh, c.h);
  bar_range(ui, data.h_bar, data.h_min, data.h_max, vw, c.w);

  const double view_w = snap_up(ui, pane, vw);
  const double view_h = snap_up(ui, pane, vh);
  ui.resize(data.viewport, view_w, view_h);
  ui.relocate(data.viewport, in.left, in.top);
  if (const node::Node* v = ui.node(data.viewport); v && v->clip) ui.set_size(*v->clip, view_w, view_h);
  ui.resize(data.content_holder, view_w, view_h);
  if (resizable_content) ui.resize(*data.content, snap_up(ui, pane, c.w), snap_up(ui, pane, c.h));
  if (data.content) ui.relocate(*data.content, 0, 0);

  const bool corner = v_shown && h_shown;
  show_part(ui, data.corner, corner);
  if (corner) {
    const node::Node* v = ui.node(data.v_bar);
    const node::Node* h = ui.node(data.h_bar);
    ui.resize(data.corner, snap_up(ui, pane, vb), snap_up(ui, pane, hb));
    ui.relocate(data.corner, snap_position(ui, pane, v->layout_x), snap_position(ui, pane, h->layout_y));
  }
  if (auto* record = ui.node(pane)->kind.get<node::ScrollPaneData>()) {
    record->viewport_record = {in.left, in.top, view_w, view_h};
  }
  apply_scroll(ui, pane);
  ui.layout_node(data.v_bar);
  ui.layout_node(data.h_bar);
}

void apply_scroll(ui::Ui& ui, NodeId pane) {
  const node::Node* n = ui.node(pane);
  const auto* data = n ? n->kind.get<node::ScrollPaneData>() : nullptr;
  if (!data) return;
  auto offset = [](double content, double viewport, double value, double min, double max) {
    const double product = max - min > 0 ? (content - viewport) * (-value / (max - min)) : 0;
    return product < 0 ? product : 0.0;
  };
  const double x = snap_position(ui, pane, offset(data->content_width, data->viewport_width, data->h_value, data->h_min,
                                                  data->h_max));
  const double y = snap_position(ui, pane, offset(data->content_height, data->viewport_height, data->v_value,
                                                  data->v_min, data->v_max));
  const NodeId holder = data->content_holder;
  const double hx = data->h_bar_shown || data->content_width > data->viewport_width ? x : 0;
  const double hy = data->v_bar_shown || data->content_height > data->viewport_height ? y : 0;
  const double h_value = data->h_value;
  const double v_value = data->v_value;
  const NodeId h_bar = data->h_bar;
  const NodeId v_bar = data->v_bar;
  if (node::Node* h = ui.node(holder); h && (h->layout_x != hx || h->layout_y != hy)) {
    ui.relocate(holder, hx, hy);
    ui.request_paint(holder);
  }
  for (auto [bar, value] : {std::pair{v_bar, v_value}, std::pair{h_bar, h_value}}) {
    auto* b = ui.node(bar) ? ui.node(bar)->kind.get<node::ScrollBarData>() : nullptr;
    if (!b || b->value == value) continue;
    b->value = value;
    ui.position_thumb(bar);
  }
}

}  // namespace dori_ui::controls

namespace dori_ui::ui {

namespace {

double& scroll_value(node::ScrollPaneData& data, bool vertical) { return vertical ? data.v_value : data.h_value; }

double limit_scroll_value(const node::ScrollPaneData& data, double value, bool vertical) {
  return vertical ? std::clamp(value, data.v_min, data.v_max) : std::clamp(value, data.h_min, data.h_max);
}

// Limits the value to the axis' range and, when it changed, stores it,
// moves the content and fires the axis' change event.
void apply_scroll_value(Ui& ui, NodeId pane, double value, bool vertical) {
  node::Node* n = ui.node(pane);
  auto* data = n ? n->kind.get<node::ScrollPaneData>() : nullptr;
  if (!data) return;
  const double limited = limit_scroll_value(*data, value, vertical);
  if (limited == scroll_value(*data, vertical)) return;
  scroll_value(*data, vertical) = limited;
  controls::apply_scroll(ui, pane);
  ui.fire(pane, vertical ? event::kVScrollChanged : event::kHScrollChanged);
}

// A value set from outside the glide ends it.
void set_scroll_value(Ui& ui, NodeId pane, double value, bool vertical) {
  node::Node* n = ui.node(pane);
  auto* data = n ? n->kind.get<node::ScrollPaneData>() : nullptr;
  if (!data) return;
  if (limit_scroll_value(*data, value, vertical) != scroll_value(*data, vertical)) ui.stop_glide(pane);
  apply_scroll_value(ui, pane, value, vertical);
}

}  // namespace

void Ui::set_hvalue(NodeId pane, double x) { set_scroll_value(*this, pane, x, false); }
void Ui::set_vvalue(NodeId pane, double y) { set_scroll_value(*this, pane, y, true); }
void Ui::apply_hvalue(NodeId pane, double x) { apply_scroll_value(*this, pane, x, false); }
void Ui::apply_vvalue(NodeId pane, double y) { apply_scroll_value(*this, pane, y, true); }

}  // namespace dori_ui::ui
