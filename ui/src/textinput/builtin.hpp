#pragma once
// The built-in reactions of controls to input events, run in the bubble
// phase after a node's own handlers while the event is unconsumed.

#include "dori/ui/event/event.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::textinput {

// `e` is in the coordinates of `id`; may consume it.
void builtin_input(ui::Ui& ui, node::NodeId id, event::InputEvent& e);
// That of text fields and areas (textinput/text_input.cpp): presses and
// drags place the caret and the selection, keys move and edit, typed text
// is inserted.
void text_input_behaviour(ui::Ui& ui, node::NodeId id, event::InputEvent& e);

}  // namespace dori_ui::textinput
