#pragma once
// A control's pause: an action that runs once the control's text or value
// has stayed the same for a while, through a restartable animation that shows
// nothing. UI thread.

#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::widgets {

// Every change of the field's text restarts a wait of `ms`; its end runs
// the action. The wait's animation is held for the field until it is gone.
// Every `change` event of the node restarts a wait of `ms`; its end runs
// the action. The wait's animation is held for the node until it is gone.
void after_pause(dori_ui::ui::Ui& ui, NodeId node, dori_ui::event::EventKind change, double ms, UiClosure action);
// after_pause on the field's text changes.
void after_typing_pause(dori_ui::ui::Ui& ui, NodeId field, double ms, UiClosure action);

}  // namespace dori_launcher::widgets
