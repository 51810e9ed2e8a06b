#pragma once
// The page about one running game: its profile and state, its figures, a
// Logs / Mods switch over a tab area and a Stop button. The live parts come
// through a GameView.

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

using dori_ui::node::NodeId;

// The nodes of the page that its live parts update.
struct PageNodes {
  NodeId page;
  NodeId state;     // "Running", "Stopping" or "Closed"
  NodeId sub;       // the running time and more, empty at first
  NodeId dot;       // "run-dot", with "run-dot-stopping" or "run-dot-off"
  NodeId stop;      // "Stop game"
  NodeId warnings;  // the value of the WARNINGS figure
  NodeId errors;    // the value of the ERRORS figure
  NodeId logs;      // the two tab buttons
  NodeId mods;
  NodeId tabs;      // the tab area
};

// The page's live parts: the running-game viewer's tick, the log card and
// the mods list.
class GameView {
 public:
  virtual ~GameView() = default;
  // Brings the state line and the counts up to date: once before the page
  // shows, then every second while it shows.
  virtual void tick(dori_ui::ui::Ui& ui, const dori_system::game::RunningGame& game, const PageNodes& nodes) = 0;
  // The searchable list of the game's log lines.
  virtual NodeId log_card(dori_ui::ui::Ui& ui, const dori_system::game::RunningGame& game) = 0;
  // The game's active mods.
  virtual NodeId mods_list(dori_ui::ui::Ui& ui, const dori_system::game::RunningGame& game) = 0;
  // The page is gone: what the view kept of it goes too.
  virtual void release(dori_ui::ui::Ui&) {}
};

// The running game's viewer (its ticker, log card and active mods).
std::shared_ptr<GameView> live_view();

// The start time in the local time zone, "%H:%M".
std::string started_text(std::int64_t epoch_ms);

// "Running" while the process runs, else "Closed".
std::string state_text(const dori_system::game::RunningGame& game);

// Clears the rail's active item, builds the page and shows it; its ticker
// ends with its nodes. A tab shows the view's page for it as the tab area's
// only child; the page not shown stays with the view.
void show(app::App& app, dori_ui::ui::Ui& ui, const std::shared_ptr<dori_system::game::RunningGame>& game,
          std::shared_ptr<GameView> view = live_view());

}  // namespace dori_launcher::shell::game_window
