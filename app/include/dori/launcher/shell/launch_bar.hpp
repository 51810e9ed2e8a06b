#pragma once
// The launch bar: the current Play target with the Play button, and while
// that profile's game runs, the run box with its running time, Stop (which
// turns into Kill) and Relaunch.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_launcher::app {
class App;
}
namespace dori_system::game {
struct RunningGame;
}

namespace dori_launcher::shell::launch_bar {

using dori_ui::node::NodeId;
using RunAction = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&)>>;

// Shared by the bar and the Stop button's handler.
struct RunState {
  RunAction stop;
  RunAction kill;
  bool kill_offered = false;
  bool running = false;  // the target's game runs
  std::optional<std::size_t> ticker;
};

// The bar's nodes. Home moves the switcher, the mods button and the Play
// stack into its play card, and the run box into the Play stack, where it
// takes the Play row's place while the game runs.
struct LaunchBar {
  NodeId root;  // the bar itself: switcher, hairline, status row, grow, status line, run box, mods, Play stack
  NodeId switcher;     // the profile switcher: icon holder, name and sub label
  NodeId icon_holder;
  NodeId name;
  NodeId sub;
  NodeId hairline;
  NodeId status_row;   // holds only the status text label after each update
  NodeId status_text;
  NodeId status_line;  // the status square and the status label
  NodeId status;
  NodeId run_box;
  NodeId uptime;
  NodeId stop;
  NodeId relaunch;
  NodeId mods_button;
  NodeId mods;         // the mods label inside the mods button
  NodeId play_stack;   // the Play row over the progress box (on Home the run box too)
  NodeId play_row;     // the Play button and the caret
  NodeId play;
  NodeId caret;
  NodeId progress_box;
  NodeId progress_fill;
  NodeId progress_sub;
  NodeId progress_value;  // not in the tree: showing it shows the progress box instead of the Play row
  NodeId caret_label;
  NodeId into;
  std::shared_ptr<bool> label_flag = std::make_shared<bool>(false);
  // The Play button's icon (in the bar or inside Home's card) and the
  // glyph it shows.
  std::shared_ptr<NodeId> play_icon = std::make_shared<NodeId>();
  std::shared_ptr<std::string> glyph = std::make_shared<std::string>("play");
  std::shared_ptr<app::BorrowCell<RunState>> run = std::make_shared<app::BorrowCell<RunState>>();
};

struct TargetView {
  std::string name;
  std::string sub;
  std::string action;
  std::optional<NodeId> icon;
  bool signed_in = false;
  // The Play button's icon: the triangle where it plays (or makes the
  // profile to play), the player where it signs in.
  std::string_view glyph = "play";
};

// The side of the logo the bar shows while there is no profile to play.
inline constexpr double kNoTargetLogo = 44;

// The Play button's icon of the glyph at that side, white: what the bar
// and Home's card show on the button.
NodeId play_icon(dori_ui::ui::Ui& ui, const LaunchBar& bar, double size);

inline constexpr std::string_view kKillTip =
    "Still running after Stop? End the game process right away (unsaved progress is lost).";

// "{version} · Fabric", with " · OpenGL" or " · Vulkan" after it for the
// versions that offer a renderer choice.
std::string sub_text(std::string_view version, std::string_view renderer);
// "Running  mm:ss", with "h:" before the minutes from one hour on.
std::string uptime_text(std::int64_t start_ms, std::int64_t now_ms);
// "1 mod", else "{} mods".
std::string mods_text(std::size_t count);
// Where Play goes: "into {server}", "to the title screen" or "to start playing".
std::string into_text(bool signed_in, const std::optional<std::string>& server);
// "PLAY" becomes "Play".
std::string caption_case(std::string_view action);

// Makes the bar's nodes and installs the Stop button's handler; the shell
// places `root`.
LaunchBar build(dori_ui::ui::Ui& ui);

void show_target(const LaunchBar& bar, dori_ui::ui::Ui& ui, const TargetView& view);
void show_run_state(const LaunchBar& bar, dori_ui::ui::Ui& ui, bool running, std::int64_t start_ms, RunAction stop,
                    RunAction kill, bool stop_requested);
void tick_uptime(std::int64_t start_ms, NodeId label, dori_ui::ui::Ui& ui);
// The Stop button's action: Stop once, then Kill.
void on_stop(const LaunchBar& bar, dori_ui::ui::Ui& ui);

// The relaunch's completion: once the game has ended, starts its own
// profile and server again; otherwise gives back Stop and Relaunch and
// says the game is taking long to close.
void relaunch_done(app::App& app, dori_ui::ui::Ui& ui, const dori_system::game::RunningGame& game, bool ended);

// The one refresh; nothing before the shell holds a bar.
void update(app::App& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::shell::launch_bar
