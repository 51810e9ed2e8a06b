#pragma once
// Home's small glass cards in the side column: the card frame, the Friends
// card with Join and Invite, and the Running card's rows with their uptime.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/social/records.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_net::social {
class Social;
}
namespace dori_system::game {
struct RunningGame;
}

namespace dori_launcher::screens::home::panels {

using dori_ui::node::NodeId;

// A card: a glass VBox ("home-card") whose first child is the header row of
// the title ("home-card-title") and, at its right end, the note
// ("home-card-note"). The caller appends the rows.
NodeId card(dori_ui::ui::Ui& ui, std::string_view title, std::optional<NodeId> note = std::nullopt);

// A running-row icon button ("run-icon" and "run-icon-danger" or
// "run-icon-plain"); its clicks stop at the button, not the row. The caller
// attaches the action.
NodeId run_icon_button(dori_ui::ui::Ui& ui, std::string_view icon, std::string_view tooltip, bool danger);

// ---- Friends ---------------------------------------------------------------

using JoinAction = std::function<void(dori_ui::ui::Ui&, const std::string& address)>;
using OpenAction = std::function<void(dori_ui::ui::Ui&)>;

// What an online friend is doing, as the card's second line (the card's own
// short table, not the friend list's): "In the menus", "Playing on {}" with
// the server's address, "Playing on a server" without one, "In the
// launcher", "Playing singleplayer", else "Online".
std::string presence_text(const std::optional<dori_net::social::Activity>& activity);
// The server address of a friend who plays on a server: the detail of a
// "server" activity that is not blank; none otherwise.
std::optional<std::string> join_address(const std::optional<dori_net::social::Activity>& activity);
// The first four online friends, in snapshot order.
std::vector<dori_net::social::Friend> online_friends(const dori_net::social::State& state);
// False when the friend is a member of the party or already invited; true
// without a party.
bool invitable(const std::optional<dori_core::Json>& party, std::string_view friend_id);

// One row of the Friends card: an online friend, what they do, their
// server when Join is offered, and whether Invite is.
struct FriendRow {
  std::string uuid;
  std::string username;
  std::string presence;
  std::optional<std::string> join;
  bool invite = false;
  bool operator==(const FriendRow&) const = default;
};
// What the Friends card shows: whether there is a social state, and its rows.
struct FriendsShown {
  bool has_state = false;
  std::vector<FriendRow> rows;
  bool operator==(const FriendsShown&) const = default;
};
// The card's contents from the client's snapshot and party record; none
// without a client.
FriendsShown friends_shown(const std::shared_ptr<dori_net::social::Social>& social);
// The App's social client; none without one.
std::shared_ptr<dori_net::social::Social> app_social();

// The "Friends" card showing `shown`: Join calls `join` with the friend's
// server address, Invite posts the invitation on a background task, a click
// elsewhere on the card runs `open`. Without a state the card reads as
// signed out.
NodeId friends(dori_ui::ui::Ui& ui, const std::shared_ptr<dori_net::social::Social>& social, const FriendsShown& shown,
               JoinAction join, OpenAction open);
// The same from the client's snapshot and party record now.
NodeId friends(dori_ui::ui::Ui& ui, const std::shared_ptr<dori_net::social::Social>& social, JoinAction join,
               OpenAction open);
// The same with the App's social client.
NodeId friends(dori_ui::ui::Ui& ui, JoinAction join, OpenAction open);

// ---- Running ---------------------------------------------------------------

using GameAction =
    std::function<void(dori_ui::ui::Ui&, const std::shared_ptr<dori_system::game::RunningGame>&)>;

// One running-game row's uptime: "{prefix} · {duration}" into the label.
struct UptimeTicker {
  std::string prefix;
  std::int64_t start_ms = 0;  // epoch milliseconds
  NodeId label;

  void run(dori_ui::ui::Ui& ui) const;
};

using Tickers = std::shared_ptr<std::vector<UptimeTicker>>;

// "59 s", "1 min", "1 h 30 min": the time from `start_ms` to `now_ms`, 0 s
// for a start in the future.
std::string duration_text(std::int64_t start_ms, std::int64_t now_ms);

// The Running card's record: what its refresh reads and fills.
struct RunningPanel {
  std::optional<std::string> starting_name;  // the Play target's profile name
  NodeId progress_bar;                       // the shell's launch progress bar
  NodeId progress_box;                       // the shell's progress box, shown while a launch is prepared
  GameAction show_window;
  GameAction show_logs;
  GameAction relaunch;
  Tickers tickers = std::make_shared<std::vector<UptimeTicker>>();
  NodeId count_label;  // the card header's note
  NodeId list_box;     // the VBox of the rows
};

// Rebuilds the rows from the running games (and the starting row while a
// launch is prepared), the count label and the tickers.
void running(const RunningPanel& panel, dori_ui::ui::Ui& ui);

// The card's one-second ticker: runs every ticker of the list while the
// card lies in a window, and is freed once the card is destroyed. Returns
// the animation's index.
std::size_t start_uptime_ticker(dori_ui::ui::Ui& ui, NodeId card, Tickers tickers);

}  // namespace dori_launcher::screens::home::panels
