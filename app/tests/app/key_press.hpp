#pragma once
// A key event dispatched to window 0's key target, as the event loop does.

#include "dori/ui/event/event.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::testing {

// Whether the key event was taken before it reached the focused node.
inline bool key_taken(dori_ui::ui::Ui& ui, dori_ui::event::Key key, dori_ui::event::Modifiers modifiers = {},
                      dori_ui::event::EventType type = dori_ui::event::EventType::KeyPressed) {
  dori_ui::event::InputEvent e;
  e.type = type;
  e.key = key;
  e.modifiers = modifiers;
  return dori_ui::textinput::handle_input(ui, dori_ui::event::key_target(ui, 0), e).consumed;
}

}  // namespace dori_launcher::testing
