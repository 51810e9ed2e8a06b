/*
 * Builds the launcher's message, confirm and error dialogs and shows them over the shell's window.
 * Each path makes a DialogSpec, turns it into a handle with build, sets the result handler if it
 * needs one, and ends in show_over_shell. That last step needs the installed app and a built
 * shell, so these calls belong on the UI thread after start-up. confirm_delete_profile builds on
 * confirm and carries the deletion through to the home page.
 */
#include "dori/launcher/app/dialogs.hpp"

#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/launcher/widgets/open_folder.hpp"
#include "dori/launcher/widgets/alert.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::app {

using dori_ui::ui::Ui;
namespace dialog = dori_ui::dialog;

namespace {

using dori_ui::layout::kGrowAlways;

using widgets::text_label;

// The most of a launch error's details the dialog shows.
constexpr double kDetailsMaxHeight = 260;
// Limits what the label has to lay out; the height limit above bounds only how much room it takes.
constexpr std::size_t kDetailsShownCharacters = 4000;

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

void on_press(Ui& ui, NodeId button, std::function<void(Ui&)> action) {
  widgets::set_action(ui, button, std::make_shared<const std::function<void(Ui&)>>(std::move(action)));
}

}  // namespace

// Clears the input's editable flag and also the matching pseudo-class, so that style rules for
// :editable stop applying. A node that is not a text input only gets the style change.
void make_read_only(Ui& ui, NodeId area) {
  if (dori_ui::node::Node* n = ui.node(area)) {
    if (auto* input = n->kind.get<dori_ui::node::TextInputData>()) input->editable = false;
  }
  ui.set_pseudo_class(area, "editable", false);
  ui.restyle(area);
}

// Throws a Fault if the shell isn't built.
void show_over_shell(Ui& ui, dialog::DialogHandle& handle) {
  const shell::Shell shell = app()->shell_handles();
  dialog::show(ui, shell.window, handle);
}

void show_alert(Ui& ui, dialog::AlertKind kind, std::string_view title, std::optional<std::string> header,
                std::string_view content) {
  dialog::DialogSpec spec = widgets::alert(ui, kind);
  spec.title = std::string(title);
  spec.header = std::move(header);
  spec.content = std::string(content);
  dialog::DialogHandle handle = dialog::build(ui, spec);
  // Replaces whatever handler build left with one that ignores the result, since an alert has no
  // follow-up.
  handle.on_result->reset();
  *handle.on_result = [](Ui&, dialog::DialogResult) {};
  show_over_shell(ui, handle);
}

// Shows a question and runs on_ok only if the user agrees. It returns without waiting for the
// answer, so whatever depends on it belongs in on_ok, which must own the data it uses.
void confirm(Ui& ui, std::string_view title, std::string header, std::optional<std::string> content,
             std::function<void(Ui&)> on_ok) {
  dialog::DialogSpec spec = widgets::alert(ui, 3);
  spec.title = std::string(title);
  spec.header = std::move(header);
  spec.content = std::move(content);
  dialog::DialogHandle handle = dialog::build(ui, spec);
  *handle.on_result = [on_ok = std::move(on_ok)](Ui& u, const dialog::DialogResult& result) {
    // An empty result, as from a dialog dismissed without a button, does nothing. Both the code
    // and the label must be those of the OK button.
    if (result && result->code == 'O' && result->label == "OK") on_ok(u);
  };
  show_over_shell(ui, handle);
}

// Asks first, then deletes in the background and goes home. The profile is taken by value because
// it has to last through both the dialog and the job.
void confirm_delete_profile(Ui& ui, dori_core::instance::Instance profile) {
  // Built before the profile is moved into the callback below; after the move its name could no
  // longer be relied on.
  const std::string header = "Delete \"" + profile.name.value_or("") + "\"?";
  confirm(
      ui, "Delete Profile", header, "This deletes its mods, saves, and config. This can't be undone.",
      [profile = std::move(profile)](Ui& u) {
        const AppPtr a = app();
        // Deleting walks the folder tree: off the UI thread.
        widgets::background(
            u,
            [data_dir = a->env().data_dir, profile] { return dori_core::instance::delete_profile(data_dir, profile); },
            [](Ui& v, dori::Status deleted) {
              const AppPtr current = app();
              if (!deleted) current->show_message(v, "Delete Profile", deleted.error().text());
              // Runs after a failed deletion too, because some of the files may already be gone.
              current->refresh_play_data(v);
              {
                // The selection is reset before navigate, so the home page opens on the first
                // entry and not on an index that belonged to the deleted profile. The borrow ends
                // with this block, leaving navigate free to take the state.
                auto state = current->state().borrow_mut();
                state->target_index = 0;
                state->reselect_by_index = true;
              }
              current->navigate(v, "home");
            });
      });
}

// The body node takes the place of header and content text, and Close is the only button.
dialog::DialogSpec close_only_spec(std::string_view title, NodeId body) {
  dialog::DialogSpec spec;
  spec.title = std::string(title);
  spec.custom_content = body;
  spec.buttons.push_back({"Close", 'C'});
  return spec;
}

// Lays out an icon and title, the message and, if they add anything, the details with their
// buttons. The folder button sits in the details' row, so a folder passed without usable details
// shows nothing.
dialog::DialogSpec error_dialog_spec(Ui& ui, std::string_view title, std::string_view message,
                                     const std::optional<std::string>& details,
                                     const std::optional<std::filesystem::path>& folder) {
  const NodeId icon = ui.label(dori_ui::node::kLabel, "Label", {"label", "error-dialog-icon"}, "\u26A0");
  const NodeId head = ui.hbox({icon, text_label(ui, "error-dialog-title", title, true)}, 10);
  const NodeId body = ui.vbox({head, text_label(ui, "error-dialog-message", message, true)}, 12);
  ui.set_padding(body, {4, 4, 4, 4});
  ui.set_pref_width(body, 520);
  // Details that only say the message again are left out.
  if (details && !blank(*details) &&
      dori_core::files::trim_java(*details) != dori_core::files::trim_java(message)) {
    // Wrapped from their first character and as tall as their text; a long
    // log ends in "..." (Copy Details gives it whole).
    const NodeId area =
        text_label(ui, "error-details-area", dori::utf8::shorten(*details, kDetailsShownCharacters), true);
    // Width is left unbounded so the text can fill the dialog, while the height stops at
    // kDetailsMaxHeight.
    ui.set_max_size(area, dori_ui::layout::kUnbounded, kDetailsMaxHeight);
    ui.insert_child(body, Ui::kEnd, area);
    const NodeId copy = ui.button("Copy Details");
    on_press(ui, copy, [text = *details](Ui& u) { widgets::copy_to_clipboard(u, text); });
    const NodeId row = ui.hbox({copy}, 8);
    if (folder) {
      const NodeId open = ui.button("Open Folder");
      on_press(ui, open, [dir = *folder](Ui& u) { widgets::open_made_folder(u, dir, {}); });
      ui.insert_child(row, Ui::kEnd, open);
    }
    ui.insert_child(body, Ui::kEnd, row);
  }
  return close_only_spec(title, body);
}

void show_error_dialog(Ui& ui, std::string_view title, std::string_view message, std::optional<std::string> details,
                       std::optional<std::filesystem::path> folder) {
  (void)app()->shell_handles();  // the Fault before anything is built
  dialog::DialogHandle handle = dialog::build(ui, error_dialog_spec(ui, title, message, details, folder));
  show_over_shell(ui, handle);
}

}  // namespace dori_launcher::app
