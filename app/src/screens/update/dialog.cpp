// The update dialog and the repair dialog: what they show and the update
// run behind the update dialog's primary button.

#include "dori/launcher/screens/update/dialog.hpp"

#include <compare>
#include <memory>
#include <utility>

#include "dori/core/mods/version_compare.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/updates.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/update_flow/repair.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::update_dialog {

namespace {

using dori_system::update_service::Release;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace dialog = dori_ui::dialog;

// The same text is the button's label, its lookup key and part of the close rule, so the three
// have to stay equal.
constexpr std::string_view kLater = "Later";

// What the update run changes in the dialog.
struct UpdateNodes {
  NodeId status;
  NodeId primary;
  NodeId later;
  NodeId bar;
  NodeId log;
  NodeId tag;
};

// How the run ended when it did not fail.
struct Ending {
  // True only after a hand-over to the installer; update_done then quits the launcher instead of
  // giving the buttons back.
  bool restarting = false;
  std::string message;
};

// Splits the two kinds of release: a newer one replaces the launcher as well, any other brings
// only mod jars.
bool launcher_update(const Release& release) { return release.newer; }

std::string joined_builds(const Release& release) {
  std::string out;
  for (const auto& build : release.mod_builds) {
    if (!out.empty()) out += ", ";
    out += build.key;
  }
  return out;
}

// The content's box: spacing 10, 4 above.
NodeId column(Ui& ui, const std::vector<NodeId>& children) {
  const NodeId box = ui.vbox(children, 10);
  ui.set_padding(box, {4, 0, 0, 0});
  return box;
}

// The bar, the version tag and the status line both dialogs show under
// their text.
struct Progress {
  NodeId bar;
  NodeId tag;
  NodeId status;
};
Progress progress_nodes(Ui& ui) {
  const NodeId bar = ui.progress_bar(-1);
  // Without a maximum the bar can stretch to the width of the dialog.
  ui.set_max_width(bar, dori_ui::layout::kUnbounded);
  // Hidden until a run starts; start_update and run_repair show it.
  ui.set_visible(bar, false);
  return {bar, widgets::text_label(ui, "version-tag", ""), widgets::text_label(ui, "update-dialog-status", "", true)};
}

// Runs on the worker and touches no nodes; everything the user sees on the way goes through the
// reporters. The mod jars come first because a launcher hand-over ends this process, and a failure
// there returns before the launcher is touched.
dori::Result<Ending> run_update(const dori_system::update_service::UpdateService& us, const Release& release,
                                const Reporters& report) {
  if (!release.mod_builds.empty()) {
    if (auto st = dori_system::update_flow::update_mod_jars(us, release, report.status, report.progress); !st) {
      return st.error();
    }
  }
  if (launcher_update(release)) {
    auto applied = dori_system::update_flow::apply(us, release, report.status, report.progress);
    if (!applied) return applied.error();
    if (applied->handed_over) {
      // The update flow has started the new launcher itself when it restarts.
      return Ending{true, us.restart_started ? "Installed - restarting Dori Client..."
                                             : "Installing - Dori Client closes and starts again by itself when it's done."};
    }
    // The user finishes this install by hand, so the launcher stays open and only says what to do.
    if (us.opened_in_package_installer) {
      return Ending{false, "Opened the update in your package installer - install it there, then start Dori again."};
    }
    return Ending{false, "Mod updated. This system has no launcher installer - get it from " + release.html_url};
  }
  // Reached when only mod jars were updated; the text depends on whether this launcher runs from
  // an installed program.
  if (!us.installed_exe) return Ending{false, "Mods updated. This launcher runs from the source folder - update it with git pull."};
  return Ending{false, "Done - your next game launch uses the new build."};
}

void enable(Ui& ui, NodeId button) {
  // Skips a node that no longer exists as well as a button that is already enabled.
  if (const dori_ui::node::Node* n = ui.node(button); n && n->disabled) ui.set_disable(button, false);
}

// Leaves the dialog in one of three states. After a failure both buttons work again and the log
// button appears. Before a restart both stay disabled while the launcher waits to quit. After any
// other ending only the second button comes back, now reading "Close", so the finished update
// can't be started again from here.
void update_done(Ui& ui, const UpdateNodes& nodes, const dori::Result<Ending>& result) {
  if (!result) {
    const std::string e = result.error().text();
    log_info("Update failed: " + e);
    ui.set_visible(nodes.bar, false);
    ui.set_text(nodes.tag, "");
    ui.set_text(nodes.status, "Update failed: " + e + "\nPressing Update again continues where the download stopped.");
    ui.set_visible(nodes.log, true);
    ui.set_text(nodes.primary, "Try again");
    enable(ui, nodes.primary);
    enable(ui, nodes.later);
    return;
  }
  ui.set_text(nodes.status, result->message);
  if (result->restarting) {
    app::quit_after_delay(ui);
    return;
  }
  ui.set_visible(nodes.bar, false);
  ui.set_text(nodes.later, "Close");
  enable(ui, nodes.later);
}

// The primary button's action, and "Try again"'s.
void start_update(Ui& ui, const UpdateNodes& nodes, const Release& release) {
  // Only a launcher update is held back by a running game; jar-only releases go ahead. The test
  // comes before the buttons are disabled, so the user can close the game and press again.
  if (launcher_update(release) && !dori_system::game::running_games().empty()) {
    ui.set_text(nodes.status, "Close your running game first - the installer replaces files it may still use.");
    return;
  }
  ui.set_disable(nodes.primary, true);
  // Both buttons stay disabled during the run, which keeps a second press from starting a parallel
  // update.
  ui.set_disable(nodes.later, true);
  ui.set_visible(nodes.bar, true);
  // A failed run before this one may have left the log button showing.
  ui.set_visible(nodes.log, false);
  // The worker gets its own copies of the context pointer, the release and the reporters, so it
  // doesn't depend on the dialog staying open.
  widgets::background(
      ui,
      [us = app::app()->update_context(), release, report = reporters(ui, nodes.status, nodes.bar, nodes.tag)]()
          -> dori::Result<Ending> {
        if (!us) return dori::Error("The update service isn't available");
        return run_update(*us, release, report);
      },
      [nodes](Ui& u, const dori::Result<Ending>& result) {
        // The status label stands for the whole dialog: once it is gone, the result has no nodes
        // to be written to.
        if (u.live(nodes.status)) update_done(u, nodes, result);
      });
}

}  // namespace

