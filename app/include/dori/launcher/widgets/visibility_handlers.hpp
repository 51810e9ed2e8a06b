#pragma once
// Handler bodies that keep nodes shown or hidden in step with another node:
// a mirror of a node's visibility, nodes shown while an input holds text, a
// placeholder shown over an empty input that is not focused, and a node
// closed when its input is left blank. Each returns the callback to register
// on the firing node (`dori_ui::ui::Ui::on`); the `follow_*` helpers
// register it on the events it needs. Every change goes through
// `Ui::set_visible`, so only a real change requests layout and fires.

#include <vector>

#include "dori/ui/node/node.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// On the visibility event of a node: `same` takes its visibility, `opposite`
// the other one.
dori_ui::node::ChangeCallback visibility_mirror(dori_ui::node::NodeId same, dori_ui::node::NodeId opposite);

// On the text event of an input: the nodes (one or two) visible exactly when
// its text is not empty.
dori_ui::node::ChangeCallback shown_while_filled(std::vector<dori_ui::node::NodeId> nodes);

// On the focus and text events of an input: the node visible exactly when
// the input is not focused and its text is empty.
dori_ui::node::ChangeCallback placeholder(dori_ui::node::NodeId node);

// On the focus event of an input: when it is not focused and its text is
// blank (empty or white space only), the node is hidden; otherwise nothing.
dori_ui::node::ChangeCallback close_when_left_blank(dori_ui::node::NodeId node);

// Registers `shown_while_filled` on the input's text event and applies it
// once at once.
void follow_text(dori_ui::ui::Ui& ui, dori_ui::node::NodeId input, std::vector<dori_ui::node::NodeId> nodes);

// Registers `placeholder` on the input's focus and text events.
void follow_placeholder(dori_ui::ui::Ui& ui, dori_ui::node::NodeId input, dori_ui::node::NodeId node);

}  // namespace dori_launcher::widgets
