// The tester popups over the main window: their layer, "Open Testing",
// what a tester build brings (once per version) and the restart offer once
// a newer tester build is unpacked by the update thread.

#include "dori/launcher/screens/tester/popups.hpp"

#include <string>
#include <system_error>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/launcher/screens/advent/json.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/app_update/install.hpp"
#include "dori/system/app_update/native.hpp"
#include "dori/system/app_update/restart.hpp"
#include "dori/system/log.hpp"
#include "dori/system/service.hpp"
#include "dori/system/tester.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"
#include "screens/tester/lists/nodes.hpp"

namespace dori_launcher::screens::tester::popups {
namespace {

namespace fs = std::filesystem;
using advent::json_str;
using dori_core::Json;
using dori_ui::ui::Ui;

NodeId wrapped(Ui& ui, std::string_view cls, std::string_view text) { return widgets::text_label(ui, cls, text, true); }

// "Later" and the other button, right-aligned: Escape presses Later, Enter
// the other.
NodeId buttons(Ui& ui, NodeId later, NodeId main) {
  dori_ui::dialog::mark_cancel(ui, later);
  dori_ui::dialog::mark_default(ui, main);
  const NodeId row = ui.hbox({later, main}, 10);
  ui.set_alignment(row, dori_ui::css::Pos::CenterRight);
  return row;
}

// Tests only that the key is there, not what it holds. show_restart hands in a null value for a
// build without notes; that gives false here, and the popup falls back to the version alone.
bool has_title(const Json& notes) { return notes.is_object() && notes.contains("title"); }

}  // namespace

// Handlers keep the layer's id and may run after the layer has gone, so an id that is no longer
// live is simply ignored. A layer that still hangs in the window is taken out of its parent first
// and destroyed after that.
void close_popup(Ui& ui, NodeId layer) {
  if (!ui.live(layer)) return;
  if (ui.node(layer)->parent) ui.detach(layer);
  ui.destroy(layer);
}

// Puts the card in a dimming pane and appends that pane as the last child of the window root, so
// it lies over the page. The returned id is the pane's, not the card's: close_popup needs it to
// take both away together.
NodeId show_popup(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId card, double max_width) {
  ui.add_class(card, "tester-popup");
  ui.set_max_width(card, max_width);
  // Keeps the card at its preferred height instead of letting the surrounding pane stretch it.
  ui.set_max_height(card, dori_ui::layout::kUsePref);
  const NodeId dim = ui.stack_pane({card});
  ui.add_class(dim, "tester-dim");
  ui.insert_child(app->shell_handles().window_root, dori_ui::ui::Ui::kEnd, dim);
  // The keys are the popup's, not the page's behind it.
  dori_ui::dialog::install_form_keys(ui, dim);
  // Comes after the insert, so the focus goes to a node that is already part of the window.
  dori_ui::dialog::focus_first(ui, dim);
  return dim;
}

void open_testing(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId layer) {
  close_popup(ui, layer);
  window::open(app, ui);
  // Read after open, since the state tells which window there is to show. With no window there,
  // the two requests are left out.
  if (const auto w = window::state().window) {
    ui.post_window_request(*w, dori_ui::ui::request::Show{});
    ui.post_window_request(*w, dori_ui::ui::request::ToFront{});
  }
}

// The version is part of the name, so each version has its own marker: "1.4.0" gives
// config/tester-seen-1.4.0 under the data folder, and the next version starts without one.
fs::path seen_marker(const fs::path& data_dir, const std::string& version) {
  return data_dir / "config" / ("tester-seen-" + version);
}

// Returns a copy of the notes of the first entry that has both this version and notes that aren't
// null. A matching entry without notes doesn't end the search; a later one with the same version
// can still supply them.
std::optional<Json> notes_for(const Json& builds, const std::string& version) {
  if (!builds.is_array()) return std::nullopt;
  for (const Json& build : builds) {
    if (json_str(build, "version") != version || !build.is_object()) continue;
    const auto notes = build.find("notes");
    if (notes != build.end() && !notes->is_null()) return *notes;
  }
  return std::nullopt;
}

// Works in two steps: the first function checks the marker and asks for the builds in the
// background, the second gets the result together with the Ui. client_of_app() is called while the
// first function is being put together, so the background work only uses the client it was given.
void maybe_show_whats_new(Ui& ui, const std::string& version) {
  const fs::path marker = seen_marker(dori_core::files::data_dir(app::app()->env()), version);
  widgets::background(
      ui,
      [client = lists::client_of_app(), marker, version]() -> std::optional<Json> {
        // Any entry there means the popup of this version was shown.
        if (std::error_code unknown; fs::symlink_status(marker, unknown).type() != fs::file_type::not_found) {
          // A status that can't be read has a type other than not_found, so it counts as shown too
          // and no popup comes. A missing config folder does give not_found and lets the check go
          // on.
          return std::nullopt;
        }
        if (!client) return std::nullopt;
        auto builds = dori_net::social::tester::builds(*client);
        // A failed request ends without a marker, so the popup of this version remains due and a
        // later call asks again.
        if (!builds) return std::nullopt;
        return notes_for(*builds, version);
      },
      [marker](Ui& u, const std::optional<Json>& notes) {
        // Also reached when the build has no notes yet. Nothing is marked then, so notes added
        // later can still be shown.
        if (!notes) return;
        // A marker that cannot be written shows the popup again next time.
        widgets::background(
            u,
            [marker] {
              std::error_code made;
              // The error is dropped on purpose: without the folder the write below fails as well,
              // and its result isn't used either.
              fs::create_directories(marker.parent_path(), made);
              return dori_core::files::write_via_sibling_temp(marker, "1").ok();
            },
            [](Ui&, bool) {});
        // Doesn't wait for the marker to be written; the popup comes up at once.
        show_whats_new(u, *notes);
      });
}

void show_whats_new(Ui& ui, const Json& notes) {
  const app::AppPtr app = app::app();
  const NodeId changes = ui.vbox({}, 6);
  for (const Json& change : lists::array_of(notes, "changes")) {
    // An entry that isn't a string keeps its row, with the bullet alone, instead of stopping the
    // popup.
    ui.insert_child(changes, Ui::kEnd,
                    wrapped(ui, "tester-change", "•  " + (change.is_string() ? change.get<std::string>() : "")));
  }
  const std::size_t n = lists::array_of(notes, "test").size();
  // With n = 1 this reads "1 thing to test in this build.", with n = 3 "3 things to test in this
  // build."; with 0 the line is empty and the main button says "Open Testing".
  const std::string count =
      n ? std::to_string(n) + (n == 1 ? " thing" : " things") + " to test in this build." : std::string();
  const NodeId later = lists::classed_button(ui, "Later", {"button", "ghost-button"});
  const NodeId start = lists::classed_button(ui, n ? "Start testing" : "Open Testing", {"button", "primary-button"});
  const NodeId card = ui.vbox(
      {widgets::text_label(ui, "tester-badge", "TESTER BUILD " + app->env().launcher_version),
       wrapped(ui, "tester-popup-title", has_title(notes) ? json_str(notes, "title") : "What's new"), changes,
       widgets::text_label(ui, "t-strong", count), buttons(ui, later, start)},
      14);
  const NodeId layer = show_popup(app, ui, card, 520);
  widgets::on_action(ui, later, [layer](Ui& u) { close_popup(u, layer); });
  // The layer's id exists only after show_popup, so both handlers are attached last. The app is
  // looked up when the button is pressed, not held by the handler.
  widgets::on_action(ui, start, [layer](Ui& u) { open_testing(app::app(), u, layer); });
}

// Returns a build only if it is newer than `own` and its files are unpacked. It may download on
// the calling thread and touches no UI, so it belongs off the UI thread.
std::optional<Json> fetch_newer_build(const dori_system::update_service::UpdateService& us, const std::string& own) {
  (void)dori_system::update_service::update_policy(us);
  if (!us.service) return std::nullopt;
  // A failure, a 404 (not in the tester program) among them, ends it quietly.
  auto builds = us.service->tester_builds();
  if (!builds || builds->empty()) return std::nullopt;
  // Only the first entry of the list is considered; a newer one further down would not be found.
  const Json build = builds->front();
  const auto version_it = build.is_object() ? build.find("version") : build.end();
  if (!build.is_object() || version_it == build.end() || !version_it->is_string()) return std::nullopt;
  const std::string version = version_it->get<std::string>();
  // The same or an older version ends here: with own "1.4.0", a listed "1.4.0" gives nothing.
  if (dori_core::mods::compare_versions(version, own) != std::strong_ordering::greater) return std::nullopt;
  // The version names a folder: a build whose version is no plain name is
  // skipped before anything is looked up or unpacked under it.
  if (!dori_system::app_update::check_plain_file_name(version)) return std::nullopt;
  // Either this process has already unpacked the version, or its folder holds a binary named by
  // the manifest, for example from an earlier run. Both spare the download.
  const bool ready =
      dori_system::tester::last_unpacked() == version ||
      dori_system::app_update::manifest_binary(dori_system::app_update::native_dir(us.env) / version).has_value();
  if (!ready) {
    // The key is checked before it is read because `build` is const, and operator[] there can't
    // add a missing one. The suffix picks the package meant for this platform.
    const std::optional<dori_system::tester::BuildFile> package = dori_system::tester::find_asset(
        build.contains("files") ? build["files"] : Json::array(), dori_system::app_update::native_package_suffix());
    if (!package) return std::nullopt;
    // Both callbacks are empty: the download goes on without status text or progress.
    const dori::Status unpacked = dori_system::tester::download_build(
        version, us, [](std::string_view) {}, *package, [](double) {});
    if (!unpacked) {
      dori_system::log::warn("Tester update failed", unpacked.error());
      return std::nullopt;
    }
    dori_system::log::info("Tester build " + version + " unpacked - starts with the next launch");
  }
  // Set also when the files were there already, because show_restart takes the version from here
  // and shows nothing without it. It has to happen before the build is returned and the popup
  // posted.
  dori_system::tester::lock_last_unpacked().version = version;
  return build;
}

void check_update(std::shared_ptr<const dori_system::update_service::UpdateService> us,
                  const dori_ui::app::Wake& wake) {
  // Only a dev environment goes on to look for tester builds.
  if (!us || !us->env.dev) return;
  // The slow part runs on the caller's thread; just the finished result is posted to the UI
  // through `wake`, where nodes may be built.
  std::optional<Json> build = fetch_newer_build(*us, us->env.launcher_version);
  if (!build) return;
  (void)wake.post(dori_ui::app::Task{[build = std::move(*build)](Ui& u) { show_restart(u, build); },
                                     "dori_launcher::screens::tester::popups::show_restart"});
}

void show_restart(Ui& ui, const Json& build) {
  // The version comes from the record that fetch_newer_build left, while `build` supplies only the
  // notes. An empty record means there is nothing to restart into.
  const std::optional<std::string> version = dori_system::tester::last_unpacked();
  if (!version) return;
  const Json notes = build.is_object() && build.contains("notes") ? build["notes"] : Json();
  const NodeId later = lists::classed_button(ui, "Later", {"button", "ghost-button"});
  const NodeId restart = lists::classed_button(ui, "Restart now", {"button", "primary-button"});
  const NodeId card = ui.vbox(
      {widgets::text_label(ui, "tester-badge", "NEW TESTER BUILD"),
       wrapped(ui, "tester-popup-title", has_title(notes) ? *version + "  ·  " + json_str(notes, "title") : *version),
       wrapped(ui, "settings-row-hint",
               "It's downloaded. Restart to start it - the launcher closes and opens again by itself."),
       buttons(ui, later, restart)},
      14);
  const app::AppPtr app = app::app();
  const NodeId layer = show_popup(app, ui, card, 480);
  widgets::on_action(ui, later, [layer](Ui& u) { close_popup(u, layer); });
  widgets::on_action(ui, restart, [](Ui&) {
    // The update context is fetched at the press, and the restart is only asked for if there is
    // one.
    if (const auto& us = app::app()->update_context()) dori_system::app_update::restart(*us);
  });
}

}  // namespace dori_launcher::screens::tester::popups
