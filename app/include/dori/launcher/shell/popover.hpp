#pragma once
// Popovers: small panels opened beside their anchor button. Opening the
// anchor of the open popover closes it, and the press that closed one
// through an outside click does not reopen it within 300 ms.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/clock.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_launcher::app {
class App;
}

namespace dori_launcher::shell::popover {

using dori_ui::node::NodeId;

inline constexpr double kGap = 8;
inline constexpr auto kToggleWindow = std::chrono::milliseconds(300);
inline constexpr double kGlassRadius = 14;
// Appended to the popover's style: the tint under its frost.
inline constexpr std::string_view kTint = ";-fx-background-color: rgba(17, 12, 19, 0.74);";

// 0 below, left edges aligned; 1 below, right edges; 2 above, left; 3 above, right.
using Placement = std::uint8_t;

struct PopoverState {
  std::optional<std::pair<std::uint64_t, NodeId>> open;  // popup id, anchor
  std::optional<std::pair<NodeId, dori::clock::SteadyTime>> last_closed;
};

// What a press on `anchor` does to the state at `now`.
enum class Press : std::uint8_t { Open, CloseOpen, Swallow };
Press decide(PopoverState& state, NodeId anchor, dori::clock::SteadyTime now);

// Records a popover's close (its close hook).
void closed(PopoverState& state, std::uint64_t popup, NodeId anchor, dori::clock::SteadyTime now);
// Forgets the open popover and the last close: a new shell has neither, and
// its nodes may take the ids of an old one's.
void forget();

// Opens the content in a popover beside the anchor; owns the content from
// then on (destroyed when nothing opens). Returns whether it opened and the
// popup id.
std::pair<bool, std::uint64_t> open(dori_ui::ui::Ui& ui, NodeId anchor, NodeId content, Placement placement,
                                    double width);
// The window root's inline style without the window's own background: the
// theme's colours come along to the popover, the background does not.
std::string inherited_style(std::string_view root_style);
// Tints the popover, makes it a glass panel and posts the task that renders
// its glass once the popup is laid out.
void frost(dori_ui::ui::Ui& ui, NodeId popover);

// Closes the open popover, if any.
void close(dori_ui::ui::Ui& ui);

// Makes the action the node's one click action: it closes the open popover
// first, then acts.
void on_click(dori_ui::ui::Ui& ui, NodeId node, std::function<void(dori_ui::ui::Ui&)> action);

// A list row: the icon beside its title ("t-strong") over its sub line
// ("t-muted"), class "popover-row"; its click action as `on_click`.
NodeId row(dori_ui::ui::Ui& ui, NodeId icon, std::string_view title, std::string_view sub,
           std::function<void(dori_ui::ui::Ui&)> action);

// The launch bar caret's list: the Play target into the title screen or a
// saved server.
void play_into(app::App& app, dori_ui::ui::Ui& ui, NodeId caret);
// Its preferred viewport height: min(52 x (servers + 1) + 40, 420).
double play_into_height(std::size_t servers);

}  // namespace dori_launcher::shell::popover
