#pragma once

#include "dori/ui/css/declared.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/style/style.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::style {

// The computed style of a live node from its declarations (taken over),
// its code-set values and its ancestors' computed styles. For each
// property: an author or inline declaration, else the code-set value, else
// a base-sheet declaration, else the property's default; a value that does
// not convert counts as absent. The node itself is not changed.
Style compute_style(const ui::Ui& ui, node::NodeId node, css::DeclaredMap declared);

}  // namespace dori_ui::style
