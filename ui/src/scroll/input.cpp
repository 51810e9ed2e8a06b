/*
 * Turns input events into scroll positions for panes, scroll bars, lists and text areas. Each
 * handler first checks that the node is of the kind it serves, has the new position worked out by
 * a helper or a clamp, and stores it. A wheel turn is consumed only when there is a new position,
 * so otherwise it is left for an outer node. Changes made on a bar reach the pane, list or text
 * area through sync_scroll_bar_owner.
 */
#include "scroll/input.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "controls/layout_steps.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/scroll/arithmetic.hpp"
#include "dori/ui/scroll/glide.hpp"
#include "dori/ui/textinput/model.hpp"
#include "dori/ui/textinput/scroll.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::scroll {

namespace {

using event::EventType;
using event::MouseButton;
using node::NodeId;
namespace key = event::key;

// Quick smooth wheel turns add up from the running glide's targets.
Values wheel_base(const ui::Ui& ui, NodeId id, bool smooth, Values current) {
  const std::shared_ptr<Glide> glide = glide_state(ui, id);
  // With the position at 120 on its way to 300, the next notch counts from 300. Counting from 120
  // would lose the part of the earlier notches not yet covered.
  if (smooth && glide && glide->active) return {glide->target_h, glide->target_v};
  return current;
}

// Unconsumed when the pane cannot move, so an outer pane scrolls instead.
void pane_wheel(ui::Ui& ui, NodeId id, const node::ScrollPaneData& pane, event::InputEvent& e) {
  const bool smooth = !e.precise && smooth_scroll_enabled();
  const Values base = wheel_base(ui, id, smooth, {pane.h_value, pane.v_value});
  const std::optional<Values> next = pane_wheel_target(pane, base, e.delta_x, e.delta_y, e.precise);
  if (!next) return;
  if (smooth) {
    ui.glide_to(id, next->h, next->v);
  } else {
    // The glide has to end first, or its next frame would pull the pane back towards the old
    // target.
    ui.stop_glide(id);
    ui.apply_hvalue(id, next->h);
    ui.apply_vvalue(id, next->v);
  }
  e.consumed = true;
}

// Vertical only, never gliding, and only while the pane itself has focus.
void pane_keys(ui::Ui& ui, NodeId id, const node::ScrollPaneData& pane, event::InputEvent& e) {
  if (ui.focused_node(e.window) != id) return;
  // Stays empty for Home and End, which set the value directly. Other keys leave through the
  // default case with the event unconsumed.
  std::optional<double> pixels;
  switch (e.key) {
    case key::kUp: pixels = -10.0; break;
    case key::kDown: pixels = 10.0; break;
    case key::kPageUp: pixels = -pane.viewport_height; break;
    case key::kPageDown: pixels = pane.viewport_height; break;
    case key::kHome: ui.set_vvalue(id, pane.v_min); break;
    case key::kEnd: ui.set_vvalue(id, pane.v_max); break;
    default: return;
  }
  if (pixels) {
    // The keys above are consumed even when no new value comes back here, unlike the wheel.
    if (const std::optional<double> v = pane_value_after_pixels(pane, *pixels)) ui.set_vvalue(id, *v);
  }
  e.consumed = true;
}

}  // namespace

void pane_input(ui::Ui& ui, NodeId id, event::InputEvent& e) {
  node::Node* n = ui.node(id);
  auto* pane = n ? n->kind.get<node::ScrollPaneData>() : nullptr;
  if (!pane) return;
  switch (e.type) {
    case EventType::Pressed:
      if (e.button == MouseButton::Primary && pane->pannable) {
        // Keeps the pointer and both values as they were at the press, for pan_values to work from
        // on later drags.
        pane->pan = node::ScrollPan{e.scene_x, e.scene_y, pane->h_value, pane->v_value};
      }
      return;
    case EventType::Released:
      pane->pan.reset();
      return;
    case EventType::Dragged: {
      // Without a stored press there is nothing to pan from, and pannable may have been switched
      // off since the press.
      if (!pane->pannable || !pane->pan) return;
      const Values next = pan_values(*pane, e.scene_x, e.scene_y);
      ui.set_hvalue(id, next.h);
      ui.set_vvalue(id, next.v);
      return;
    }
    case EventType::Scroll: {
      // pane_wheel holds its pane by reference while it calls into ui, which changes the node. The
      // copy keeps the numbers steady and the reference valid through those calls.
      const node::ScrollPaneData state = *pane;
      pane_wheel(ui, id, state, e);
      return;
    }
    case EventType::KeyPressed: {
      const node::ScrollPaneData state = *pane;
      pane_keys(ui, id, state, e);
      return;
    }
    default: return;
  }
}

