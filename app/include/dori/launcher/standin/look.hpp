#pragma once
// Stand-ins for the look of the start (resources, theme sheet, window frame,
// splash) until those modules arrive; removed then.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dori/core/settings/settings.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/shell/shell.hpp"

namespace dori_launcher::res {
// The bytes of an embedded picture; none when there is none.
std::optional<std::span<const std::uint8_t>> asset_bytes(std::string_view name);
// Registers the embedded fonts once per process.
void register_fonts();
}  // namespace dori_launcher::res

namespace dori_launcher::shell {
// The splash nodes and its two loops (the ring's spin, the glow's pulse).
struct Splash {
  std::vector<std::size_t> loops;
  NodeId root;
  NodeId glow;
  NodeId logo;
  NodeId ring;
  NodeId letters;
  NodeId caption;
};
Splash build_splash(dori_ui::ui::Ui& ui, const dori_core::theme::LauncherTheme& theme, std::string_view version,
                    bool tester);
}  // namespace dori_launcher::shell

namespace dori_launcher::app {
using dori_ui::node::NodeId;
void apply_theme_to(dori_ui::ui::Ui& ui, NodeId window_root, NodeId shell_root,
                    const dori_core::theme::LauncherTheme& theme, const dori_core::settings::Settings& settings,
                    bool backdrop_picture, const std::array<double, 3>& backdrop_plain);
struct WindowFrame {
  NodeId separator;
};
WindowFrame install_window_frame(dori_ui::ui::Ui& ui, std::size_t window, NodeId window_root, NodeId topbar);
// Plays the entrance; `on_done` runs when it has ended.
void play_splash_entrance(dori_ui::ui::Ui& ui, shell::Splash& splash, std::function<void(dori_ui::ui::Ui&)> on_done);
// Dissolves the splash into the shell and then removes it.
void play_splash_exit(dori_ui::ui::Ui& ui, const shell::Splash& splash, NodeId shell_root, NodeId main_column);
// Frees the loops and destroys the splash root.
void remove_splash(dori_ui::ui::Ui& ui, const shell::Splash& splash);
}  // namespace dori_launcher::app
