#pragma once
// A text field's pause: an action that runs once the field's text has
// stayed the same for a while, through a restartable animation that shows
// nothing. UI thread.

#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::widgets {

// Every change of the field's text restarts a wait of `ms`; its end runs
// the action. The wait's animation is held for the field until it is gone.
void after_typing_pause(dori_ui::ui::Ui& ui, NodeId field, double ms, UiClosure action);

}  // namespace dori_launcher::widgets
