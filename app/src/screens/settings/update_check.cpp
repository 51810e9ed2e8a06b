/*
 * Handles the update button of the settings and the checks behind it. A click first decides
 * between the test channel, an update that is already known and a fresh check; manual_check then
 * asks the update service on a worker, and check_done brings the answer back to the status label
 * and the dialogs. run_check does the same for the system check. Workers get their paths and
 * context by capture, and widgets are touched in the UI callbacks.
 */
#include "dori/launcher/screens/settings/update_check.hpp"

#include <memory>
#include <system_error>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/updates.hpp"
#include "dori/launcher/screens/running/system_check.hpp"
#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/system_health/system_health.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::settings {

namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr std::string_view kUpToDate = "You're up to date";

// The test channel on, the known release forgotten, and a check of it.
void check_test_channel(Ui& ui, NodeId status) {
  const app::AppPtr a = app::app();
  // The channel has to be set before manual_check, which hands this context to the worker.
  if (a->update_context()) a->update_context()->test_channel = true;
  a->state().borrow_mut()->update_available.reset();
  ui.set_text(status, "Update test channel on - checking...");
  manual_check(ui, status);
}

void plain_click(Ui& ui, NodeId status) {
  // Copied out of the state, so the borrow has ended before the dialog opens.
  const auto known = app::app()->state().borrow()->update_available;
  if (known) {
    update_dialog::show(ui, *known);
  } else {
    manual_check(ui, status);
  }
}

}  // namespace

std::filesystem::path test_channel_marker(const dori_core::Env& env) {
  return dori_system::update_service::updates_dir(env) / "test-channel.txt";
}

void update_button(Ui& ui, NodeId button, NodeId status) {
  auto shift = std::make_shared<bool>(false);
  // The Action handler doesn't look at modifiers itself, so each press notes whether Shift was
  // down.
  ui.add_event_handler(button, EventType::Pressed, [shift](Ui&, InputEvent& e) { *shift = e.modifiers.shift; }, true);
  ui.set_event_handler(button, EventType::Action, [shift, status](Ui& u, InputEvent&) {
    // Reading the flag also clears it, so one shifted press counts for a single Action.
    if (std::exchange(*shift, false)) {
      check_test_channel(u, status);
      return;
    }
    // The marker is looked for off the UI thread, anew at every click.
    widgets::background(
        u,
        [marker = test_channel_marker(app::app()->env())] {
          // With the error code, a path that can't be examined gives false instead of throwing,
          // and the click goes on as a plain one.
          std::error_code ec;
          return std::filesystem::exists(marker, ec);
        },
        [status](Ui& v, bool marker) {
          if (marker) {
            check_test_channel(v, status);
          } else {
            plain_click(v, status);
          }
        });
  });
}

void manual_check(Ui& ui, NodeId status) {
  const app::AppPtr a = app::app();
  // A scripted run makes no check and leaves the label as it is.
  if (a->scripted()) return;
  if (a->env().dev) {
    ui.set_text(status, "Tester build " + a->env().launcher_version + " - updates come through the Testing page");
    return;
  }
  const auto us = a->update_context();
  if (!us) return;
  ui.set_text(status, "Checking...");
  widgets::background(
      ui, [us] { return dori_system::update_flow::check(*us, true); },
      [status](Ui& u, const dori_system::update_flow::Checked& checked) { check_done(u, checked, status); });
}

void check_done(Ui& ui, const dori_system::update_flow::Checked& checked, NodeId status) {
  const app::AppPtr a = app::app();
  if (checked.installer_notice) {
    app::show_error_dialog(ui, "Update didn't install", *checked.installer_notice, std::nullopt,
                           dori_system::update_service::update_log_path(a->env()).parent_path());
  }
  // A check is noted when it found a release or its headline begins with the up-to-date text;
  // other headlines are shown without being noted.
  if (checked.release || checked.headline.starts_with(kUpToDate)) app::note_update_check(a, ui, checked);
  // The label may have gone while the worker ran; a found release still gets its dialog.
  if (ui.live(status)) ui.set_text(status, checked.headline);
  if (checked.release) update_dialog::show(ui, *checked.release);
}

void run_check(Ui& ui) {
  widgets::background(
      ui,
      [data = dori_core::files::data_dir(app::app()->env())] { return dori_system::system_health::check(data, nullptr); },
      [](Ui& u, std::vector<dori_system::system_health::Finding> findings) {
        system_check::show_all(u, std::move(findings));
      });
}

}  // namespace dori_launcher::screens::settings
