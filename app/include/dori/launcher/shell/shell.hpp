#pragma once
// The main window's shell: the window, its root layers, the top bar, the
// content host in which pages are shown, and the handles the App keeps of
// them.

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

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

// The window backdrop: its layer (the window root's first child) and what
// it shows, which the theme style sheet derives the panel colours from.
struct Backdrop {
  NodeId layer;
  bool picture = false;                              // a picture, else the plain colour
  std::array<double, 3> plain{0.102, 0.094, 0.114};  // red, green, blue, 0..1
};

// The top bar: the window's title bar. The search box with its field, the
// page header slot and the node that carries its padding come with the
// parts of the top bar that hold them.
struct TopBar {
  NodeId bar;
  std::optional<NodeId> search_box;
  std::optional<NodeId> search_field;
  std::optional<NodeId> page_header;
  std::optional<NodeId> header_padding;
};

// The shell handles the App keeps; copies share the backdrop and top bar.
struct Shell {
  std::shared_ptr<Backdrop> backdrop;
  std::shared_ptr<TopBar> top_bar;
  std::size_t window = 0;
  NodeId root;          // BorderPane "root", faded in after the splash
  NodeId window_root;   // the window's root StackPane: backdrop, root, holders, overlays
  NodeId main_column;   // BorderPane beside the rail: header above the content host
  NodeId content_host;  // the StackPane pages are shown in
  std::shared_ptr<const launch_bar::LaunchBar> launch_bar;
};

// The main window's specification: "Dori Client Launcher" (identifier
// "dado-divovu-launcher") at 1500 x 940, at least 1240 x 790, borderless,
// with the logo as icon and its place kept in `config_dir`; in tester mode
// (dori.dev) "Dori Client Tester", "dado-divovu-tester" and the dev logo.
// A fixed size gives "Dori Client Launcher", "dori-launcher", that size, no
// minimum, no icon and no kept place.
dori_ui::ui::WindowSpec window_spec(const std::filesystem::path& config_dir,
                                    std::optional<std::pair<double, double>> fixed_size);

}  // namespace dori_launcher::shell
