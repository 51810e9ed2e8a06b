#pragma once
// Home's small glass cards in the side column: the card frame, the Friends
// card and the Running card's rows with their uptime.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_system::game {
struct RunningGame;
}

namespace dori_launcher::screens::home {

// Brings the game's own window to the front, else opens its running-game page.
void show_running_window(dori_ui::ui::Ui& ui, const std::shared_ptr<dori_system::game::RunningGame>& game);

}  // namespace dori_launcher::screens::home

namespace dori_launcher::screens::home::panels {

using dori_ui::node::NodeId;

// A card: a glass VBox ("home-card") with the title and, at the right end
// of its header, the note. The caller appends the rows.
NodeId card(dori_ui::ui::Ui& ui, std::string_view title, std::optional<NodeId> note = std::nullopt);

using JoinAction = std::function<void(dori_ui::ui::Ui&, const std::string& address)>;
using OpenAction = std::function<void(dori_ui::ui::Ui&)>;
// The "Friends" card with the App's social client.
NodeId friends(dori_ui::ui::Ui& ui, JoinAction join, OpenAction open);

using GameAction =
    std::function<void(dori_ui::ui::Ui&, const std::shared_ptr<dori_system::game::RunningGame>&)>;
// One running-game row's uptime.
struct UptimeTicker {
  std::string prefix;
  std::int64_t start_ms = 0;  // epoch milliseconds
  NodeId label;
  void run(dori_ui::ui::Ui& ui) const;
};
using Tickers = std::shared_ptr<std::vector<UptimeTicker>>;
// The Running card's record: what its refresh reads and fills.
struct RunningPanel {
  std::optional<std::string> starting_name;  // the Play target's profile name
  NodeId progress_bar;                       // the shell's launch progress bar
  NodeId progress_box;                       // the shell's progress box
  GameAction show_window;
  GameAction show_logs;
  GameAction relaunch;
  Tickers tickers = std::make_shared<std::vector<UptimeTicker>>();
  NodeId count_label;
  NodeId list_box;
};
// Rebuilds the rows from the running games, the count label and the tickers.
void running(const RunningPanel& panel, dori_ui::ui::Ui& ui);
// The card's one-second ticker while the card lies in a window; freed with
// the card. Returns the animation's index.
std::size_t start_uptime_ticker(dori_ui::ui::Ui& ui, NodeId card, Tickers tickers);

}  // namespace dori_launcher::screens::home::panels
