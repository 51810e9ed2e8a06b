#include "dori/launcher/entry.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/sandbox/sandbox.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/auto_launch.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/app/start_timers.hpp"
#include "dori/launcher/common/alert.hpp"
#include "dori/launcher/common/fault.hpp"
#include "dori/launcher/common/folders.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/common/services.hpp"
#include "dori/launcher/common/ui_hooks.hpp"
#include "dori/launcher/exit.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/launcher/perf/perf_tour.hpp"
#include "dori/launcher/scripted/gate_a.hpp"
#include "dori/launcher/scripted/gate_c.hpp"
#include "dori/launcher/scripted/gate_flow.hpp"
#include "dori/launcher/shell/build.hpp"
#include "dori/net/auth/shared_handle.hpp"
#include "dori/net/http.hpp"
#include "dori/sandbox/helper.hpp"
#include "dori/system/app_update/boot.hpp"
#include "dori/system/log.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/signals.hpp"
#include "dori/system/single_instance.hpp"
#include "dori/system/system_health/system_health.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/exit_hook.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/ui/ui.hpp"

#ifndef DORI_VERSION
#define DORI_VERSION "0.0.0"
#endif

namespace dori_launcher {
namespace {

namespace fs = std::filesystem;
namespace properties = dori_system::properties;

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The Java runtime's version, from its release file.
std::optional<std::string> runtime_version(const fs::path& runtime) {
  auto text = dori_core::files::read_file(runtime / "release");
  return text ? folders::java_version(*text) : std::nullopt;
}

dori_core::Env make_env(const dori_system::app_update::InstallInfo& install, bool scripted) {
  folders::Inputs in;
  in.executable = folders::executable();
  in.installed_exe = install.installed_exe;
  if (install.installed_exe) in.installed_java = properties::get("dori.installedJava");
  in.resources_property = properties::get("dori.resources");
  in.java_home = environment("JAVA_HOME");
  const folders::Located located = folders::locate(in);

  dori_core::Env env;
  env.launcher_version = DORI_VERSION;
  if (scripted) {
    if (auto version = properties::get("dori.gateVersion")) env.launcher_version = *version;
  }
  env.data_dir = dori_core::files::data_root(false);
  env.game_data_dir = env.data_dir;
  env.resources_dir = located.resources;
  env.java_home = located.runtime;
  env.dev = properties::get("dori.dev") == "true";
  if (const std::optional<std::string> version = runtime_version(located.runtime)) {
    dori_net::http::set_user_agent("Java-http-client/" + *version);
    env.java_major = folders::java_feature(*version);
  }
  env.game_data_dir = dori_core::files::data_dir(env);
  return env;
}

// Ends the process once its output is out. Detached threads (the fonts read
// ahead, the service's workers) may still run: no static destructor runs
// under them, so the log writer's queue is written first.
[[noreturn]] void end_process(int code) {
  dori_system::log::flush();
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(code);
}

// Without a display the launcher keeps running headless until a signal ends it.
[[noreturn]] void run_headless(const dori_system::app_update::Boot& boot) {
  dori_system::single_instance::on_show([] { log_info("[single-instance] asked to show the launcher"); });
  dori_system::single_instance::on_launch(
      [](const std::string& target) { log_info("[single-instance] asked to launch " + target); });
  if (auto st = dori_system::signals::install(); !st) log_warn("Couldn't install the signal handlers", st.error());
  if (auto st = dori::thread::spawn_detached("instant-play-shutdown", [] { dori_system::signals::watch(); }); !st)
    log_warn("Couldn't start the signal watcher", st.error());
  // Started up without a window: a build the hop switched into is up.
  dori_system::app_update::confirm_hop(*boot.update_service, "headless start");
  log_info("No display; the launcher keeps running until it is stopped (Ctrl+C).");
  for (;;) ::pause();
}

// A failure before the shell exists leaves nothing to show: it ends the
// process. Later ones are handled by the start itself.
template <class Step>
void or_fatal(Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    fatal(std::string("The launcher couldn't start: ") + e.what());
  }
}

// The window's part of the run; the exit code.
int run_window(dori_ui::ui::Ui& ui, const dori_core::Env& env, app::StartRecord record) {
  const fs::path config_dir = env.data_dir / "config";
  dori_ui::app::set_exit_hook([config_dir] { on_exit(config_dir); });

  // SDL takes these from the environment when it starts.
  ::setenv("SDL_VIDEO_X11_WMCLASS", shell::window_identifier(shell::tester_mode()).c_str(), 1);

  dori_ui::app::Startup startup;
  startup.data_dir = dori_core::files::data_dir(env);
  startup.show_notice = app::compatibility_notice;
  auto made = std::make_shared<app::AppPtr>();
  startup.setup = [made, record = std::move(record)](dori_ui::ui::Ui& u) mutable {
    or_fatal([&] { *made = app::setup(u, std::move(record), false); });
  };
  startup.begin = [made](dori_ui::ui::Ui& u) { or_fatal([&] { app::begin(*made, u, std::nullopt); }); };
  startup.auto_launch = [](dori_ui::ui::Ui& u, std::string name) { app::schedule_auto_launch(u, std::move(name), 0); };
  startup.tours = [](dori_ui::ui::Ui& u, const dori_ui::app::Gates& gates) {
    if (gates.perf_tour) perf::start(u, *gates.perf_tour);
    if (gates.lag_tour) perf::start_lag_tour(u, *gates.lag_tour);
    if (gates.tour_popover_ms) app::arm_tour_popover(u, *gates.tour_popover_ms);
  };
  startup.walkers = gate_c::install_walkers;
  const dori::Status ran = dori_ui::app::run(ui, startup);
  perf::mark("loop_ended");
  if (!ran) {
    const std::string error = ran.error().full();
    log_info("The window could not open: " + error);
    show_native_alert("Dori Client could not open its window.\n\n" + error +
                      "\n\nDori Client tried OpenGL 3.3, the graphics driver's default OpenGL and OpenGL ES, with "
                      "and without software renderers, and then drawing on the CPU. Update the graphics driver, "
                      "then start the launcher again.");
    return 1;
  }
  dori_ui::app::run_exit_hook();
  perf::mark("ui_dropped");
  return 0;
}

}  // namespace

