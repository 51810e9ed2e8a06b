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
#include "dori/core/log.hpp"
#include "dori/core/sandbox/sandbox.hpp"
#include "dori/launcher/log.hpp"
#include "dori/sandbox/helper.hpp"
#include "dori/system/log.hpp"
#include "dori/system/properties.hpp"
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

// logs/launcher.log starts empty each run; the previous run's log is kept as
// launcher.log.1.
void open_log(const fs::path& data_dir) {
  fs::path logs = data_dir / "logs";
  fs::path log = logs / "launcher.log";
  std::error_code ec;
  fs::rename(log, logs / "launcher.log.1", ec);
  (void)dori_core::files::write_creating_dirs(log, "");
  dori_system::log::set_log_path(log);
  dori_core::set_log_path(log);
  dori_system::log::install_panic_hook(nullptr);
}

// The request a second start hands to the running launcher.
std::string request_of(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--launch") return "launch " + args[i + 1];
  return "show";
}

}  // namespace

int run(int argc, char** argv) {
  // Inside the game's sandbox the program only starts the game.
  if (auto code = modrinth_sandbox::run_helper_if_requested(argc, argv)) return *code;
  // The game wrapper mode skips every other start-up step.
  if (argc >= 2 && std::string_view(argv[1]) == "--dori-sandbox")
    return dori_core::sandbox::main(argc >= 3 ? std::optional<fs::path>(argv[2]) : std::nullopt);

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

  auto acquired = dori_system::single_instance::acquire(data_dir, request_of(args));
  if (acquired.next == dori_system::single_instance::Next::Stop) {
    if (!acquired.delivered) {
      std::fputs("Dori Client Launcher is already running but didn't answer; close it and start it again.\n", stderr);
      return 1;
    }
    std::puts("Dori Client Launcher is already running; it was asked to take over.");
    return 0;
  }

  open_log(data_dir);
  dori_core::endpoints::install(dori_core::endpoints::load(data_dir));
  log_info(std::string("Dori Client Launcher ") + DORI_VERSION + " started with data folder " + data_dir.string());

  dori_system::single_instance::on_show([] { log_info("[single-instance] asked to show the launcher"); });
  dori_system::single_instance::on_launch(
      [](const std::string& target) { log_info("[single-instance] asked to launch " + target); });

  if (auto st = dori_system::signals::install(); !st) log_warn("Couldn't install the signal handlers", st.error());
  if (auto st = dori::thread::spawn_detached("instant-play-shutdown", [] { dori_system::signals::watch(); }); !st)
    log_warn("Couldn't start the signal watcher", st.error());

  for (const auto& f : dori_system::system_health::check(data_dir, nullptr))
    log_info("[system-check] " + f.title + ": " + f.detail);

  log_info("No window in this build yet; the launcher keeps running until it is stopped (Ctrl+C).");
  for (;;) ::pause();
}

}  // namespace dori_launcher
