#pragma once
// The rows or columns a FlowPane's children fall into.

#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::layout {

// One child's area in a run, relative to the content box.
struct RunRect {
  node::NodeId node;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct FlowRun {
  std::vector<RunRect> rects;
  double width = 0;
  double height = 0;
  double baseline = 0;
};

}  // namespace dori_ui::layout
