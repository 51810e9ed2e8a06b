#pragma once
// The shell with "Survival" (1.21.4) after a crash: its doctor made over a
// fixed installed memory and an empty catalogue, the reports of the
// loopback service, a fixed machine for the system rows, and the crash
// dialog opened from what `gather` finds.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/screens/crash/crash_report.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "screens/crash_report/advice_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

struct CrashShell {
  BuiltShell shell;
  dori::testsupport::TempDir logs;
  std::shared_ptr<InstalledMemory> memory = std::make_shared<InstalledMemory>();
  dori_core::instance::Instance profile = survival_profile();
  std::vector<dori_core::instance::Instance> played;  // what "play again" was given
  static constexpr std::int64_t kStart = 1'700'000'000'000;

  CrashShell() {
    dori_system::log::set_log_path(logs.path() / "launcher.log");
    dori::testsupport::write_file(shell.data_dir() / "config/network.json",
                                  R"({"serverUrl": ")" + shell.world.server.base_url() + "\"}");
    memory->memory.total_mb = 8192;
    screens::crash_report::doctor_factory() = [memory = memory](const dori_core::Env& env) {
      return dori_doctor::make_context(env, memory, std::make_shared<EmptyCatalogue>(), std::make_shared<NoAddress>());
    };
    shell.add_profile(profile);
  }
  ~CrashShell() {
    screens::crash_report::doctor_factory() = {};
    dori_system::log::set_log_path({});
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  std::filesystem::path profile_dir() const { return shell.data_dir() / "instances" / "survival"; }
  void file(const std::string& relative, const std::string& text) const {
    dori::testsupport::write_file(profile_dir() / relative, text);
  }

  // A readable client mod jar in the mods folder.
  void client_jar(const std::string& name) const {
    std::filesystem::create_directories(profile_dir() / "mods");
    const dori_core::Json meta = {{"schemaVersion", 1}, {"id", "dori"}, {"version", "2.3"}, {"name", "Dori Client"}};
    dori::testsupport::write_zip(profile_dir() / "mods" / name, {{"fabric.mod.json", meta.dump()}});
  }

  static screens::crash_report::Machine machine() { return {"Linux 6.1.0 (x86_64)", 8, 16384, 9000}; }

  // The dialog for a run that started at kStart and ended with the code.
  screens::crash_report::StatePtr open(std::int32_t exit_code,
                                       std::optional<std::filesystem::path> console = std::nullopt) {
    const dori_core::Env& env = shell.app->env();
    screens::crash_report::Gathered g = screens::crash_report::gather(env, profile, exit_code, kStart, console);
    g.rows = screens::crash_report::system_rows(env, profile, exit_code, g.mods, machine());
    const auto again = std::make_shared<const std::function<void(dori_ui::ui::Ui&, const dori_core::instance::Instance&)>>(
        [this](dori_ui::ui::Ui&, const dori_core::instance::Instance& p) { played.push_back(p); });
    auto state = screens::crash_report::show_gathered(ui(), profile, exit_code, std::move(g), again);
    ui().layout();
    return state;
  }
  // The open dialog's pane.
  std::optional<dori_ui::node::NodeId> pane() {
    for (auto it = ui().popups().rbegin(); it != ui().popups().rend(); ++it) {
      if (ui().has_class(it->content, "dori-dialog")) return it->content;
    }
    return std::nullopt;
  }
  dori_ui::node::NodeId in_dialog(const std::string& text) {
    const auto root = pane();
    const auto found = root ? shell.find_text(*root, text) : std::nullopt;
    EXPECT_TRUE(found) << text;
    return found.value_or(dori_ui::node::NodeId{});
  }
  std::vector<dori_core::Json> reports() const {
    std::vector<dori_core::Json> out;
    for (const auto& r : shell.world.server.requests()) {
      if (r.method == "POST" && r.path == "/v1/reports") out.push_back(dori_core::Json::parse(r.body));
    }
    return out;
  }
};

}  // namespace dori_launcher::testing
