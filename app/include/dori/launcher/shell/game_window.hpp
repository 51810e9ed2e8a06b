#pragma once
// The page about one running game: its profile and state, its figures and
// a tab area; the live parts come through GameView.

#include <cstdint>
#include <memory>
#include <string>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_system::game {
struct RunningGame;
}
namespace dori_launcher::app {
class App;
}

namespace dori_launcher::shell::game_window {

// The start time in the local time zone, "%H:%M".
std::string started_text(std::int64_t epoch_ms);

// "Running" while the process runs, else "Closed".
std::string state_text(const dori_system::game::RunningGame& game);

// Builds the page and shows it; its ticker ends with its nodes.
void show(app::App& app, dori_ui::ui::Ui& ui, const std::shared_ptr<dori_system::game::RunningGame>& game);

}  // namespace dori_launcher::shell::game_window
