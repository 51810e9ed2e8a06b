/*
 * Turns input events on the window into cue requests. A press climbs from its target to the first
 * node that settles the matter, while an action is judged on its target alone. Both ask the same
 * debounce, so an action right after a sounding press stays silent. Hovers have their own
 * debounce, and moves only ask for a warm-up.
 */
#include "ui_sounds/filters.hpp"

#include <algorithm>
#include <memory>

#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/pickers/combo_base.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui_sounds {

namespace {

using node::NodeId;

// The key a Clicked handler carries in a node's input_handlers: the slot base plus the event
// type's value.
constexpr std::uint64_t kClickedSlot =
    ui::Ui::kHandlerSlot + static_cast<std::uint64_t>(event::EventType::Clicked);

// A range test on the flavour constants: it relies on their order, and a constant added between
// kButton and kHyperlink counts as button-like too.
bool button_like(const node::Node& n) {
  const auto* label = n.kind.get<node::LabelData>();
  return label && label->flavour >= node::kButton && label->flavour <= node::kHyperlink;
}

bool combo_or_menu(const node::Node& n) {
  return n.kind.tag() == node::KindTag::ComboBox || n.type_name == "MenuButton";
}

bool has_clicked_handler(const node::Node& n) {
  return std::any_of(n.input_handlers.begin(), n.input_handlers.end(),
                     [](const node::InputHandler& h) { return h.key == kClickedSlot; });
}

// What a press on the node does: the press filter's sources make a click;
// button-like labels leave their sound to the action.
enum class PressRole { None, Source, ButtonLike };

// Combo boxes and menu buttons are tested before the label kind, so a menu button built on a label
// is still a Source.
PressRole press_role(const ui::Ui& ui, NodeId id, const node::Node& n) {
  if (combo_or_menu(n)) return PressRole::Source;
  if (n.kind.tag() == node::KindTag::Label) return button_like(n) ? PressRole::ButtonLike : PressRole::None;
  return pickers::is_combo_base(ui, id) ? PressRole::Source : PressRole::None;
}

bool hover_source(const ui::Ui& ui, NodeId id, const node::Node& n) {
  if (combo_or_menu(n) || button_like(n)) return true;
  if (n.kind.tag() != node::KindTag::Label && pickers::is_combo_base(ui, id)) return true;
  // Unlike a press, a hover needs the hand cursor besides the Clicked handler.
  return has_clicked_handler(n) && n.computed && n.computed->cursor == css::Cursor::Hand;
}

}  // namespace

bool Debounce::pass() {
  const dori::clock::WallTime now = dori::clock::wall_now();
  if (last_) {
    if (now < *last_) return false;
    // The count is cut to whole milliseconds: with a limit of 40, 39.9 ms reads as 39 and is
    // dropped. A dropped sound leaves last_ alone, so the limit runs from the last one that
    // passed.
    if (std::chrono::duration_cast<std::chrono::milliseconds>(now - *last_).count() < limit_ms_) return false;
  }
  last_ = now;
  return true;
}

std::string_view action_cue(const ui::Ui& ui, NodeId node) {
  const std::vector<std::string> classes = ui.classes(node);
  const auto has = [&](std::string_view name) { return std::find(classes.begin(), classes.end(), name) != classes.end(); };
  if (has("sidebar-nav")) return "page";
  if (has("nav-item") || has("topnav-tab") || has("segmented-button") || has("tw-nav-item")) return "tab";
  return "click";
}

void on_press(FilterState& state, ui::Ui& ui, event::InputEvent& event) {
  if (event.button != event::MouseButton::Primary) return;
  if (event::disabled_in_chain(ui, event.target)) return;
  for (std::optional<NodeId> at = event.target; at;) {
    const node::Node* n = ui.node(*at);
    if (!n) return;
    const PressRole role = press_role(ui, *at, *n);
    // Leaves without asking the debounce, so that the action that follows can still sound.
    if (role == PressRole::ButtonLike) return;
    if (role == PressRole::Source || has_clicked_handler(*n)) {
      if (state.press.pass()) play_click();
      return;
    }
    at = n->parent;
  }
}

void on_action(FilterState& state, ui::Ui& ui, event::InputEvent& event) {
  if (!state.press.pass()) return;
  const node::Node* n = ui.node(event.target);
  if (!n) return;
  if (n->type_name == "MenuButton") {
    play(action_cue(ui, event.target));
    return;
  }
  const auto* label = n->kind.get<node::LabelData>();
  if (!label || label->flavour == node::kLabel) return;
  if (label->flavour == node::kButton || label->flavour == node::kHyperlink) {
    play(action_cue(ui, event.target));
  } else {
    // The remaining flavours sound by the selected state as it stands when this handler runs.
    play(label->selected ? "toggle_on" : "toggle_off");
  }
}

void on_hover(FilterState& state, ui::Ui& ui, event::InputEvent& event) {
  const node::Node* n = ui.node(event.target);
  if (!n || event::disabled_in_chain(ui, event.target)) return;
  // pass() stores the time, so it comes last: a target that makes no hover sound must not use up
  // the 71 ms.
  if (hover_source(ui, event.target, *n) && state.hover.pass()) play("hover");
}

void on_move(ui::Ui&, event::InputEvent&) { warm_up(); }

}  // namespace dori_ui::ui_sounds
