#pragma once
// The style the colour theme gives the main window: the -dori- colour
// variables inline on the window's root and the shell's root, and the
// named sheet "dori-corners.css" with the radii of launcher.css scaled to
// the theme's corner radius.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_core::theme {
struct LauncherTheme;
}
namespace dori_core::settings {
struct Settings;
}

namespace dori_launcher::app {

// The name of the corner sheet among the Ui's named sheets.
inline constexpr std::string_view kCornersSheet = "dori-corners.css";

// The variables text: the theme's own variables, then the panel colours
// from the backdrop (its plain mode counts as #1A181D, else its tint's red,
// green and blue from 0 to 1) at the alpha of the glass darkness.
std::string theme_variables(const dori_core::theme::LauncherTheme& theme, double glass_darkness, bool plain_mode,
                            const std::array<double, 3>& tint);

// Every radius declaration of the sheet's rules scaled by radius / 10 (the
// radius the sheet is written for), one rule per block that has one; none
// when the radius is 10 or not above 0, where no corner sheet is wanted.
std::optional<std::string> corners_sheet(std::string_view sheet, std::int32_t corner_radius);

// Sets the variables on the window root and (with a transparent
// background) on the shell root, and adds, replaces or removes
// "dori-corners.css" built from the embedded launcher.css. Two runs with the
// same inputs leave the same result.
void apply_theme_to(dori_ui::ui::Ui& ui, dori_ui::node::NodeId window_root, dori_ui::node::NodeId shell_root,
                    const dori_core::theme::LauncherTheme& theme, const dori_core::settings::Settings& settings,
                    bool plain_mode, const std::array<double, 3>& tint);

}  // namespace dori_launcher::app
