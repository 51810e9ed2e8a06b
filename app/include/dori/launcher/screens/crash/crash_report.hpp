#pragma once
// The crash report dialog offered after a game ended with an error: what
// happened in one line, the doctor's findings for this crash with a fix
// that plays again, a description box, exactly what a report would send,
// and the sending itself ("Send report", or on its own when the player
// allowed it). UI thread; the crash files are read and diagnosed on a
// worker before the dialog is built.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/doctor/history/history.hpp"
#include "dori/launcher/screens/crash/advice.hpp"
#include "dori/launcher/screens/crash/doctor_panel.hpp"
#include "dori/launcher/screens/crash/files.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::crash_report {

using dori_ui::node::NodeId;
using SystemRows = std::vector<std::pair<std::string, std::string>>;

// One open crash report dialog, shared by its actions and the send flow.
struct CrashReportState {
  dori_core::instance::Instance profile;
  SystemRows rows;
  std::vector<std::string> mods;  // the ".jar" names of the mods folder, sorted
  std::optional<std::vector<std::string>> modules;  // the client mod's active modules, as read
  std::optional<std::string> cause;
  std::optional<std::string> crash_text;
  std::optional<std::string> log_tail;
  std::optional<std::filesystem::path> crash_report;
  doctor_panel::DoctorPanelPtr doctor_panel;  // none without a diagnosis
  dori_doctor::history::Data history;        // the profile's doctor history, as gathered
  NodeId description_area;
  NodeId include_box;
  std::int32_t exit_code = 0;
  // A report was sent (or is on its way) or a fix applied: closing sends
  // nothing on its own.
  bool fixed = false;
};
using StatePtr = std::shared_ptr<CrashReportState>;

using PlayAgain = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, const dori_core::instance::Instance&)>>;

// What the worker finds for the dialog.
struct Gathered {
  std::optional<std::filesystem::path> crash_report;
  CrashTexts texts;
  std::optional<std::string> cause;
  std::vector<std::string> mods;
  std::optional<std::vector<std::string>> modules;
  SystemRows rows;
  CrashInputsPtr inputs;
  Checked diagnosis = dori::Error("not diagnosed");
  dori_doctor::history::Data history;
};

// Reads the run's crash files, the mods, the system and the doctor history
// and diagnoses the crash. Any thread.
Gathered gather(const dori_core::Env& env, const dori_core::instance::Instance& profile, std::int32_t exit_code,
                std::int64_t started_at_ms, const std::optional<std::filesystem::path>& console_log);

// What the rows say about this machine.
struct Machine {
  std::string os;            // bug_report::os_description
  long cores = 1;            // online processors
  std::uint64_t ram_mb = 0;  // installed (8192 when unknown)
  std::uint64_t free_mb = 0;
  static Machine this_one();
};

// The rows of the preview and the report: launcher, game, profile, exit
// code, system, memory and the client jars among `mods`.
SystemRows system_rows(const dori_core::Env& env, const dori_core::instance::Instance& profile,
                       std::int32_t exit_code, const std::vector<std::string>& mods, const Machine& machine);
// The "What gets sent" text.
std::string preview_text(const Gathered& gathered);

// Gathers on a worker, then builds and shows the dialog over the shell.
void show(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, std::int32_t exit_code,
          std::int64_t started_at_ms, const std::optional<std::filesystem::path>& console_log, PlayAgain play_again);
// Builds and shows the dialog for what was gathered; gives its state.
StatePtr show_gathered(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, std::int32_t exit_code,
                       Gathered gathered, PlayAgain play_again);

// The crash report's body, members in order; the active modules, the crash
// text and the log (only with the include box ticked) pass the report
// redaction. Reads no file of the profile.
dori_core::Json build_report(const CrashReportState& state, dori_ui::ui::Ui& ui);
// "Send report": uploads on a worker; the status line says how it went.
void send_report(dori_ui::ui::Ui& ui, const StatePtr& state, NodeId button, NodeId status);
// The dialog closed: the crash report counts as handled (marked on a
// worker), and without a report or fix an automatic one goes when the
// player allowed them.
void on_close(dori_ui::ui::Ui& ui, const StatePtr& state);

}  // namespace dori_launcher::screens::crash_report
