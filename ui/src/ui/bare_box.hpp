#pragma once

#include <algorithm>

#include "dori/ui/paint/background.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

// A layout box with no border, effect or clip of its own and no background
// but see-through ones: its size changes none of its pixels, and the
// children its layout moves or sizes mark where they drew and where they
// draw.
inline bool bare_box(const Ui& ui, const node::Node& n) {
  switch (n.kind.tag()) {
    case node::KindTag::Region:
    case node::KindTag::Pane:
    case node::KindTag::HBox:
    case node::KindTag::VBox:
    case node::KindTag::StackPane:
    case node::KindTag::FlowPane:
    case node::KindTag::GridPane:
    case node::KindTag::BorderPane:
      break;
    default:
      return false;
  }
  const style::Style* style = n.computed.get();
  if (n.clip || !style || !style->borders.empty() || style->effect) return false;
  const auto see_through = [](const style::BackgroundLayer& layer) { return paint::transparent(layer.paint); };
  if (!std::all_of(style->backgrounds.begin(), style->backgrounds.end(), see_through)) return false;
  // A spinner's parts are drawn by their indicator.
  const node::Node* parent = n.parent ? ui.node(*n.parent) : nullptr;
  return !parent || parent->kind.tag() != node::KindTag::Progress;
}

}  // namespace dori_ui::ui
