#pragma once
// A single primary-button click delivered to a node as the window's input
// routing delivers it.

#include <utility>

#include "dori/ui/event/event.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::testing {

inline void primary_click(dori_ui::ui::Ui& ui, dori_ui::node::NodeId target) {
  dori_ui::event::InputEvent e;
  e.type = dori_ui::event::EventType::Clicked;
  e.button = dori_ui::event::MouseButton::Primary;
  e.click_count = 1;
  e.target = target;
  dori_ui::textinput::handle_input(ui, target, std::move(e));
}

// The primary button let go over a node, as at the end of a drag.
inline void primary_release(dori_ui::ui::Ui& ui, dori_ui::node::NodeId target) {
  dori_ui::event::InputEvent e;
  e.type = dori_ui::event::EventType::Released;
  e.button = dori_ui::event::MouseButton::Primary;
  e.target = target;
  dori_ui::textinput::handle_input(ui, target, std::move(e));
}

}  // namespace dori_launcher::testing
