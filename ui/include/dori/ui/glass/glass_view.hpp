#pragma once
// An image view onto the window backdrop's glass: it shows the part of the
// published glass picture that lies under its anchor, read as the view is
// painted, so that it stays right through every move of the anchor (an
// entrance sliding it in, a translate, a scroll) with no layout to line it
// up again. The view lies in its anchor or over it and moves with it.

#include <optional>

#include "dori/ui/node/node_id.hpp"
#include "dori/ui/ui/glass_source.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::glass {

// What such a view keeps as its node data.
struct GlassView {
  node::NodeId anchor;
};

// The rectangle of the published glass picture under the anchor's box where
// it stands in the window now; none while no backdrop publishes its glass,
// or for an anchor without width or outside every window.
std::optional<ui::GlassRect> glass_under(const ui::Ui& ui, node::NodeId anchor);

}  // namespace dori_ui::glass
