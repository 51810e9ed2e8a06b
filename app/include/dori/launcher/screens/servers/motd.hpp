#pragma once
// Filling a server card from a ping: the message of the day as coloured
// Monocraft text with the game's drop shadow, players, latency with its
// quality and bars, version and favicon; or the offline look.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "dori/launcher/screens/servers/card.hpp"
#include "dori/net/net/motd.hpp"

namespace dori_launcher::screens::servers {

// One Text node per run, in run order.
std::vector<NodeId> motd_nodes(dori_ui::ui::Ui& ui, const std::vector<dori_net::net::motd::Run>& runs);

// The quality of a latency: its class, lit bars and bar colour.
struct LatencyLook {
  std::string_view cls;
  int bars = 0;
  std::string_view colour;
};
LatencyLook latency_look(std::uint64_t latency_ms);
// The latency's text, quality class and lit bars on the ping value and its
// bars, in place of the ones shown before.
void show_latency(dori_ui::ui::Ui& ui, NodeId ping, NodeId bars, std::uint64_t latency_ms);

// A preview's generation and the value it had when its ping started: a
// result whose generation moved on is dropped.
struct Generation {
  std::shared_ptr<const std::uint64_t> current;
  std::uint64_t at_start = 0;
};

// Fills the nodes from the outcome; dropped when the message-of-the-day
// node is gone or the generation moved on.
void show_ping_result(const PingCardNodes& nodes, dori_ui::ui::Ui& ui, const PingOutcome& outcome,
                      const std::optional<Generation>& generation = std::nullopt);

}  // namespace dori_launcher::screens::servers
