// Laying out a node and the dirty part of its subtree, parent before child.

#include "dori/ui/textinput/scroll.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/steps.hpp"

namespace dori_ui::ui {

// Lays out a node and then goes down into its visible children and its clip. A node marked dirty
// itself has its children arranged by the rule for its kind; one with only a dirty subtree is
// passed through, and a clean one ends the descent. Both flags are cleared before the work, so a
// mark made during it survives for a later round. The node is looked up again afterwards because a
// custom layout may have removed it. The child list is copied because deeper layouts may change
// it. Hidden children are skipped with their flags intact; showing one asks for layout, which
// marks the way down to it again.
void Ui::layout_node(NodeId id) {
  node::Node* n = node(id);
  if (!n) return;
  ++layout_visits_;
  if (n->layout_dirty) {
    n->layout_dirty = n->layout_subtree_dirty = false;
    switch (n->kind.tag()) {
      case node::KindTag::Region:
      case node::KindTag::Pane:
      case node::KindTag::Group:
        for (NodeId c : managed_children(id)) autosize(c);
        break;
      case node::KindTag::HBox: {
        const std::optional<css::Pos> alignment = n->computed->alignment;
        // A row aligned on a baseline never fills, even when its box asks for it.
        layout_box(id, true, n->kind.box_fill() && !(alignment && layout::is_baseline(*alignment)));
        break;
      }
      case node::KindTag::VBox: layout_box(id, false, n->kind.box_fill()); break;
      case node::KindTag::StackPane: layout::layout_stack_pane(*this, id); break;
      case node::KindTag::FlowPane: layout::layout_flow_pane(*this, id); break;
      case node::KindTag::GridPane: layout::layout_grid_pane(*this, id); break;
      case node::KindTag::BorderPane: layout::layout_border_pane(*this, id); break;
      case node::KindTag::TextFlow: layout::layout_text_flow_children(*this, id); break;
      case node::KindTag::Custom: {
        // Kept alive for the call; it may change the tree.
        const std::shared_ptr<node::Custom> custom = *n->kind.custom();
        custom->layout_children(*this, id);
        break;
      }
      case node::KindTag::Label:
      case node::KindTag::ListView:
      case node::KindTag::ChoiceList:
      case node::KindTag::TitledPane:
      case node::KindTag::ComboBox:
      case node::KindTag::Wrapper:
      case node::KindTag::Slider:
      case node::KindTag::Progress:
      case node::KindTag::ScrollBar:
      case node::KindTag::ScrollPane: layout_control(id); break;
      case node::KindTag::TextInput: textinput::layout_input(*this, id); break;
      default: break;
    }
  } else if (n->layout_subtree_dirty) {
    n->layout_dirty = n->layout_subtree_dirty = false;
  } else {
    return;
  }
  const node::Node* again = node(id);
  if (!again) return;
  std::vector<NodeId> below = again->children;
  if (again->clip) below.push_back(*again->clip);
  for (NodeId c : below) {
    const node::Node* child = node(c);
    if (child && child->visible) layout_node(c);
  }
}

}  // namespace dori_ui::ui
