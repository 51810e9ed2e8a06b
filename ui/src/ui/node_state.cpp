// Node state that style sheets and layout react to: selection, activation,
// expansion; and small tree and handler edits shared by routing and callers.

#include <algorithm>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

void Ui::detach_from(NodeId parent, NodeId child) {
  if (const node::Node* n = node(child); n && n->parent == parent) detach(child);
}

void Ui::remove_event_handler(NodeId id, std::uint64_t handler_id) {
  if (node::Node* n = node(id)) {
    std::erase_if(n->input_handlers, [&](const node::InputHandler& h) { return h.key == handler_id; });
  }
}

void Ui::set_selected(NodeId id, bool selected) {
  node::Node* n = node(id);
  auto* label = n ? n->kind.get<node::LabelData>() : nullptr;
  if (!label || (label->selected == selected && !label->indeterminate)) return;
  label->selected = selected;
  label->indeterminate = false;
  const std::uint32_t group = label->toggle_group;
  set_pseudo_class(id, "selected", selected);
  set_pseudo_class(id, "indeterminate", false);
  fire(id, event::kSelectedChanged);
  if (!selected || group == 0) return;
  for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
    const node::Node* other = nodes_[i].get();
    const auto* member = other && other->occupied ? other->kind.get<node::LabelData>() : nullptr;
    if (i != id.index && member && member->toggle_group == group) set_selected({i, other->generation}, false);
  }
}

void Ui::activate(NodeId id) {
  node::Node* n = node(id);
  const auto* label = n ? n->kind.get<node::LabelData>() : nullptr;
  if (!label) return;
  switch (label->flavour) {
    case node::kToggleButton:
    case node::kCheckBox:
      // A selected member of a toggle group stays selected.
      if (!(label->selected && label->toggle_group != 0)) set_selected(id, !label->selected);
      break;
    case node::kRadioButton:
      if (!label->selected) set_selected(id, true);
      break;
    case node::kHyperlink:
      n->kind.get<node::LabelData>()->visited = true;
      set_pseudo_class(id, "visited", true);
      break;
    default: break;
  }
  if (!live(id) || event::disabled_in_chain(*this, id)) return;
  event::InputEvent action;
  action.type = event::EventType::Action;
  action.window = window_of(id).value_or(0);
  textinput::handle_input(*this, id, std::move(action));
}

void Ui::set_expanded(NodeId id, bool expanded) {
  node::Node* n = node(id);
  auto* pane = n ? n->kind.get<node::TitledPaneData>() : nullptr;
  if (!pane || pane->expanded == expanded) return;
  pane->expanded = expanded;
  set_pseudo_class(id, "expanded", expanded);
  const double target = expanded ? 1.0 : 0.0;
  // A new expand or collapse stops the one still running on the pane.
  if (const auto it = pane_animations_.find(id); it != pane_animations_.end()) {
    const auto [index, identity] = it->second;
    pane_animations_.erase(it);
    const anim::Animation* rec = animation(index);
    if (rec && rec->run_counter == identity.lock()) remove_animation(index);
  }
  if (pane->animated && window_of(id)) {
    auto get = std::make_shared<const std::function<double(Ui&)>>([id, target](Ui& ui) {
      const node::Node* p = ui.node(id);
      const auto* d = p ? p->kind.get<node::TitledPaneData>() : nullptr;
      return d ? d->expansion : target;
    });
    auto set = std::make_shared<const std::function<void(Ui&, double)>>([id](Ui& ui, double fraction) {
      node::Node* p = ui.node(id);
      if (auto* d = p ? p->kind.get<node::TitledPaneData>() : nullptr) d->expansion = fraction;
      ui.request_layout(id);
    });
    const std::size_t index =
        add_animation(anim::AnimationKind::Timeline, {},
                      {{350.0, {{target, anim::Interpolator::ease_both(), anim::Target::custom(set, get)}}, nullptr}},
                      350.0);
    anim::Animation* rec = animation(index);
    rec->set_on_finished(anim::remove_animation_action(*this, index));
    pane_animations_[id] = {index, rec->run_counter};
    play(index);
  } else {
    pane->expansion = target;
  }
  request_layout(id);
  fire(id, event::kExpandedChanged);
}

}  // namespace dori_ui::ui
