#pragma once
// The paints the picture generator draws with: colours from 0xRRGGBB,
// plain fills, two-colour linear gradients and round strokes.

#include <cstdint>

#include "dori/canvas/gfx/paint.hpp"

namespace dori_pictures {

namespace gfx = dori_canvas::gfx;

inline gfx::Rgba rgb(std::uint32_t c, float alpha = 1) {
  return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
          static_cast<float>(c & 0xFF) / 255.0f, alpha};
}

inline gfx::Paint fill(gfx::Rgba color) {
  gfx::Paint p;
  p.color = color;
  return p;
}

inline gfx::Paint linear(gfx::Point from, gfx::Point to, gfx::Rgba a, gfx::Rgba b) {
  const gfx::GradientStop stops[] = {{0, a}, {1, b}};
  gfx::Paint p;
  p.shader = gfx::Shader::linear(from, to, stops, gfx::TileMode::Clamp);
  return p;
}

inline gfx::Paint stroke(gfx::Rgba color, double width) {
  gfx::Paint p = fill(color);
  p.style = gfx::Paint::Style::Stroke;
  p.stroke = {width, gfx::Cap::Round, gfx::Join::Round, 4.0};
  return p;
}

}  // namespace dori_pictures
