#pragma once
// The main window's shell: the window, its root layers, the top bar, the
// content host in which pages are shown, and the handles the App keeps of
// them.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/ui/window.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::app {
class App;
}

namespace dori_launcher::shell {

using dori_ui::node::NodeId;

namespace launch_bar {
struct LaunchBar;
}

// The top bar (fields in the order the bar shows them): the page's back
// button slot, the search, the slot whose content only stays on Home, the
// coins pill and the bell.
struct TopBar {
  NodeId bar;
  NodeId search_field;
  NodeId search_holder;
  NodeId home_slot;
  NodeId left_slot;
  NodeId bell;
  NodeId bell_dot;
  NodeId coins_label;
  NodeId coin;  // the coins pill's picture, empty until the start's pictures are in
  bool home_slot_flag = false;
};

namespace nav_rail {
class NavRail;
}

// The shell handles the App keeps; copies share the backdrop and top bar.
struct Shell {
  std::shared_ptr<dori_ui::glass::backdrop::Backdrop> backdrop;
  std::shared_ptr<nav_rail::NavRail> rail;
  std::shared_ptr<TopBar> top_bar;
  std::size_t window = 0;
  NodeId root;          // BorderPane "root", faded in after the splash
  NodeId window_root;   // the window's root StackPane: backdrop, root, holders, overlays
  NodeId main_column;   // BorderPane beside the rail: header above the content host
  NodeId content_host;  // the StackPane pages are shown in
  NodeId account_slot;  // the rail's account button picture: the player's head
  NodeId rail_logo;     // the rail's logo, empty until the start's pictures are in
  std::shared_ptr<const launch_bar::LaunchBar> launch_bar;
};

// The main window: "Dori Client Launcher" (identifier
// "dado-divovu-launcher") at 1500 x 940, at least 1240 x 790, borderless,
// with the logo as icon and its place kept in `config_dir`; in tester mode
// (dori.dev) "Dori Client Tester", "dado-divovu-tester" and the dev logo.
// A fixed size gives "Dori Client Launcher", "dori-launcher", that size, no
// minimum, no icon and no kept place.
dori_ui::ui::WindowSpec window_spec(const std::filesystem::path& config_dir,
                                    std::optional<std::pair<double, double>> fixed_size);

}  // namespace dori_launcher::shell
