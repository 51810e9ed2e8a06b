#pragma once
// The shell ready for Play: "Survival" (1.21.4) stored with its client jar
// shipped, a player signed in whose token lasts, the start's preparation
// replaced by a small script as the game, and the launcher log captured.

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log_file.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/launch/mod_rules.hpp"
#include "dori/launcher/launch/start_game.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/game/start.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

struct PlayShell {
  BuiltShell shell;
  dori::testsupport::TempDir logs;
  dori_core::instance::Instance profile = survival_profile();
  dori_core::launch::GameCommand command;
  // What each start's preparation saw: the AI table's entry for the profile.
  struct Seen {
    std::optional<dori_system::game::AiLaunch> ai;
    std::optional<std::string> server;
    dori_core::instance::Instance profile;  // the profile the start was given
  };
  std::shared_ptr<std::mutex> seen_mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<Seen>> seen = std::make_shared<std::vector<Seen>>();

  PlayShell() {
    dori_system::log::set_log_path(logs.path() / "launcher.log");
    shell.add_profile(profile);
    sign_in();
    // A whole client jar: the doctor finds nothing to stop a start.
    std::filesystem::create_directories(shell.world.resources / "gamejars");
    dori::testsupport::write_zip(shell.world.resources / "gamejars/1.21.4.jar",
                                 {{"fabric.mod.json", R"({"schemaVersion": 1, "id": "dori", "version": "2.0.0"})"}});
    const auto dir = dori_core::instance::dir(shell.data_dir(), "survival");
    command.program = shell.world.home.path() / "java";
    command.game_dir = dir;
    command.log_file = dir / "logs" / "console.log";
    command.launch_id = "tag";
    game("echo '[10:00:00] [Render thread/INFO]: LWJGL Version: 3.3.3'; exit 0");
    launch::start_hooks().game.prepare =
        [command = command, seen = seen, mutex = seen_mutex](
            const dori_core::Env&, const dori_core::instance::Instance& p, const dori_core::launch::GameSession&,
            const dori_core::settings::Settings&, const dori_core::launch::LaunchOptions& options,
            dori_core::launch::Listener& listener) -> dori::Result<dori_core::launch::GameCommand> {
      listener.phase("Starting Minecraft...");
      std::lock_guard lock(*mutex);
      seen->push_back({dori_system::game::ai_launches().find(p.id.value_or("")), options.server, p});
      return command;
    };
  }
  ~PlayShell() {
    launch::start_hooks() = {};
    launch::mod_rule_source() = {&dori_core::data::server_profiles::load, &dori_core::data::server_profiles::evaluate};
    // Games of this test end before the next one starts.
    shell.world.wait_for([] { return dori_system::game::running_games().empty(); });
    dori_system::log::set_log_path({});
  }

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  const app::AppPtr& app() const { return shell.app; }
  void game(const std::string& body) const { dori::testsupport::write_script(shell.world.home.path(), "java", body); }
  void sign_in() {
    dori_net::auth::session::MinecraftSession s;
    s.uuid = "0123456789abcdef0123456789abcdef";
    s.username = "Steve";
    s.minecraft_access_token = "token";
    s.access_token_expires_at_epoch_millis = dori::clock::now_millis() + 24 * 3'600'000LL;
    app()->state().borrow_mut()->account = s;
  }
  void sign_out() { app()->state().borrow_mut()->account.reset(); }
  launch::LaunchBar bar() const { return launch::from_shell(*shell.handles.launch_bar); }
  bool marked() const { return app()->starting().borrow()->contains("survival"); }
  std::size_t starts() const {
    std::lock_guard lock(*seen_mutex);
    return seen->size();
  }
  Seen last_seen() const {
    std::lock_guard lock(*seen_mutex);
    return seen->empty() ? Seen{} : seen->back();
  }

  // The launcher log's lines ending with the text (its time stamp left
  // out), or holding it anywhere.
  std::size_t logged(const std::string& text, bool anywhere = false) const {
    dori_core::flush_log();  // lines still on their way are written
    const auto file = logs.path() / "launcher.log";
    if (!std::filesystem::exists(file)) return 0;
    const std::string all = dori::testsupport::read_file(file);
    std::size_t count = 0;
    for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string_view line = std::string_view(all).substr(start, end - start);
      count += anywhere ? line.find(text) != std::string_view::npos : line.ends_with(text);
    }
    return count;
  }
  bool wait_logged(const std::string& text) {
    return shell.world.pulse_until([&] { return logged(text) > 0; });
  }
  // The game process was started and the UI heard of it.
  bool wait_started() {
    return shell.world.pulse_until([&] { return logged(": game process ", true) > 0 && !marked(); });
  }
  // The `count`th game has exited: a Play after it is not one on a running
  // game, which is ignored.
  bool wait_exited(std::size_t count) {
    return shell.world.pulse_until([&] { return logged(": game exited with ", true) >= count; });
  }
};

}  // namespace dori_launcher::testing
