#pragma once
// What the Themes page's editor controls do: value labels, the glass
// darkness setting and the name, new-theme and delete actions. Each action
// stores at once and rebuilds the page; the page rebuilds after a rename.

#include <cstdint>
#include <string>
#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::dori_color_picker {

// The editor's ranges: the radii of the corner buttons "Sharp", "Soft" and
// "Round", and the ends of the animation speed slider.
inline constexpr std::int32_t kSharpCorners = 4;
inline constexpr std::int32_t kSoftCorners = 10;
inline constexpr std::int32_t kRoundCorners = 16;
inline constexpr float kSlowestSpeed = 0;
inline constexpr float kFastestSpeed = 2;

// The glass slider (0 to 1) as "{} %" of its value x 100, rounded half away
// from zero.
std::string glass_label_text(double slider_value);
// The speed as one decimal and "x" ("1.0x").
std::string speed_label_text(double speed);
// The stored glass darkness of a slider position: 0.15 ... 0.85.
double glass_darkness_of(double slider_value);
// The slider position of a stored glass darkness.
double glass_slider_value(double glass_darkness);

// Stores the glass darkness (a failure is logged), shades the window's
// backdrop with it and applies the theme again.
void apply_glass_darkness(dori_ui::ui::Ui& ui, double darkness);
// Glass slider released: stores the darkness, shades the backdrop, applies
// the theme and rebuilds.
void save_glass_darkness(dori_ui::ui::Ui& ui, dori_ui::node::NodeId slider);
// The name input committed: a free new name renames the current own theme
// (true), anything else puts the current name back.
bool rename_theme(dori_ui::ui::Ui& ui, dori_ui::node::NodeId field);
// "New theme": a copy of the current theme under a free "My theme" name.
void new_theme(dori_ui::ui::Ui& ui);
// A row's delete button: removes the own theme; the current one gives way to
// the first built-in theme.
void delete_theme(dori_ui::ui::Ui& ui, const std::string& name);

}  // namespace dori_launcher::screens::dori_color_picker
