#pragma once
// Home's flow card: the main column over the window backdrop's picture,
// seen through a rounded outline with a thin light edge along it. The
// outline steps in at the sides below the top section while the lower
// section holds anything.

#include <optional>
#include <string>
#include <typeindex>

#include "dori/ui/node/custom.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::home {

using dori_ui::node::NodeId;

// The card's behaviour (type name "FlowCard"): the content column fills the
// card; each layout pass writes the outline into the picture's overlay and
// the edge, and makes the picture a view onto the glass under the card
// (read where the card stands as it is painted).
class FlowCard final : public dori_ui::node::Custom {
 public:
  // Home's nodes: the top and lower sections inside the content column,
  // the content column, the picture (unmanaged), the SVG path overlaying
  // the picture and the edge path (unmanaged).
  FlowCard(NodeId top, NodeId lower, NodeId content, NodeId picture, NodeId picture_outline, NodeId edge)
      : top_(top), lower_(lower), content_(content), picture_(picture), outline_(picture_outline), edge_(edge) {}

  std::type_index type_identity() const override { return typeid(FlowCard); }
  bool draws_with_time() const override { return false; }  // nothing of its own
  void layout_children(dori_ui::ui::Ui& ui, NodeId node) override;
  std::optional<double> min_height(dori_ui::ui::Ui& ui, NodeId node, double width) override;
  std::optional<double> pref_width(dori_ui::ui::Ui& ui, NodeId node, double height) override;
  std::optional<double> pref_height(dori_ui::ui::Ui& ui, NodeId node, double width) override;

 private:
  NodeId top_;
  NodeId lower_;
  NodeId content_;
  NodeId picture_;
  NodeId outline_;
  NodeId edge_;
};

// The SVG path of a card `width` x `height` whose step sits at `step`: a
// rounded rectangle (radius 30) when the step is at the bottom (within
// 1 px), else the full width down to the step and 36 narrower on each side
// below it (step corners 18, lower corners 22). Numbers carry one decimal.
std::string flow_card_outline(double width, double height, double step);

}  // namespace dori_launcher::screens::home
