#pragma once
// Node effects turned into the image filters of the layer that holds the
// node's painting: shadows, blur and the colour adjustment.

#include <array>

#include "dori/canvas/gfx/filters.hpp"
#include "dori/ui/css/values.hpp"

namespace dori_ui::paint {

// The adjustment's program values: hue turn (half a turn per unit),
// saturation, brightness and contrast factors; 0s give (0, 1, 1, 1).
std::array<float, 4> color_adjust_uniforms(double hue, double saturation, double brightness, double contrast);

dori_canvas::gfx::FilterPtr color_adjust_filter(double hue, double saturation, double brightness, double contrast);

// A drop shadow under the content or an inner shadow inside it.
dori_canvas::gfx::FilterPtr shadow_filter(const css::Shadow& shadow);

// The filter of an effect; a perspective transform uses that of its
// innermost input that is not one (none without input).
dori_canvas::gfx::FilterPtr effect_filter(const css::Effect& effect);

}  // namespace dori_ui::paint

namespace dori_ui::ui {
using paint::color_adjust_filter;
}
