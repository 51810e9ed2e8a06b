/*
 * Decides whether a key event belongs to the arcade. An active arcade is offered presses, releases
 * and typed keys unless the user is typing in a field. Otherwise a plain press of an opening key
 * on the home page creates the arcade's node and passes that same press on. The event is marked
 * consumed when the arcade used it or was opened by it, and is left alone in other cases.
 */
#include "dori/launcher/screens/home/arcade/keys.hpp"

#include <optional>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/root_input.hpp"
#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home::arcade {
namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;

// Something other than the shell's own layers and the arcade card is the
// front-most node at the centre of its own box.
bool shown_over_shell(const Ui& ui, const shell::Shell& handles) {
  const std::optional<app::NodeId> card = tile();
  for (const app::NodeId child : ui.children(handles.window_root)) {
    if (!ui.live(child) || child == handles.root || (card && child == *card)) continue;
    if (handles.backdrop && child == handles.backdrop->root()) continue;
    if (ui.has_class(child, "warm-up-holder")) continue;
    if (ui.node(child)->visible && shows_on_top(ui, handles.window, child)) return true;
  }
  return false;
}

Phase phase_of(EventType type) {
  if (type == EventType::KeyReleased) return Phase::Released;
  if (type == EventType::KeyTyped) return Phase::Typed;
  // Any type besides released and typed counts as a press, so pass key events only.
  return Phase::Pressed;
}

}  // namespace

void route_key(Ui& ui, InputEvent& event) {
  const Phase phase = phase_of(event.type);
  const app::AppPtr owner = app::app();
  const shell::Shell handles = owner->shell_handles();
  const bool typing = app::typing_in_field(ui, handles.window);
  if (is_active()) {
    if (!typing && on_key(ui, event.key, phase, event.modifiers.control)) event.consumed = true;
    // Returns even for an unused key, so the opening path below never runs for an active arcade.
    return;
  }
  if (phase != Phase::Pressed || typing) return;
  if (event.modifiers.control || event.modifiers.alt || event.modifiers.command) return;
  if (!opens_arcade(arcade_key(event.key))) return;
  std::optional<app::NodeId> stage;
  {
    // Only the stage id is copied out, and the borrow ends with this block, before ensure_node
    // runs with the same owner.
    auto state = owner->state().borrow();
    if (state->home_parts && state->page == "home") stage = state->home_parts->stage;
  }
  if (!stage || !ui.window_of(*stage) || shown_over_shell(ui, handles)) return;
  ensure_node(owner, ui);
  // With no arcade to take the key, the event goes on unconsumed.
  if (!current()) return;
  on_key(ui, event.key, Phase::Pressed, false);
  event.consumed = true;
}

}  // namespace dori_launcher::screens::home::arcade
