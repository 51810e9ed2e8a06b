#pragma once
// A real small process listed as a running game of a profile; killed with
// its descendants and taken off the list when the test ends.

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dori/system/game/game.hpp"
#include "dori/testsupport/executables.hpp"

extern char** environ;

namespace dori_launcher::testing {

struct ListedGame {
  std::shared_ptr<dori_system::game::RunningGame> game;

  ListedGame(const std::filesystem::path& dir, const dori_core::instance::Instance& profile,
             std::optional<std::string> server = std::nullopt, const std::string& script_body = "exec sleep 600\n") {
    const auto script = dori::testsupport::write_script(dir, "game.sh", script_body);
    std::string sh = "/bin/sh";
    std::string path = script.string();
    char* argv[] = {sh.data(), path.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, sh.c_str(), nullptr, nullptr, argv, environ) != 0) return;
    auto process = dori_system::game::start_watcher(pid);
    if (!process) return;
    auto made = dori_system::game::RunningGame::make(profile, dir / "profile", dir / "latest.log", *process,
                                                     std::move(server));
    if (!made) return;
    game = *made;
    dori_system::game::add_running_game(game);
  }
  ~ListedGame() {
    if (!game) return;
    game->kill_tree();  // with what it started
    game->process->wait_timeout(std::chrono::seconds(20));
    dori_system::game::remove_running_game(game->id);
  }
  ListedGame(const ListedGame&) = delete;
  ListedGame& operator=(const ListedGame&) = delete;
};

}  // namespace dori_launcher::testing
