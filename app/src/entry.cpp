#include "dori/launcher/entry.hpp"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/network/network.hpp"
#include "dori/core/sandbox/sandbox.hpp"
#include "dori/launcher/log.hpp"
#include "dori/launcher/window.hpp"
#include "dori/sandbox/helper.hpp"
#include "dori/system/app_update/boot.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/service.hpp"
#include "dori/system/signals.hpp"
#include "dori/system/single_instance.hpp"
#include "dori/system/system_health/system_health.hpp"
#include "dori/thread.hpp"

#ifndef DORI_VERSION
#define DORI_VERSION "0.0.0"
#endif

namespace dori_launcher {
namespace {

namespace fs = std::filesystem;

// The launcher's view of its service for the system side: its address. The
// service client that files reports and serves tester builds comes with the
// social layer.
class LauncherService final : public dori_system::Service {
 public:
  explicit LauncherService(fs::path data_root) : data_root_(std::move(data_root)) {}
  std::optional<std::string> server_url() const override { return dori_core::network::server_url(data_root_); }

 private:
  fs::path data_root_;
};

}  // namespace

int run(int argc, char** argv) {
  // Inside the game's sandbox the program only starts the game.
  if (auto code = modrinth_sandbox::run_helper_if_requested(argc, argv)) return *code;
  // The game wrapper mode skips every other start-up step.
  if (argc >= 2 && std::string_view(argv[1]) == "--dori-sandbox")
    return dori_core::sandbox::main(argc >= 3 ? std::optional<std::string>(argv[2]) : std::nullopt);

  std::vector<std::string> args(argv + 1, argv + argc);
  dori_system::properties::set_launcher_property(args);

  dori_core::Env env;
  env.launcher_version = DORI_VERSION;
  env.data_dir = dori_core::files::data_root(false);
  env.game_data_dir = env.data_dir;
  env.dev = dori_system::properties::get("dori.dev") == "true";
  const fs::path data_dir = dori_core::files::data_dir(env);
  env.game_data_dir = data_dir;

  if (auto st = dori_core::files::ensure_data_dirs(env); !st) {
    std::fprintf(stderr, "Couldn't create the data folder %s: %s\n", data_dir.c_str(), st.error().full().c_str());
    return 1;
  }
  dori_core::endpoints::install(dori_core::endpoints::load(data_dir));

  auto started = dori_system::app_update::hop(env, std::make_shared<LauncherService>(env.data_dir), args, std::nullopt);
  if (!started.boot) {
    if (!started.delivered) {
      std::fputs("Dori Client Launcher is already running but didn't answer; close it and start it again.\n", stderr);
      return 1;
    }
    std::puts("Dori Client Launcher is already running; it was asked to take over.");
    return 0;
  }
  const dori_system::app_update::Boot& boot = *started.boot;
  log_info(std::string("Dori Client Launcher ") + DORI_VERSION + " started with data folder " + data_dir.string());
  if (boot.launch) log_info("[start] asked to launch " + *boot.launch);

  dori_system::single_instance::on_show([] { log_info("[single-instance] asked to show the launcher"); });
  dori_system::single_instance::on_launch(
      [](const std::string& target) { log_info("[single-instance] asked to launch " + target); });

  if (auto st = dori_system::signals::install(); !st) log_warn("Couldn't install the signal handlers", st.error());
  if (auto st = dori::thread::spawn_detached("instant-play-shutdown", [] { dori_system::signals::watch(); }); !st)
    log_warn("Couldn't start the signal watcher", st.error());

  for (const auto& f : dori_system::system_health::check(data_dir, nullptr))
    log_info("[system-check] " + f.title + ": " + f.detail);

  if (has_display()) {
    log_info("The launcher window opens; the launcher keeps running until it is stopped or the window is closed.");
    return run_window(data_dir);
  }
  // Started up without a window: a build the hop switched into is up.
  dori_system::app_update::confirm_hop(*boot.update_service, "headless start");
  log_info("No display; the launcher keeps running until it is stopped (Ctrl+C).");
  for (;;) ::pause();
}

}  // namespace dori_launcher
