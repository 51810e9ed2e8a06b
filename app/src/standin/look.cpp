/*
 * Gives the launcher a plain look that needs no assets: a splash of bare nodes, theme variables
 * set as styles, and a window frame that is just a style class. The splash goes through
 * build_splash, then play_splash_entrance, which calls back after a pause, then play_splash_exit,
 * which shows the shell and removes the splash at once.
 */
#include "dori/launcher/standin/look.hpp"

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::res {

// Each name gets the same answer, no bytes, so callers must manage without the asset.
std::optional<std::span<const std::uint8_t>> asset_bytes(std::string_view) { return std::nullopt; }

void register_fonts() {}

}  // namespace dori_launcher::res

namespace dori_launcher::shell {

Splash build_splash(dori_ui::ui::Ui& ui, const dori_core::theme::LauncherTheme& theme, std::string_view version,
                    bool) {
  namespace node = dori_ui::node;
  Splash s;
  s.glow = ui.circle(150);
  s.logo = ui.image_view(std::nullopt);
  s.ring = ui.create(node::Kind::plain(node::KindTag::Group), "Group");
  std::vector<NodeId> letters;
  for (const char* letter : {"D", "O", "R", "I"}) letters.push_back(ui.text_node(letter));
  s.letters = ui.hbox(letters, 5);
  s.caption = ui.text_node("v" + std::string(version));
  const NodeId column = ui.vbox({s.logo, s.letters, s.caption}, 10);
  s.root = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {"no-motion"}, {s.glow, s.ring, column});
  // The OR forces the top byte to 0xFF: a background of 0x00203040 becomes 0xFF203040, whatever
  // that byte held before.
  ui.set_style(s.root, "-fx-background-color: " +
                           dori_core::theme::rgba_css(static_cast<std::uint32_t>(theme.background) | 0xFF000000u) + ";");
  return s;
}

}  // namespace dori_launcher::shell

namespace dori_launcher::app {
using dori_ui::node::NodeId;

void apply_theme_to(dori_ui::ui::Ui& ui, NodeId window_root, NodeId shell_root,
                    const dori_core::theme::LauncherTheme& theme, const dori_core::settings::Settings&, bool,
                    const std::array<double, 3>&) {
  const std::string variables = dori_core::theme::css_variables(theme);
  // The shell gets the same variables as the window, but a transparent background, so the window's
  // own shows through.
  ui.set_style(shell_root, variables + " -fx-background-color: transparent;");
  ui.set_style(window_root, variables);
}

WindowFrame install_window_frame(dori_ui::ui::Ui& ui, std::size_t, NodeId window_root, NodeId) {
  ui.add_class(window_root, "window-frame");
  return {};
}

void play_splash_entrance(dori_ui::ui::Ui& ui, shell::Splash&, std::function<void(dori_ui::ui::Ui&)> on_done) {
  const std::size_t pause = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, 374);
  // The callback is attached before the pause starts, and runs when it finishes, not inside this
  // call.
  ui.animation(pause)->set_on_finished(dori_ui::anim::make_action(std::move(on_done)));
  ui.play(pause);
}

void play_splash_exit(dori_ui::ui::Ui& ui, const shell::Splash& splash, NodeId shell_root, NodeId main_column) {
  // Both are made fully opaque before the splash goes, so nothing half faded is uncovered.
  ui.set_opacity(shell_root, 1);
  ui.set_opacity(main_column, 1);
  remove_splash(ui, splash);
}

void remove_splash(dori_ui::ui::Ui& ui, const shell::Splash& splash) {
  // A splash that is already gone is left alone, so a second call does no harm. The loops are
  // removed before the nodes are destroyed.
  if (!ui.live(splash.root)) return;
  for (const std::size_t loop : splash.loops) ui.remove_animation(loop);
  ui.destroy(splash.root);
}

}  // namespace dori_launcher::app
