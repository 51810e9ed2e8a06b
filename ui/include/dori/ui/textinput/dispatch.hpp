#pragma once
// The input dispatcher: filters from the window root down to the target,
// then handlers from the target up, each node's built-in behaviour after
// its handlers, until a handler consumes the event.

#include "dori/ui/event/event.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::textinput {

event::InputEvent handle_input(ui::Ui& ui, node::NodeId target, event::InputEvent event);

}  // namespace dori_ui::textinput