const std::string_view kRepairDescription =
    "Puts the current Dori mod back into every profile, clears Fabric's cache (it rebuilds itself on the next start) "
    "and downloads the current mod build again. Your worlds, settings and other mods aren't touched.\n\n"
    "\"Repair everything\" also reinstalls the launcher - it closes and starts again by itself.";

// Builds the header and message for a launcher update or a jar-only release, then lets a required
// update replace the header and put its reason in front of the message.
Texts texts(const Release& release, std::string_view running, bool packaged, const std::optional<std::string>& required) {
  Texts t;
  if (launcher_update(release)) {
    t.header = "Dori Client " + release.version + " is available";
    t.message = "You have " + std::string(running) +
                ". Updating downloads the new launcher and mod, then restarts the launcher.";
  } else {
    // A launcher that isn't packaged is told about a newer version even though only jars are
    // updated: running 1.2.0 with release 1.3.0 gives "Dori Client 1.3.0 is out". A packaged one
    // gets "New Dori Client mod build (1.3.0)".
    const bool out = !packaged && dori_core::mods::compare_versions(release.version, running) ==
                                      std::strong_ordering::greater;
    t.header = out ? "Dori Client " + release.version + " is out" : "New Dori Client mod build (" + release.version + ")";
    t.message = "Updated mod jars for " + joined_builds(release) +
                ". They're used from your next game launch - no restart needed.";
  }
  if (required) {
    // A blank reason ends the sentence with a full stop; a reason "X" gives "This update is needed
    // to keep playing - X". The usual message follows on the next line.
    const std::string_view reason = dori::unicode_space::trim(*required);
    t.header = "Update required: Dori Client " + release.version;
    t.message = "This update is needed to keep playing" + (reason.empty() ? std::string(".") : " - " + std::string(reason)) +
                "\n" + t.message;
  }
  return t;
}