void bar_input(ui::Ui& ui, NodeId id, event::InputEvent& e) {
  node::Node* n = ui.node(id);
  auto* bar = n ? n->kind.get<node::ScrollBarData>() : nullptr;
  if (!bar) return;
  // Position along the bar's length, the only direction that matters for the thumb.
  const double coordinate = bar->vertical ? e.y : e.x;
  if (e.type == EventType::Pressed && e.button == MouseButton::Primary) {
    // Pressing the thumb moves nothing yet; it notes the grab point and the value there, which
    // later drags are measured from.
    if (event::is_ancestor_or_self(ui, bar->thumb, e.target)) {
      bar->drag = node::ScrollDrag{coordinate, bar->value};
      return;
    }
    // Whatever is neither thumb nor button counts as track.
    BarPart part = BarPart::Track;
    if (event::is_ancestor_or_self(ui, bar->decrement_button, e.target)) part = BarPart::Decrement;
    if (event::is_ancestor_or_self(ui, bar->increment_button, e.target)) part = BarPart::Increment;
    const node::Node* thumb = ui.node(bar->thumb);
    const double thumb_at = thumb ? (bar->vertical ? thumb->layout_y : thumb->layout_x) : 0;
    // The last argument tells on which side of the thumb the press fell: with the thumb at 40, a
    // press at 25 gives true and one at 60 gives false.
    controls::set_bar_value(ui, id, bar_press_value(*bar, part, coordinate < thumb_at));
    sync_scroll_bar_owner(ui, id);
  } else if (e.type == EventType::Released) {
    // The release of any button ends the drag.
    bar->drag.reset();
  } else if (e.type == EventType::Dragged && bar->drag) {
    // Consumed even when bar_drag_value has no value to give.
    e.consumed = true;
    if (const std::optional<double> value = bar_drag_value(*bar, coordinate)) controls::set_bar_value(ui, id, *value);
    sync_scroll_bar_owner(ui, id);
  }
}

void list_wheel(ui::Ui& ui, NodeId id, event::InputEvent& e) {
  const node::Node* n = ui.node(id);
  const auto* list = n ? n->kind.get<node::ListViewData>() : nullptr;
  if (!list) return;
  const css::Insets in = ui.insets(id);
  const double max = list_max_offset(*list, n->height, in.top, in.bottom);
  const bool smooth = !e.precise && smooth_scroll_enabled();
  const double base = wheel_base(ui, id, smooth, {0, list->scroll_offset}).v;
  const std::optional<double> next = list_wheel_target(base, max, e.delta_y, e.precise);
  if (!next) return;
  if (smooth) {
    // Lists have no horizontal target; the 0 matches the one glide_position reports for them.
    ui.glide_to(id, 0, *next);
  } else {
    // As with panes, a glide left running would overwrite the offset stored next.
    ui.stop_glide(id);
    set_list_offset(ui, id, *next);
  }
  e.consumed = true;
}

void text_area_wheel(ui::Ui& ui, NodeId id, event::InputEvent& e) {
  const node::Node* n = ui.node(id);
  const auto* input = n ? n->kind.get<node::TextInputData>() : nullptr;
  if (!input || !input->multiline) return;
  const double max = textinput::max_scroll_y(ui, id);
  // Written as a negation so that a NaN also counts as nothing to scroll.
  if (!(max > 0)) return;
  auto* record = ui.node(id)->kind.get<node::TextInputData>();
  // The delta is subtracted: from 30, a delta of 40 would give -10 and is held at 0, while a delta
  // of -40 gives 70 if max allows it.
  const double next = std::clamp(record->scroll_y - e.delta_y, 0.0, max);
  // At either end the clamp returns the old offset, and the event stays unconsumed for an outer
  // node.
  if (next == record->scroll_y) return;
  record->scroll_y = next;
  textinput::sync_scroll_bar(ui, id);
  ui.request_paint(id);
  e.consumed = true;
}

void sync_scroll_bar_owner(ui::Ui& ui, NodeId bar) {
  const node::Node* b = ui.node(bar);
  const auto* data = b ? b->kind.get<node::ScrollBarData>() : nullptr;
  node::Node* parent = data && b->parent ? ui.node(*b->parent) : nullptr;
  if (!parent) return;
  // Value and owner are copied out before the setters below run, so that nothing is read through
  // these node pointers afterwards.
  const double value = data->value;
  const NodeId owner = *b->parent;
  if (const auto* pane = parent->kind.get<node::ScrollPaneData>()) {
    // The bar is matched by its id, so a scroll bar that is merely a child of the pane moves
    // nothing.
    if (pane->v_bar == bar) ui.set_vvalue(owner, value);
    if (pane->h_bar == bar) ui.set_hvalue(owner, value);
    return;
  }
  if (auto* input = parent->kind.get<node::TextInputData>()) {
    input->scroll_y = value;
    ui.request_paint(owner);
    return;
  }
  // A list's bar lives in the list's virtual flow.
  const std::optional<NodeId> list = parent->kind.get<node::ListViewData>() ? std::optional{owner} : parent->parent;
  const node::Node* l = list ? ui.node(*list) : nullptr;
  const auto* list_data = l ? l->kind.get<node::ListViewData>() : nullptr;
  // Only the list's own bar may move it; a bar inside one of its other children ends here.
  if (!list_data || list_data->scroll_bar != bar) return;
  // Moving the bar takes over from a wheel glide that may still be under way.
  ui.stop_glide(*list);
  set_list_offset(ui, *list, value);
}

}  // namespace dori_ui::scroll
