/*
 * Builds canvas image filters from css effects. The entry for a whole effect strips perspective
 * wrappers, then hands the innermost effect to the shadow, blur or colour adjustment branch. A
 * perspective without input gives a null filter.
 */
#include "dori/ui/paint/effects.hpp"

#include <algorithm>

namespace dori_ui::paint {

using dori_canvas::gfx::FilterPtr;
using dori_canvas::gfx::ImageFilter;

std::array<float, 4> color_adjust_uniforms(double hue, double saturation, double brightness, double contrast) {
  // Zero adjustments give 0, 1, 1, 1. Positive contrast is stretched threefold: 0.5 gives 2.5,
  // while -0.5 gives 0.5.
  return {static_cast<float>(hue * 0.5), static_cast<float>(saturation + 1), static_cast<float>(brightness + 1),
          static_cast<float>((contrast > 0 ? contrast * 3 : contrast) + 1)};
}

FilterPtr color_adjust_filter(double hue, double saturation, double brightness, double contrast) {
  const auto u = color_adjust_uniforms(hue, saturation, brightness, contrast);
  return ImageFilter::color_adjust(u[0], u[1], u[2], u[3]);
}

FilterPtr shadow_filter(const css::Shadow& shadow) {
  // Each channel truncated to a byte, as the shadow colour is packed.
  auto byte = [](double v) { return static_cast<float>(static_cast<int>(std::clamp(v, 0.0, 1.0) * 255) / 255.0); };
  const dori_canvas::gfx::Rgba color{byte(shadow.color.red), byte(shadow.color.green), byte(shadow.color.blue),
                                     byte(shadow.color.alpha)};
  const double sigma = shadow.radius / 3;
  return shadow.inner ? ImageFilter::inner_shadow(color, sigma, shadow.spread, shadow.offset_x, shadow.offset_y)
                      : ImageFilter::drop_shadow(color, sigma, shadow.spread, shadow.offset_x, shadow.offset_y);
}

FilterPtr effect_filter(const css::Effect& effect) {
  const css::Effect* e = &effect;
  // Nested perspectives are peeled off one by one; their own transform has no part in the filter.
  while (const auto* p = std::get_if<css::PerspectiveTransform>(&e->value)) {
    if (!p->input) return nullptr;
    e = p->input.get();
  }
  if (const auto* s = std::get_if<css::Shadow>(&e->value)) return shadow_filter(*s);
  if (const auto* b = std::get_if<css::GaussianBlur>(&e->value)) {
    const double sigma = static_cast<float>(b->radius / 3);
    return ImageFilter::blur(sigma, sigma);
  }
  // What remains must be a ColorAdjust, or std::get throws; a new kind of effect needs its branch
  // above this line.
  const auto& a = std::get<css::ColorAdjust>(e->value);
  return color_adjust_filter(a.hue, a.saturation, a.brightness, a.contrast);
}

}  // namespace dori_ui::paint
