#pragma once
// A launcher 2.0.0 with its shell built (installed in the temporary home
// unless a test runs it from its source folder) and a loopback release list
// the test publishes releases on.

#include <functional>
#include <string>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/log_file.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/updates.hpp"
#include "dori/launcher/screens/update/popup.hpp"
#include "dori/launcher/shell/top_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/log.hpp"
#include "dori/system/update_service/download.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

inline constexpr const char* kList = "/repos/dori-client/dado-divovu/releases";
inline constexpr const char* kServerList = "/dl/releases.json";
inline constexpr const char* kDownloads = "/dori-client/dado-divovu/releases/download/";

inline std::string zip_name(const std::string& version) { return "dado-divovu-launcher-" + version + "-native-linux-x64.zip"; }

// A release record as a check gives it: a newer launcher unless told.
inline dori_system::update_service::Release release_of(const std::string& version, bool newer = true,
                                                       std::string notes = "Faster start") {
  dori_system::update_service::Release r;
  r.version = version;
  r.body = std::move(notes);
  r.html_url = "https://example.invalid/" + version;
  r.newer = newer;
  return r;
}

// The launcher 2.0.0, installed in the temporary home unless told, its
// shell built; no waits between download attempts.
struct Updates {
  dori::testsupport::TempDir opt;
  BuiltShell shell;

  explicit Updates(bool installed = true, bool scripted = false)
      : shell{scripted, installed ? dori_system::app_update::InstallInfo{opt / "dori-launcher", std::nullopt}
                                  : dori_system::app_update::InstallInfo{}} {
    dori::testsupport::write_file(opt / "dori-launcher", "#!/bin/sh\n");
    shell.app->update_context()->delay_scale = 0;
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  dori::testsupport::FixtureServer& server() { return shell.world.server; }
  app::AppState state() { return *shell.app->state().borrow(); }

  void auto_update(bool on) {
    const std::filesystem::path data = dori_core::files::data_dir(shell.app->env());
    auto settings = dori_core::settings::Settings::load(data);
    settings.auto_update = on;
    ASSERT_TRUE(dori_core::settings::Settings::save(data, settings));
  }
  // Serves the file under the release's download address and gives its
  // list entry.
  dori_core::Json asset(const std::string& name, const std::string& bytes) {
    server().route("GET", kDownloads + name, dori::testsupport::Reply::text(bytes));
    server().route("GET", "/dl/" + name, dori::testsupport::Reply::text(bytes));
    return dori_core::Json{{"name", name},       {"browser_download_url", server().url(kDownloads + name)},
                {"size", bytes.size()}, {"id", 7},
                {"updated_at", "2026-01-02T03:04:05Z"},
                {"digest", "sha256:" + dori_system::update_service::sha256_hex(bytes)}};
  }
  // The release list names only this release.
  void publish(const std::string& version, std::vector<dori_core::Json> assets) {
    const dori_core::Json list = dori_core::Json::array({dori_core::Json{{"tag_name", "v" + version},
                                        {"draft", false},
                                        {"body", "Faster start"},
                                        {"html_url", "https://example.invalid/" + version},
                                        {"assets", dori_core::Json(std::move(assets))}}});
    server().route("GET", kList, dori::testsupport::Reply::json(list.dump()));
    server().route("GET", kServerList, dori::testsupport::Reply::json(list.dump()));
  }
  void publish_launcher(const std::string& version) { publish(version, {asset(zip_name(version), dori::testsupport::launcher_build_zip())}); }

  // Runs the check and everything it started to the end.
  void check() {
    const std::size_t before = server().count("GET", kList);
    const std::uint64_t job = widgets::completions::last_id();
    app::check_for_updates(shell.app, ui());
    idle_after(job, [&] { return server().count("GET", kList) > before; });
  }
  // Pulses until the condition holds and every task started after `job`
  // (and the background update) ended.
  void idle_after(std::uint64_t job, const std::function<bool()>& started) {
    ASSERT_TRUE(shell.world.pulse_until([&] {
      return started() && widgets::completions::waiting_after(job) == 0 && !shell.app->state().borrow()->downloading;
    }));
  }

  std::vector<dori_ui::node::NodeId> popups() { return ui().lookup_all(shell.handles.window_root, ".update-overlay"); }
  std::vector<std::string> popup_texts() {
    const auto all = popups();
    return all.size() == 1 ? shell.texts_under(all.front()) : std::vector<std::string>{};
  }
  // Presses the popup's button with the text and waits until it is gone.
  void press(const std::string& text) {
    const auto button = shell.find_text(popups().at(0), text);
    ASSERT_TRUE(button) << text;
    ui().fire_action(*button);
    ASSERT_TRUE(shell.world.pulse_until([&] { return popups().empty(); }));
  }
  bool bell_dot() { return ui().node(shell.handles.top_bar->bell_dot)->visible; }
};

// The same with the launcher log in a folder of its own.
struct LoggedUpdates : Updates {
  dori::testsupport::TempDir logs;
  explicit LoggedUpdates(bool installed = true, bool scripted = false) : Updates(installed, scripted) {
    dori_system::log::set_log_path(logs.path() / "launcher.log");
  }
  ~LoggedUpdates() { dori_system::log::set_log_path({}); }
  LoggedUpdates(const LoggedUpdates&) = delete;
  LoggedUpdates& operator=(const LoggedUpdates&) = delete;

  std::string launcher_log() {
    dori_core::flush_log();  // lines still on their way are written
    return dori::testsupport::read_file(logs.path() / "launcher.log");
  }
  std::string update_log() {
    return dori::testsupport::read_file(dori_system::update_service::update_log_path(shell.app->env()));
  }
};

}  // namespace dori_launcher::testing
