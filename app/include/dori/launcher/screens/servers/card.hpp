#pragma once
// A saved server's card on the Servers page: icon, name, version, the
// profile it joins with, the message of the day, players and ping, and its
// Join, Edit and More buttons. Pings run on a small pool of background
// threads; their answers fill the card's live nodes on the UI thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/expected.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/favicon.hpp"
#include "dori/net/net/pinger.hpp"
#include "dori/result.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::servers {

using dori_ui::node::NodeId;

// The page's refresh actions, one per card in card order.
using Refreshers = std::shared_ptr<std::vector<std::function<void(dori_ui::ui::Ui&)>>>;

// The nodes one ping result fills.
struct PingCardNodes {
  NodeId motd;     // TextFlow "server-motd"
  NodeId players;  // players value Label
  NodeId ping;     // ping value Label
  NodeId bars;     // HBox of four "ping-bar" Regions
  NodeId version;  // Label "server-version"
  NodeId icon;     // ImageView
};

// A ping's answer with its favicon decoded, or the short failure text shown
// for it.
using PingOutcome = dori::Expected<widgets::ServerStatus, std::string>;
using PingDone = std::function<void(dori_ui::ui::Ui&, PingOutcome)>;

// Pings run on at most this many threads at once; the others wait in the
// order they were asked for.
inline constexpr std::size_t kPingWorkers = 16;
// The dim colour of an unlit ping bar.
inline constexpr std::string_view kDimBar = "rgba(244,239,238,0.2)";

// "You're offline." while the offline flag is set or for a resolver failure
// that shows the network is down, else "Unknown host - check the address"
// for a resolver failure, "No answer from the server (timed out)" or "Can't
// connect to server".
std::string ping_error_text(const dori::Error& failure);

// Pings on a ping thread, decodes the favicon there and hands the outcome to
// `done` on the UI thread.
void ping_address(dori_ui::ui::Ui& ui, std::string host, std::uint16_t port, PingDone done,
                  dori_net::net::pinger::PingOptions options = {});
// How many ping threads have been started.
std::size_t ping_threads();

// The theme's text colour.
dori_ui::color::Color theme_text_colour();
// A Text node "Pinging..." in the theme's text colour.
NodeId pinging_text(dori_ui::ui::Ui& ui);
// The first `count` bars of the row in `colour`, the others dim.
void light_bars(dori_ui::ui::Ui& ui, NodeId bars, int count, std::string_view colour);
// Four "ping-bar" Regions 2 wide and 3, 5, 8 and 11 high, bottom-aligned.
NodeId ping_bars(dori_ui::ui::Ui& ui);
// A caption with its graphic over the value ("server-stat"); the cell is as
// wide as its value plus 22, never below `min_width`, and follows the
// value's text.
NodeId stat_cell(dori_ui::ui::Ui& ui, std::string_view caption, NodeId graphic, NodeId value, double min_width);
// The look of a ping under way: "Pinging...", "…" values without their
// quality and dim classes, dim bars, the icon at full opacity.
void show_pinging(dori_ui::ui::Ui& ui, const PingCardNodes& nodes);
// Shows the pinging look and pings; the answer fills the nodes. Nothing
// when the card is gone.
void ping_into(dori_ui::ui::Ui& ui, const PingCardNodes& nodes, const std::string& host, std::uint16_t port);

// The Join button's text, disabled state and tooltip.
struct JoinLook {
  std::string text;
  bool disabled = false;
  std::string tooltip;
  friend bool operator==(const JoinLook&, const JoinLook&) = default;
};
JoinLook join_look(const std::optional<dori_core::instance::Instance>& chosen, bool signed_in,
                   const std::optional<std::string>& server_name);
// "via {name}", or "Choose a profile" without one.
std::string via_text(const std::optional<dori_core::instance::Instance>& chosen);
// "{name}  ·  {version}": one item of the profile chooser.
std::string via_item_text(const dori_core::instance::Instance& profile);

// The card, its profile chooser offering `profiles` (the Play data's); its
// refresh action is appended to `refreshers` and its first ping starts
// before it returns.
NodeId server_card(dori_ui::ui::Ui& ui, const dori_core::settings::SavedServer& server, const Refreshers& refreshers,
                   const std::vector<dori_core::instance::Instance>& profiles);

}  // namespace dori_launcher::screens::servers
