#pragma once
// The start-up splash over the shell: a glow disc, a faint halo, a spinning
// ring of arcs around the logo, the word mark's four letters and the caption
// ("CLIENT" with the version).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_core::theme {
struct LauncherTheme;
}

namespace dori_launcher::shell {

using dori_ui::node::NodeId;

// The splash's nodes in the order the entrance and the exit use them, and
// the loops the entrance starts (the ring's spin, the glow's pulse).
struct Splash {
  std::vector<std::size_t> loops;
  NodeId root;     // StackPane "splash", filled with the theme's background
  NodeId glow;     // part 1: the glow disc, a Circle of radius 150
  NodeId logo;     // part 2: the logo's ImageView
  NodeId ring;     // part 3: the Group of five ring shapes
  NodeId letters;  // part 4: the HBox of the Texts "D", "O", "R", "I"
  NodeId caption;  // part 5: "CLIENT" above the version label "v{version}"
  // The logo's entry in the picture cache: no other view shows the logo at
  // the splash's size, so it leaves the cache with the splash.
  std::string logo_key;
};

// Builds the splash, not inserted anywhere; the logo is "logo-dev.png" for
// the tester build, else "logo.png".
Splash build_splash(dori_ui::ui::Ui& ui, const dori_core::theme::LauncherTheme& theme, std::string_view version,
                    bool tester);

}  // namespace dori_launcher::shell
