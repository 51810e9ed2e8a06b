#include "dori/launcher/widgets/field_draft.hpp"

#include <memory>
#include <optional>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

bool keep_draft(const Ui& ui, NodeId field, FieldDraft& draft) {
  const dori_ui::node::Node* n = ui.node(field);
  const auto* input = n ? n->kind.get<dori_ui::node::TextInputData>() : nullptr;
  if (!input) return false;
  draft.text = input->text;
  draft.anchor = input->anchor;
  draft.caret = input->caret;
  if (const std::optional<std::size_t> window = ui.window_of(field)) {
    draft.focused = ui.focused_node(*window) == field;
  }
  return true;
}

NodeId draft_field(Ui& ui, const FieldDraft& draft) {
  const NodeId field = ui.text_field(draft.text, false, "text-field", "TextField");
  dori_ui::textinput::set_selection(ui, field, draft.anchor, draft.caret);
  return field;
}

void focus_when_shown(Ui& ui, NodeId field) {
  if (ui.window_of(field)) {
    ui.focus(field);
    return;
  }
  // The tree the field is built in reaches the window later, in one move
  // or through a few parents; the first arrival gives the focus, no later one.
  auto waiting = std::make_shared<bool>(true);
  ui.on(field, dori_ui::event::kSceneChanged, [waiting](Ui& u, NodeId f) {
    if (!*waiting || !u.window_of(f)) return;
    *waiting = false;
    u.focus(f);
  });
}

}  // namespace dori_launcher::widgets
