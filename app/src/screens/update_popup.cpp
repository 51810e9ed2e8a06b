/*
 * Builds the update popup as a column under the window root and remembers, per thread, which App
 * it was opened for. show() returns without a popup when the App has no shell. Otherwise it hands
 * each button's action the popup's node, so the action can remove the popup itself. actions()
 * supplies a pair of such buttons, and both fade the popup out.
 */
#include "dori/launcher/screens/update_popup.hpp"

#include <memory>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/updates.hpp"
#include "dori/launcher/widgets/fade_out.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"

// A plain column of the popup's texts and buttons until the popup itself
// comes with the settings and updates screens.
namespace dori_launcher::screens::update_popup {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The App the open popup belongs to; a popup ends with its App.
thread_local std::weak_ptr<app::App> t_open_for;

NodeId line(Ui& ui, std::string_view text) { return ui.label(dori_ui::node::kLabel, "Label", {"label"}, text); }

}  // namespace

bool showing() { return !t_open_for.expired(); }

void show(Ui& ui, Content content) {
  const app::AppPtr a = app::app();
  if (!a->has_shell()) return;
  const NodeId popup = ui.vbox({line(ui, content.overline), line(ui, content.versions), line(ui, content.title),
                                line(ui, content.notes), line(ui, content.note)},
                               8);
  ui.add_class(popup, "update-popup");
  for (Button& b : content.buttons) {
    const NodeId button = ui.button(b.text);
    widgets::set_action(ui, button,
                        std::make_shared<const std::function<void(Ui&)>>([popup, action = std::move(b.action)](Ui& u) {
                          // Cleared before the action runs, so an action that calls show() again
                          // keeps the new mark; clearing afterwards would wipe it.
                          t_open_for.reset();
                          if (action) action(u, popup);
                        }));
    ui.insert_child(popup, Ui::kEnd, button);
  }
  ui.insert_child(a->shell_handles().window_root, Ui::kEnd, popup);
  t_open_for = a;
}

std::vector<Button> actions(const dori_system::update_service::Release& release) {
  return {Button{"Install in background",
                 [release](Ui& ui, NodeId popup) {
                   widgets::fade_out_and_remove(ui, popup);
                   app::background_update(app::app(), ui, release);
                 }},
          Button{"Maybe later", [](Ui& ui, NodeId popup) { widgets::fade_out_and_remove(ui, popup); }}};
}

std::vector<dori_core::Json> release_posts(const std::optional<dori_core::Json>&, std::string_view) { return {}; }

void show_ready(Ui&, const dori_system::update_service::Release&) {}

}  // namespace dori_launcher::screens::update_popup
