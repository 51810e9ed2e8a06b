#pragma once
// Starting the profile named by dori.autoLaunch once a player is signed in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::app {

// The check after the last one (about 64 s after scheduling).
inline constexpr std::uint32_t kAutoLaunchLastAttempt = 30;

// The first profile whose id is `name` exactly or whose name is `name` with
// ASCII letter case ignored; none when no profile is.
std::optional<dori_core::instance::Instance> auto_launch_match(
    const std::vector<dori_core::instance::Instance>& profiles, std::string_view name);

// Checks for the profile after 4 s (attempt 0) or 2 s (later attempts): the
// profiles are read on a background task; a match starts once signed in,
// and is checked again while nobody is, up to the last attempt.
void schedule_auto_launch(dori_ui::ui::Ui& ui, std::string name, std::uint32_t attempt);

}  // namespace dori_launcher::app
