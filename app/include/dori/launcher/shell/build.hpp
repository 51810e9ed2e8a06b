#pragma once
// Builds the main window once at start-up: the window, its root layers (the
// backdrop layer, the shell root with the main column, the warm-up holder),
// the top bar and the content host; returns the splash, not yet attached.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/shell/splash.hpp"

namespace dori_launcher::shell {

// "dado-divovu-launcher", or "dado-divovu-tester" in tester mode.
std::string window_identifier(bool tester);

// Tester mode: the launcher property dori.dev is exactly "true".
bool tester_mode();

// The side of the rail's logo.
inline constexpr double kRailLogo = 40;

// How long the warm-up holder (the accent glow rendered once at start-up)
// stays in the window.
inline constexpr std::chrono::milliseconds kWarmUp{25'000};

// Opens the window with its shell and stores the handles in the App (the
// first handles stay). The shell root ends at opacity 0: the splash's exit
// reveals it.
Splash build(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::optional<std::pair<double, double>> fixed_size,
             std::chrono::milliseconds warm_up = kWarmUp);

// The pictures the splash hides while it plays, decoded ahead on the
// picture thread (the logo once for all its sizes): the rail's logo and the
// coins pill's coin, which `build` leaves empty, and the logo at the sizes
// Home's first frame shows (the launch bar without a profile, the server
// chips' placeholder). `done` runs once they are in the picture cache and
// the two views show theirs.
void decode_hidden_pictures(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::function<void(dori_ui::ui::Ui&)> done);

}  // namespace dori_launcher::shell
