// The crash report's body and its two ways out: "Send report" and the
// automatic report when the dialog closes.

#include <utility>

#include "dori/doctor/history/changes.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/crash/crash_report.hpp"
#include "dori/launcher/screens/crash/launcher_errors.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/net/auth/shared_handle.hpp"
#include "dori/system/redact.hpp"
#include "dori/system/service.hpp"
#include "dori/thread.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::crash_report {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;

// Absent text becomes an empty Json value instead of being left out, so the key still shows up in
// the body. Text that is present goes through the redaction first.
Json redacted_or_null(const std::optional<std::string>& text) {
  return text ? Json(dori_system::redact_for_report(*text)) : Json();
}

// The app may have no services yet. The null is passed on as it is, and submit turns it into an
// error result.
std::shared_ptr<dori_system::Service> service_of(const app::AppPtr& app) {
  return app->services() ? app->services()->service : nullptr;
}

dori::Result<std::string> submit(const std::shared_ptr<dori_system::Service>& service, const Json& body) {
  if (!service) return dori::Error("The Dori service isn't available");
  return service->reports(body);
}

}  // namespace

// Reads live widgets, the description area and the include box, so both callers run it before
// handing the finished body to background work.
Json build_report(const CrashReportState& state, Ui& ui) {
  Json body = Json::object();
  body["kind"] = "crash";
  body["source"] = "launcher";
  // A known cause wins over the exit code. Without one, an exit code of 1 gives the title "Exit
  // code 1".
  body["title"] = dori_system::redact_for_report(state.cause ? *state.cause
                                                             : "Exit code " + std::to_string(state.exit_code));
  body["message"] = std::string(dori::unicode_space::trim(ui.text(state.description_area)));
  Json system = Json::object();
  // A repeated row name keeps its first place and takes the last value.
  for (const auto& [name, value] : state.rows) system[name] = value;
  body["system"] = std::move(system);
  body["mods"] = state.mods;
  if (state.modules) {
    // The game writes the list: it passes the redaction like every text of it.
    Json modules = Json::array();
    for (const std::string& name : *state.modules) modules.push_back(dori_system::redact_for_report(name));
    body["modules"] = std::move(modules);
  }
  // With the box clear, neither key exists. With it ticked, both exist, even when one of the texts
  // was never found.
  if (widgets::is_selected(ui, state.include_box)) {
    body["crash"] = redacted_or_null(state.crash_text);
    body["log"] = redacted_or_null(state.log_tail);
  }
  if (state.doctor_panel) {
    body["doctor"] = dori_doctor::history::report_section(state.history, state.doctor_panel->current);
  }
  return body;
}

void send_report(Ui& ui, const StatePtr& state, NodeId button, NodeId status) {
  Json body = build_report(*state, ui);
  // Set before the work starts, so that closing the dialog during the send doesn't start an
  // automatic report as well. A failed send clears it again.
  state->fixed = true;
  ui.set_disable(button, true);
  ui.set_text(status, "Sending...");
  widgets::background(
      ui,
      [service = service_of(app::app()), body = std::move(body), report = state->crash_report] {
        auto sent = submit(service, body);
        // Only a report that went out is marked here; after a failure the dialog can still offer
        // the button again.
        if (sent) mark_handled(report);
        return sent;
      },
      [state, button, status](Ui& u, dori::Result<std::string> sent) {
        if (!sent) {
          state->fixed = false;
          // The dialog may have closed while the request ran, so the nodes are touched only if the
          // button still exists. The flag above belongs to the shared state and is reset either
          // way.
          if (!u.live(button)) return;
          u.set_disable(button, false);
          u.set_text(status, "Couldn't send it: " + sent.error().text());
          return;
        }
        if (!u.live(button)) return;
        u.set_text(status, launcher_errors::sent_text(*sent));
        u.set_text(button, "Sent");
      });
}

// Closing marks the crash report as handled whether or not anything was sent and whatever the
// telemetry setting says.
void on_close(Ui& ui, const StatePtr& state) {
  widgets::background(
      ui,
      [report = state->crash_report] {
        mark_handled(report);
        return true;
      },
      [](Ui&, bool) {});
  // True here means a manual send has succeeded or is still running.
  if (state->fixed) return;
  const app::AppPtr app = app::app();
  if (!app::load_launcher_settings(app->env().data_dir).crash_telemetry) return;
  Json body = build_report(*state, ui);
  body["auto"] = true;
  (void)dori::thread::spawn_detached("", [service = service_of(app), body = std::move(body)] {
    // The dialog is closing, so a failure has no status line to go to and ends up in the log.
    if (auto sent = submit(service, body); !sent) log_info("Automatic crash report not sent: " + sent.error().text());
  });
}

}  // namespace dori_launcher::screens::crash_report
