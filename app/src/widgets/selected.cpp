#include "dori/launcher/widgets/selected.hpp"

#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

bool is_selected(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  const auto* label = n ? n->kind.get<dori_ui::node::LabelData>() : nullptr;
  return label && label->selected;
}

}  // namespace dori_launcher::widgets
