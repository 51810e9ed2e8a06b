#pragma once

#include "dori/ui/node/kind.hpp"

namespace dori_ui::ui {

// The kind of the plain StackPane parts inside controls.
inline node::Kind stack_pane() { return node::Kind::plain(node::KindTag::StackPane); }

}  // namespace dori_ui::ui
