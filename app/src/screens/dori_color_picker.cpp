/*
 * Converts colour components and a slider's position into the small value types used here.
 */
#include "dori/launcher/screens/dori_color_picker.hpp"

#include <algorithm>
#include <cmath>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::dori_color_picker {

namespace {

// floor(c * 255 + 0.5) within 0 ... 255; NaN as 0.
std::uint32_t channel(double c) {
  const double v = std::floor(c * 255 + 0.5);
  return v > 0 ? static_cast<std::uint32_t>(std::min(v, 255.0)) : 0;
}

}  // namespace

// Packs opaque ARGB: components 1, 0.5 and 0 give 0xFFFF8000.
set_text_color set_text_color::from_rgb(double red, double green, double blue) {
  return {0xFF000000u | channel(red) << 16 | channel(green) << 8 | channel(blue)};
}

// A missing node or one that is not a slider gives 0.
set_animation_speed set_animation_speed::from_slider(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId slider) {
  const dori_ui::node::Node* n = ui.node(slider);
  const auto* data = n ? n->kind.get<dori_ui::node::SliderData>() : nullptr;
  return {data ? static_cast<float>(data->value) : 0.0f};
}

}  // namespace dori_launcher::screens::dori_color_picker
