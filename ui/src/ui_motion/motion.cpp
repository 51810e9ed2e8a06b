/*
 * Scales controls up under the pointer and down when pressed, and frees finished animations.
 * Handlers on a root node find the control to move by walking up from the event's target, then
 * hand it to scale_motion. The remover of the running motion is kept as a property on the node
 * itself, so a new motion can end the previous one first. Entrances elsewhere share the clean-up
 * through play_and_clean_up.
 */
#include "dori/ui/ui_motion/motion.hpp"

#include <any>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/pickers/combo_base.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"
#include "ui/running_motion.hpp"

namespace dori_ui::ui_motion {

namespace {

using node::NodeId;

constexpr const char* kMotionKey = "dori.motion";

// The remover of the node's running pointer motion, if any.
anim::Action running_motion(const ui::Ui& ui, NodeId node) {
  const node::Node* n = ui.node(node);
  if (!n || !n->properties) return nullptr;
  const auto it = n->properties->find(kMotionKey);
  if (it == n->properties->end()) return nullptr;
  const auto* remove = std::any_cast<anim::Action>(&it->second);
  // The pointer form of any_cast yields null for a value of another type instead of throwing, so
  // such a property counts as no motion.
  return remove ? *remove : nullptr;
}

bool candidate(const ui::Ui& ui, NodeId id, const node::Node& n) {
  const auto* label = n.kind.get<node::LabelData>();
  return (label && label->flavour >= node::kButton && label->flavour <= node::kHyperlink) ||
         n.kind.tag() == node::KindTag::ComboBox || n.type_name == "MenuButton" || pickers::is_combo_base(ui, id) ||
         ui.has_class(id, "motion-card");
}

}  // namespace

// Takes over the composite and its parts: both are removed when it finishes, parts first. The
// finish handler must be set before play. If the composite no longer exists, nothing happens and
// the children are left as they are.
void play_and_clean_up(ui::Ui& ui, std::size_t composite, std::vector<std::size_t> children) {
  anim::Animation* rec = ui.animation(composite);
  if (!rec) return;
  rec->set_on_finished(anim::make_action([composite, children = std::move(children)](ui::Ui& u) {
    for (std::size_t child : children) u.remove_animation(child);
    u.remove_animation(composite);
  }));
  ui.play(composite);
}

void scale_motion(ui::Ui& ui, NodeId node, double scale, double duration_ms) {
  // Ends the earlier motion first, so that two animations don't drive the same node's scale at
  // once.
  if (const anim::Action previous = running_motion(ui, node)) (*previous)(ui);
  const std::size_t a = ui.scale_to(node, {}, {scale, scale}, duration_ms);
  ui.animation(a)->set_interpolator(entrance_spline());
  const anim::Action remove = anim::remove_animation_action(ui, a);
  ui.set_property(node, kMotionKey, remove);
  ui.animation(a)->set_on_finished(anim::make_action([node, remove](ui::Ui& u) {
    clear_motion(u, node);
    (*remove)(u);
  }));
  ui.play(a);
}

// The nearest matching node at or above the start wins. A "no-motion" class, a single-line text
// input or a disabled match ends the search with nothing, even if a node further up would match.
std::optional<NodeId> motion_target(const ui::Ui& ui, NodeId node) {
  for (std::optional<NodeId> at = node; at;) {
    const node::Node* n = ui.node(*at);
    if (!n || ui.has_class(*at, "no-motion")) return std::nullopt;
    if (const auto* input = n->kind.get<node::TextInputData>(); input && !input->multiline) return std::nullopt;
    if (candidate(ui, *at, *n)) {
      if (event::disabled_in_chain(ui, *at)) return std::nullopt;
      return at;
    }
    at = n->parent;
  }
  return std::nullopt;
}

double lift_scale(const ui::Ui& ui, NodeId target) {
  if (ui.has_class(target, "motion-card")) return 1.012;
  const double width = ui.bounds_in_local(target).width;
  // Wider nodes grow by a smaller factor, which keeps the edge movement modest: 100 wide at 1.05
  // gains 5, 200 at 1.025 gains 5, 300 at 1.012 gains 3.6. Exactly 260 still takes 1.025, and
  // exactly 120 takes 1.05.
  return width > 260 ? 1.012 : width > 120 ? 1.025 : 1.05;
}

void install_pointer_motion(ui::Ui& ui, NodeId root) {
  using event::EventType;
  using event::InputEvent;
  // The bubbling hover events reach the root for every node under the
  // pointer; only a node that is its own target moves on hover.
  ui.add_event_handler(root, EventType::EnteredTarget, [](ui::Ui& u, InputEvent& e) {
    if (motion_target(u, e.target) == e.target) scale_motion(u, e.target, lift_scale(u, e.target), 140);
  });
  ui.add_event_handler(root, EventType::ExitedTarget, [](ui::Ui& u, InputEvent& e) {
    if (motion_target(u, e.target) == e.target) scale_motion(u, e.target, 1.0, 180);
  });
  ui.add_event_handler(root, EventType::Pressed, [](ui::Ui& u, InputEvent& e) {
    // Unlike hover, a press on a part inside a control moves the control.
    if (const std::optional<NodeId> t = motion_target(u, e.target)) scale_motion(u, *t, 0.955, 70);
  });
  ui.add_event_handler(root, EventType::Released, [](ui::Ui& u, InputEvent& e) {
    if (const std::optional<NodeId> t = motion_target(u, e.target)) {
      const node::Node* n = u.node(*t);
      // Returns to the lifted size while the pointer is still over the node, otherwise to its
      // natural size.
      scale_motion(u, *t, n && (n->state & node::kHover) ? lift_scale(u, *t) : 1.0, 160);
    }
  });
}

// True when a running animation targets the node or one of its ancestors.
bool motion_at_or_above(const ui::Ui& ui, NodeId node) {
  return ui::running_target(ui, [&ui, node](const anim::Target& target) {
    for (std::optional<NodeId> at = node; at;) {
      if (*at == target.node) return true;
      const node::Node* n = ui.node(*at);
      at = n ? n->parent : std::nullopt;
    }
    return false;
  });
}

}  // namespace dori_ui::ui_motion
