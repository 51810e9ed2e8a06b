#pragma once
// The splash's entrance at start-up and its dissolve into the shell once
// Home is built.

#include <functional>

#include "dori/launcher/shell/splash.hpp"

namespace dori_ui::anim {
struct Interpolator;
}

namespace dori_launcher::app {

// Ease-out-back: t maps to 1 + (t - 1)^2 ((s + 1)(t - 1) + s) for the
// overshoot s; with 1.7 it rises past 1 (about 1.1 near 0.58) and settles.
dori_ui::anim::Interpolator back_out(double overshoot = 1.7);

// Plays the entrance: the logo grows in with an overshoot, the ring and the
// glow fade in, the letters slide up one after another, then the caption;
// starts the ring's spin and the glow's pulse (into `splash.loops`), and
// runs `on_done` 34 ms after the entrance has ended (374 ms for four
// letters). The entrance's own records are freed then.
void play_splash_entrance(dori_ui::ui::Ui& ui, shell::Splash& splash, std::function<void(dori_ui::ui::Ui&)> on_done);

// Dissolves the splash: its parts grow and fade out while the main column
// slides up into place; the splash lets clicks through at once. The shell
// root, at opacity 0 behind the opaque splash, shows from when the main
// column starts to move (180 ms), before the splash starts to fade (200 ms). When all has
// ended the loops are freed and the splash root is destroyed; the main
// column rests at (0, 0) with opacity 1 and the shell root at scale 1 and
// opacity 1.
void play_splash_exit(dori_ui::ui::Ui& ui, const shell::Splash& splash, dori_ui::node::NodeId shell_root,
                      dori_ui::node::NodeId main_column);

// Frees the splash's loops and destroys its root with its subtree: the end
// of the exit, and the way to drop the splash when the start gives up on it.
void remove_splash(dori_ui::ui::Ui& ui, const shell::Splash& splash);

}  // namespace dori_launcher::app
