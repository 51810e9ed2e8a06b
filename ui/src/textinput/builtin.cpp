// Built-in input of button-like labels, combo boxes, menu buttons, list
// views, list choices, titled panes and sliders; scrolling input is in
// scroll/input.cpp, that of text inputs in textinput/text_input.cpp.

#include "textinput/builtin.hpp"

#include <algorithm>
#include <optional>

#include "dori/ui/event/key.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"
#include "scroll/input.hpp"

namespace dori_ui::textinput {

namespace {

using event::EventType;
using event::MouseButton;
using node::NodeId;
namespace key = event::key;

bool key_pressed(const event::InputEvent& e, event::Key k) { return e.type == EventType::KeyPressed && e.key == k; }

bool primary(const event::InputEvent& e, EventType type) {
  return e.type == type && e.button == MouseButton::Primary;
}

// Climbs the parents from the node, which counts as being inside itself. A missing or stale node
// ends the climb with false.
bool inside(const ui::Ui& ui, NodeId ancestor, NodeId node) {
  for (std::optional<NodeId> at = node; at && ui.live(*at); at = ui.node(*at)->parent) {
    if (*at == ancestor) return true;
  }
  return false;
}

// Enter activates on press, Space and the primary button on release. Labels of the plain flavour
// do not react, and the event is left unconsumed in all cases.
void button_input(ui::Ui& ui, NodeId id, node::LabelData& label, const event::InputEvent& e) {
  if (label.flavour == node::kLabel) return;
  const node::Node* n = ui.node(id);
  // The event is in the node's own coordinates, so its box runs from 0 to its width and height,
  // edges included. A release after dragging off the button does nothing.
  const bool released_inside =
      primary(e, EventType::Released) && e.x >= 0 && e.y >= 0 && e.x <= n->width && e.y <= n->height;
  const bool space_released = e.type == EventType::KeyReleased && e.key == key::kSpace;
  if (key_pressed(e, key::kEnter) || space_released || released_inside) ui.activate(id);
}

// Opens or closes the control's popup, unless the press closed it just now.
void toggle_popup(ui::Ui& ui, NodeId id, bool guarded) {
  if (guarded && ui.popup_recently_closed(id)) {
    // The mark works once: it is removed here, so the next press opens the popup again.
    ui.pointer().popup_closed_at.erase(id);
    return;
  }
  ui.set_showing(id, !(ui.node(id)->state & node::kShowing));
}

// The branches that handle the event share the consuming line at the end. Up and Down are thus
// consumed even at the ends of the list, where the selection stays.
void combo_input(ui::Ui& ui, NodeId id, const node::ComboBoxData& combo, event::InputEvent& e) {
  if (key_pressed(e, key::kEnter) || key_pressed(e, key::kSpace)) {
    toggle_popup(ui, id, false);
  } else if (key_pressed(e, key::kUp)) {
    // The test for more than 0 comes first because the index is unsigned and would wrap around.
    // Without a selection, Up changes nothing.
    if (combo.selected && *combo.selected > 0) ui.select(id, *combo.selected - 1);
  } else if (key_pressed(e, key::kDown)) {
    // Without a selection, Down picks the first item. With three items and index 2 selected, next
    // is 3 and fails the test below.
    const std::size_t next = combo.selected ? *combo.selected + 1 : 0;
    if (next < combo.items.size()) ui.select(id, next);
  } else if (primary(e, EventType::Pressed)) {
    // A press in the editor of an editable combo box stays unconsumed and leaves the popup as it
    // is.
    if (combo.editable && inside(ui, combo.editor, e.target)) return;
    ui.focus(id);
    toggle_popup(ui, id, true);
  } else {
    return;
  }
  e.consumed = true;
}

void menu_button_input(ui::Ui& ui, NodeId id, event::InputEvent& e) {
  if (key_pressed(e, key::kEnter) || key_pressed(e, key::kSpace) || key_pressed(e, key::kDown) ||
      primary(e, EventType::Pressed)) {
    // Guarded for keys too, unlike the combo box, where only the mouse press is.
    toggle_popup(ui, id, true);
    e.consumed = true;
  }
}

void list_input(ui::Ui& ui, NodeId id, std::optional<std::size_t> selected, std::size_t count,
                event::InputEvent& e) {
  const bool up = key_pressed(e, key::kUp);
  if (!up && !key_pressed(e, key::kDown)) return;
  // Consumed before the empty check, so that Up and Down do not travel on from an empty list
  // either.
  e.consumed = true;
  if (count == 0) return;
  // Without a selection, both keys select the first item.
  std::size_t index = 0;
  if (selected && up) index = *selected > 0 ? *selected - 1 : 0;
  // The count is not zero here, so the subtraction cannot wrap. With five items and index 4
  // selected, Down gives min(5, 4) and stays at 4.
  if (selected && !up) index = std::min(*selected + 1, count - 1);
  ui.set_list_selection(id, index);
}

// Relies on the order of the slider's children: a press in the second starts a drag and leaves the
// value, a press in the first also moves the value to the pointer. Presses and releases are not
// consumed.
void slider_input(ui::Ui& ui, NodeId id, node::SliderData& slider, event::InputEvent& e) {
  const node::Node* n = ui.node(id);
  const double position = slider.vertical ? e.y : e.x;
  const std::optional<ui::SliderTrack> track = ui.slider_track(id);
  if (primary(e, EventType::Pressed) && n->children.size() >= 2) {
    if (inside(ui, n->children[1], e.target)) {
      slider.dragging = true;
    } else if (inside(ui, n->children[0], e.target) && track) {
      const double value = ui::slider_value_at(slider, *track, position);
      slider.dragging = true;
      ui.set_slider_value_snapped(id, value);
    }
  } else if (e.type == EventType::Released) {
    const bool was = slider.dragging;
    slider.dragging = false;
    // During a drag the value follows the pointer without snapping; the release snaps it. A
    // release without a drag must not touch the value.
    if (was) ui.set_slider_value_snapped(id, slider.value);
  } else if (e.type == EventType::Dragged && slider.dragging && track) {
    ui.set_slider_value(id, ui::slider_value_at(slider, *track, position));
    e.consumed = true;
  } else if (e.type == EventType::KeyPressed) {
    const double step = ui::slider_key_step(slider);
    std::optional<double> value;
    // Left and Down lower the value, Right and Up raise it, whichever way the slider lies. Other
    // keys leave the value unset and pass on unconsumed.
    if (e.key == key::kLeft || e.key == key::kDown) value = slider.value - step;
    if (e.key == key::kRight || e.key == key::kUp) value = slider.value + step;
    if (e.key == key::kHome) value = slider.min;
    if (e.key == key::kEnd) value = slider.max;
    if (!value) return;
    ui.set_slider_value_snapped(id, *value);
    e.consumed = true;
  }
}

// Only while focused: steps without wrapping; at an end the key passes.
void choice_input(ui::Ui& ui, NodeId id, const node::ChoiceListData& choice, event::InputEvent& e) {
  if (ui.focused_node(e.window) != id) return;
  std::size_t index = choice.selected;
  // Adding to the index rather than subtracting from the size keeps the test right for an empty
  // list.
  if (key_pressed(e, key::kRight) && index + 1 < choice.items.size()) {
    ++index;
  } else if (key_pressed(e, key::kLeft) && index > 0) {
    --index;
  } else {
    return;
  }
  ui.select(id, index);
  e.consumed = true;
}

// A collapsible pane toggles on Space while focused and on a primary
// release inside its title bar.
void titled_pane_input(ui::Ui& ui, NodeId id, const node::TitledPaneData& pane, event::InputEvent& e) {
  if (!pane.collapsible) return;
  const bool space = key_pressed(e, key::kSpace) && ui.focused_node(e.window) == id;
  // The release may come from a child of the title bar, since the target's parents are searched.
  if (!space && !(primary(e, EventType::Released) && inside(ui, pane.title_bar, e.target))) return;
  ui.set_expanded(id, !pane.expanded);
  e.consumed = true;
}

}  // namespace

// The order of the tests matters. Scroll panes and scroll bars get all their events, wheel
// included; for the other kinds a wheel event ends before the control's own behaviour, and only
// list views and text inputs use it.
void builtin_input(ui::Ui& ui, NodeId id, event::InputEvent& e) {
  node::Node* n = ui.node(id);
  if (!n) return;
  if (n->kind.get<node::ScrollPaneData>()) {
    scroll::pane_input(ui, id, e);
    return;
  }
  if (n->kind.get<node::ScrollBarData>()) {
    scroll::bar_input(ui, id, e);
    return;
  }
  if (e.type == EventType::Scroll) {
    if (n->kind.get<node::ListViewData>()) scroll::list_wheel(ui, id, e);
    if (n->kind.get<node::TextInputData>()) scroll::text_area_wheel(ui, id, e);
    return;
  }
  if (n->kind.get<node::TextInputData>()) {
    text_input_behaviour(ui, id, e);
  } else if (auto* label = n->kind.get<node::LabelData>()) {
    button_input(ui, id, *label, e);
  } else if (const auto* combo = n->kind.get<node::ComboBoxData>()) {
    // Works on a copy, so that changes made to the record by calls into the Ui do not alter what
    // combo_input reads.
    const node::ComboBoxData state = *combo;
    combo_input(ui, id, state, e);
  } else if (n->kind.get<node::WrapperData>()) {
    menu_button_input(ui, id, e);
  } else if (const auto* list = n->kind.get<node::ListViewData>()) {
    list_input(ui, id, list->selected, list->item_count, e);
  } else if (const auto* choice = n->kind.get<node::ChoiceListData>()) {
    choice_input(ui, id, *choice, e);
  } else if (const auto* pane = n->kind.get<node::TitledPaneData>()) {
    const node::TitledPaneData state = *pane;
    titled_pane_input(ui, id, state, e);
  } else if (auto* slider = n->kind.get<node::SliderData>()) {
    // Passed by reference because the drag flag is kept in the node's record between events.
    slider_input(ui, id, *slider, e);
  }
}

}  // namespace dori_ui::textinput