// The message argument is the reason for a required update, not the text shown; without a value
// the dialog offers an ordinary update.
void show(Ui& ui, const Release& release, std::optional<std::string> message) {
  const app::AppPtr a = app::app();
  const auto us = a->update_context();
  // A missing update context counts as not packaged, the same as a context without an installed
  // program.
  const Texts t = texts(release, a->env().launcher_version, us && us->installed_exe.has_value(), message);

  const std::string_view notes = release.body;
  const NodeId area =
      ui.text_field(dori::unicode_space::trim(notes).empty() ? std::string_view("No release notes.") : notes, true,
                    "text-area", "TextArea");
  app::make_read_only(ui, area);
  // The notes are only read: the focus goes to the primary button, which
  // Enter presses.
  ui.node(area)->focus_traversable = false;
  ui.set_wrap_text(area, true);
  if (auto* input = ui.node(area)->kind.get<dori_ui::node::TextInputData>()) {
    input->columns = 56;
    input->rows = 14;
  }
  const Progress p = progress_nodes(ui);
  const NodeId log = log_button(ui, "Open the update log", p.status);
  const NodeId content =
      column(ui, {widgets::text_label(ui, "update-dialog-message", t.message, true), area, p.bar, p.tag, p.status, log});

  // Kept in a variable because the button is looked up again by this label once the dialog is
  // built.
  const std::string primary_label = launcher_update(release) ? "Update & restart" : "Update";
  dialog::DialogSpec spec;
  spec.title = "Update Dori Client";
  spec.header = t.header;
  spec.custom_content = content;
  spec.classes = {"update-dialog"};
  spec.buttons = {{primary_label, 'O'}, {std::string(kLater), 'C'}};
  dialog::DialogHandle handle = dialog::build(ui, spec);
  // A button that isn't found becomes an empty id.
  const UpdateNodes nodes{p.status, handle.button(primary_label, 'O').value_or(NodeId{}),
                          handle.button(kLater, 'C').value_or(NodeId{}), p.bar, log, p.tag};
  *handle.on_button = std::make_shared<const dialog::ButtonCallback>(
      [nodes, release, rule = CloseRule{{std::string(kLater), 'C'}}](Ui& u, const dialog::DialogButton& pressed) {
        if (rule(pressed)) return true;
        // The handler returns false after starting the update, so the dialog stays open and can
        // show the progress and the result.
        if (pressed.code == 'O') start_update(u, nodes, release);
        return false;
      });
  app::show_over_shell(ui, handle);
}

// Only builds the dialog; a repair starts when one of its first two buttons is pressed.
void repair(Ui& ui) {
  const NodeId description = widgets::text_label(ui, "update-dialog-message", kRepairDescription, true);
  // Gives the long description a width to wrap at.
  ui.set_pref_width(description, 460);
  const Progress p = progress_nodes(ui);
  const NodeId log = log_button(ui, "Open the log", p.status);
  dialog::DialogSpec spec;
  spec.title = "Repair Dori Client";
  spec.header = spec.title;
  spec.custom_content = column(ui, {description, p.bar, p.tag, p.status, log});
  spec.classes = {"update-dialog"};
  // "Close" has to stay last: repair_done enables the last button when a repair has finished.
  spec.buttons = {{"Repair mods", 'U'}, {"Repair everything", 'O'}, {"Close", 'C'}};
  dialog::DialogHandle handle = dialog::build(ui, spec);
  RepairNodes nodes;
  // Collects the ids in the order of the spec, so the position in the list matches the position in
  // the dialog.
  for (const auto& [label, code] : spec.buttons) nodes.buttons.push_back(handle.button(label, code).value_or(NodeId{}));
  nodes.progress_bar = p.bar;
  nodes.log_button = log;
  nodes.status = p.status;
  nodes.progress_line = p.tag;
  *handle.on_button = std::make_shared<const dialog::ButtonCallback>(
      [nodes, rule = CloseRule{{"Close", 'C'}}](Ui& u, const dialog::DialogButton& pressed) {
        if (rule(pressed)) return true;
        // Both repair buttons share one run; code 'O' also reinstalls the launcher.
        if (pressed.code == 'U' || pressed.code == 'O') run_repair(u, nodes, pressed.code == 'O');
        return false;
      });
  app::show_over_shell(ui, handle);
}

// The button starts hidden and is shown after a run. The status label is passed along so that the
// log's path can be written there if its folder can't be opened.
NodeId log_button(Ui& ui, std::string_view text, NodeId status) {
  const NodeId button = ui.button(text);
  ui.node(button)->focus_traversable = true;
  ui.set_visible(button, false);
  widgets::on_action(ui, button, [status](Ui& u) { open_update_log(u, app::app()->env(), status); });
  return button;
}

// Makes the two callbacks that a worker calls during a run. Neither touches a node directly: each
// posts a task through the waker, and the task runs later with the Ui. The text is copied into the
// task because the view may be gone by then.
Reporters reporters(Ui& ui, NodeId status, NodeId bar, NodeId tag) {
  const dori_ui::app::Wake wake = ui.waker();
  return {[wake, status](std::string_view text) {
            (void)wake.post([status, text = std::string(text)](Ui& u) {
              // The dialog can close between the post and the moment the task runs.
              if (u.live(status)) u.set_text(status, text);
            });
          },
          [wake, bar, tag](const dori_system::update_service::Progress& progress) {
            (void)wake.post([bar, tag, fraction = app::progress_fraction(progress),
                             text = app::progress_text(progress)](Ui& u) {
              // The fraction and text were worked out before posting, so the task doesn't hold on
              // to the caller's progress object. The two nodes are checked separately.
              if (u.live(bar)) u.set_progress(bar, fraction);
              if (u.live(tag)) u.set_text(tag, text);
            });
          }};
}

}  // namespace dori_launcher::screens::update_dialog
