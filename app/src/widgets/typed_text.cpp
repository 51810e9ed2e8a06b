/*
 * Carries typed text over from one build of a node tree to the next. typed_texts records the
 * filled fields under a root, and put_back finds their counterparts in the new tree and writes
 * text and selection back. Node ids do not survive a rebuild, so both use the same walk and match
 * fields by type name, prompt and position among equals.
 */
#include "dori/launcher/widgets/typed_text.hpp"

#include <functional>
#include <map>
#include <tuple>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Each field under the root with what tells it from the others, in tree
// order; the inner fields of controls (a combo box's editor) are theirs.
void each_field(const Ui& ui, NodeId root,
                const std::function<void(NodeId, const dori_ui::node::TextInputData&, TypedText)>& visit) {
  // Counts the fields met so far per type and prompt. Empty fields count too: if the second of two
  // equal fields is filled, it is kept with nth 1 although it is the sole text saved.
  std::map<std::pair<std::string, std::string>, std::size_t> seen;
  std::vector<NodeId> pending{root};
  while (!pending.empty()) {
    const NodeId id = pending.back();
    pending.pop_back();
    const dori_ui::node::Node* n = ui.node(id);
    if (!n) continue;
    if (const auto* input = n->kind.get<dori_ui::node::TextInputData>(); input && !n->internal && !input->masked) {
      TypedText spot;
      spot.type_name = std::string(n->type_name);
      spot.prompt = input->prompt ? std::string(*input->prompt) : std::string();
      spot.nth = seen[{spot.type_name, spot.prompt}]++;
      visit(id, *input, std::move(spot));
    }
    // Pushed in reverse so that the first child is popped first. The node is read again here after
    // the visit, so visit must not change the tree.
    pending.insert(pending.end(), n->children.rbegin(), n->children.rend());
  }
}

}  // namespace

std::vector<TypedText> typed_texts(const Ui& ui, NodeId root) {
  std::vector<TypedText> out;
  each_field(ui, root, [&out](NodeId, const dori_ui::node::TextInputData& input, TypedText spot) {
    if (input.text.empty()) return;
    spot.text = input.text;
    spot.anchor = input.anchor;
    spot.caret = input.caret;
    spot.edited = !input.undo.empty();
    out.push_back(std::move(spot));
  });
  return out;
}

void put_back(Ui& ui, NodeId root, const std::vector<TypedText>& texts) {
  if (texts.empty()) return;
  std::vector<std::pair<NodeId, const TypedText*>> found;
  each_field(ui, root, [&](NodeId id, const dori_ui::node::TextInputData& input, const TypedText& spot) {
    for (const TypedText& kept : texts) {
      if (std::tie(kept.type_name, kept.prompt, kept.nth) != std::tie(spot.type_name, spot.prompt, spot.nth)) continue;
      // A text the new build filled in by itself gives way only to one the user had edited; an
      // empty field takes any kept text.
      const bool wanted = input.text.empty() || kept.edited;
      if (input.editable && input.text != kept.text && wanted) found.emplace_back(id, &kept);
      return;
    }
  });
  // Set after the walk: a field's listener may build parts of the tree again.
  for (const auto& [field, kept] : found) {
    // Setting an earlier field may have destroyed this one.
    if (!ui.live(field)) continue;
    ui.set_input_text(field, kept->text);
    dori_ui::textinput::set_selection(ui, field, kept->anchor, kept->caret);
  }
}

}  // namespace dori_launcher::widgets
