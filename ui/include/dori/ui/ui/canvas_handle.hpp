#pragma once
// What Ui::canvas gives: a drawing context and the Canvas node it is meant
// for. Whoever draws sizes the context before first use.

#include "dori/canvas/context.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {

struct CanvasHandle {
  dori_canvas::context::Context context;
  node::NodeId node;
};

}  // namespace dori_ui::ui
