#pragma once
// The theme editor's field setters: each holds one value and writes it into
// one field of the edited theme, nothing else. The Themes page makes a new
// one for each change.

#include <cstdint>

#include "dori/core/theme/theme.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::dori_color_picker {

struct set_accent {
  std::uint32_t argb = 0xFF000000;
  // The accent and its end colour: each channel x 0.86, truncated, opaque.
  void operator()(dori_core::theme::LauncherTheme& theme) const;
};

struct set_text_color {
  std::uint32_t argb = 0xFF000000;
  // The picker's red, green and blue (0 to 1), each rounded to 0 ... 255,
  // packed opaque.
  static set_text_color from_rgb(double red, double green, double blue);
  void operator()(dori_core::theme::LauncherTheme& theme) const { theme.text = static_cast<std::int32_t>(argb); }
};

struct set_corner_radius {
  std::int32_t radius = 0;  // the value fixed for the chosen choice
  void operator()(dori_core::theme::LauncherTheme& theme) const { theme.corner_radius = radius; }
};

struct set_animation_speed {
  float speed = 0;
  // The slider's value narrowed to 32 bits; 0 when the slider is gone.
  static set_animation_speed from_slider(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId slider);
  void operator()(dori_core::theme::LauncherTheme& theme) const { theme.animation_speed = speed; }
};

}  // namespace dori_launcher::screens::dori_color_picker