bool has_display() { return named("DISPLAY") || named("WAYLAND_DISPLAY"); }

int run(int argc, char** argv) {
  dori_ui::app::one_heap_for_all_threads();
  // Inside the game's sandbox the program only starts the game.
  if (auto code = modrinth_sandbox::run_helper_if_requested(argc, argv)) return *code;
  // The game wrapper mode skips every other start-up step.
  if (argc >= 2 && std::string_view(argv[1]) == "--dori-sandbox")
    return dori_core::sandbox::main(argc >= 3 ? std::optional<std::string>(argv[2]) : std::nullopt);

  const std::vector<std::string> args(argv + 1, argv + argc);
  properties::set_launcher_property(args);
  perf::mark("main");

  const std::optional<std::string> gate_tour = properties::get("dori.gateTour");
  if (gate_tour || properties::get("dori.smoke")) {
    if (::setenv("DORI_UI_HEADLESS", "1", 1) != 0) fatal("couldn't set DORI_UI_HEADLESS");
  }

  const dori_system::app_update::InstallInfo install = dori_system::app_update::find_install(args);
  const dori_core::Env env = make_env(install, gate_tour.has_value());
  const fs::path data_dir = dori_core::files::data_dir(env);
  if (auto st = dori_core::files::ensure_data_dirs(env); !st) {
    // Started from a desktop menu nobody reads standard error: the alert
    // falls back to it without a display.
    show_native_alert("Couldn't create the data folder " + data_dir.string() + ": " + st.error().full());
    return 1;
  }
  dori_core::endpoints::install(dori_core::endpoints::load(data_dir));
  // The launcher settings are read here, before the window opens: the
  // interface reads them from memory from its first frame on.
  dori_core::settings::Settings::hold(data_dir);

  // The interface with its style sheets; the service client reaches its
  // thread through the hooks.
  auto ui = std::make_unique<dori_ui::ui::Ui>();
  ui->set_base_sheet(dori_ui::css::default_stylesheet());
  ui->add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  res::register_fonts();
  res::read_system_fonts_ahead();
  auto hooks = std::make_shared<UiHooks>(ui->waker());
  const auto net = make_service_context(env, hooks, service_options(args));
  const auto shared = dori_net::auth::make_shared_handle(*net);

  if (gate_tour) {
    // The gate's pages show friends even where the service has none.
    if (properties::get("dori.gateFriends") && net->social) gate_flow::install_demo_friends(*net->social);
    app::StartRecord record{std::nullopt, dori_system::update_service::UpdateService::create(env, install, nullptr),
                            env, net};
    const int code = gate_a::run(*ui, std::move(record), *gate_tour);
    dori_core::settings::Settings::flush_changes();
    end_process(code);
  }

  auto started = dori_system::app_update::hop(env, shared, args, install);
  if (!started.boot) {
    // The fonts are being read ahead by now: the second start ends as the first does.
    if (!started.delivered) {
      std::fputs("Dori Client Launcher is already running but didn't answer; close it and start it again.\n", stderr);
      end_process(1);
    }
    std::puts("Dori Client Launcher is already running; it was asked to take over.");
    end_process(0);
  }
  const dori_system::app_update::Boot& boot = *started.boot;
  log_info(std::string("Dori Client Launcher ") + env.launcher_version + " started with data folder " +
           data_dir.string());
  if (boot.launch) log_info("[start] asked to launch " + *boot.launch);
  // The check blocks for a snapshot of the process table: its findings,
  // only logged here, come from a thread of their own.
  if (auto st = dori::thread::spawn_detached("dori-sys-check",
                                             [data_dir] {
                                               for (const auto& f : dori_system::system_health::check(data_dir, nullptr))
                                                 log_info("[system-check] " + f.title + ": " + f.detail);
                                             });
      !st) {
    log_warn("Couldn't start the system check", st.error());
  }
  perf::mark("startup_done");

  if (!has_display()) run_headless(boot);
  log_info("The launcher window opens; the launcher keeps running until it is stopped or the window is closed.");
  app::StartRecord record{boot.launch, boot.update_service, env, net};
  end_process(run_window(*ui, env, std::move(record)));
}

}  // namespace dori_launcher
