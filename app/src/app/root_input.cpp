#include "dori/launcher/app/root_input.hpp"

#include <chrono>
#include <memory>
#include <string_view>

#include "dori/launcher/app/page.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;

constexpr auto kUserFocusWindow = std::chrono::milliseconds(400);

// The last pointer or Tab press, and whether the focused text input took the
// focus right after one.
struct FocusTracker {
  std::optional<dori::clock::SteadyTime> last_action;
  bool user_focused = false;
};

thread_local FocusTracker t_focus;

bool is_text_input(const Ui& ui, NodeId id) {
  const dori_ui::node::Node* n = ui.node(id);
  if (!n) return false;
  const std::string_view type = n->type_name;
  return type == "TextArea" || type == "TextField" || type == "PasswordField";
}

}  // namespace

std::optional<NodeId> focused_text_input(const Ui& ui, std::size_t window) {
  if (window >= ui.windows().size()) return std::nullopt;
  const std::optional<NodeId> focused = ui.windows()[window].focused;
  if (!focused || !is_text_input(ui, *focused)) return std::nullopt;
  return focused;
}

void install_text_focus(Ui& ui, std::size_t window, NodeId root) {
  t_focus = {};
  const auto note_action = [] { t_focus.last_action = dori::clock::steady_now(); };
  ui.add_event_handler(root, EventType::Pressed, [note_action](Ui&, InputEvent&) { note_action(); }, true);
  ui.add_event_handler(
      root, EventType::KeyPressed,
      [note_action](Ui&, InputEvent& event) {
        if (event.key == dori_ui::event::key::kTab) note_action();
      },
      true);
  auto focus_owner = std::make_shared<const std::function<void(Ui&, std::size_t)>>([](Ui& u, std::size_t w) {
    const bool recent =
        t_focus.last_action && dori::clock::steady_now() - *t_focus.last_action < kUserFocusWindow;
    t_focus.user_focused = focused_text_input(u, w) && recent;
  });
  ui.windows()[window].handlers.push_back({dori_ui::event::kWindowFocusOwnerChanged, std::move(focus_owner)});
}

bool user_focused() { return t_focus.user_focused; }

bool typing_in_field(const Ui& ui, std::size_t window) {
  const std::optional<NodeId> field = focused_text_input(ui, window);
  return field && (t_focus.user_focused || !ui.text(*field).empty());
}

void install_arcade_keys(const AppPtr& app, Ui& ui) {
  const shell::Shell handles = app->shell_handles();
  install_text_focus(ui, handles.window, handles.window_root);
  for (const EventType type : {EventType::KeyPressed, EventType::KeyReleased, EventType::KeyTyped}) {
    ui.add_event_handler(handles.window_root, type, pages::table().home.arcade_key, true);
  }
}

void install_glass_refresh(Ui& ui, NodeId root, std::function<void(Ui&, NodeId)> refresh) {
  // The tree's edit count after the last refresh: a layout with nothing
  // added, moved or restyled by class since walks nothing.
  auto walked_at = std::make_shared<std::optional<std::uint64_t>>();
  ui.on(root, dori_ui::event::kLayoutFinished, [walked_at, refresh = std::move(refresh)](Ui& u, NodeId node) {
    if (*walked_at == u.tree_edits()) return;
    refresh(u, node);
    *walked_at = u.tree_edits();
  });
}

void install_search_shortcut(Ui& ui, std::size_t window) {
  dori_ui::ui::Shortcut shortcut;
  shortcut.window = window;
  shortcut.modifiers.command = true;
  shortcut.key = dori_ui::event::key::letter('k');
  shortcut.action = std::make_shared<const std::function<void(Ui&)>>([window](Ui& u) {
    const shell::Shell handles = app()->shell_handles();
    // A dialog over the window takes the keys: the search beneath it waits.
    if (!handles.top_bar || dori_ui::event::key_layer(u, window)) return;
    u.set_visible(handles.top_bar->search_holder, true);
    u.focus(handles.top_bar->search_field);
    // The player asked for the field: the letters typed next are the
    // search's, not the arcade's.
    t_focus.user_focused = focused_text_input(u, window) == handles.top_bar->search_field;
  });
  ui.add_shortcut(std::move(shortcut));
}

}  // namespace dori_launcher::app
