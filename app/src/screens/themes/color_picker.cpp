/*
 * Turns a picked colour or a slider's position into the values that edit a theme; set_accent also
 * writes both accent ends into a theme itself.
 */
#include "dori/launcher/screens/themes/color_picker.hpp"

#include "dori/launcher/widgets/color_field.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::dori_color_picker {

void set_accent::operator()(dori_core::theme::LauncherTheme& theme) const {
  // Scales one channel by itself and truncates: 0xE0 is 224, 224 * 0.86 = 192.64, kept as 192 or
  // 0xC0.
  const auto end = [this](unsigned shift) {
    return static_cast<std::uint32_t>((argb >> shift & 0xFF) * 0.86) << shift;
  };
  theme.accent_start = static_cast<std::int32_t>(argb | 0xFF000000u);
  theme.accent_end = static_cast<std::int32_t>(0xFF000000u | end(16) | end(8) | end(0));
}

set_text_color set_text_color::from_rgb(double red, double green, double blue) {
  return {0xFF000000u | packed_rgb(red, green, blue)};
}

set_animation_speed set_animation_speed::from_slider(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId slider) {
  return {static_cast<float>(ui.slider_value(slider))};
}

}  // namespace dori_launcher::screens::dori_color_picker
