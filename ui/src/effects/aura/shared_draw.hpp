#pragma once
// The drawing and colour routines the kinds from seraph on share: the
// fade and twinkle of a particle, colour lifts and scales, the pale and
// dragon colours, and a flat textured panel.

#include <array>
#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// min(rise x age, fall x (life - age)) clamped to 0..1: in over 1 / rise
// seconds, out over the last 1 / fall.
float fade_alpha(const AuraParticle& p, float rise, float fall);
// sin(rate x age + 40 x phase) x 0.45 + 0.55, within 0.1..1.
float twinkle(const AuraParticle& p, float rate);

// floor(x + 0.5) in double, saturating, NaN 0.
std::int32_t round_to_int(float x);
// round_to_int(x) held to lo..hi: how many of a thing a density gives.
std::int32_t count_between(float x, std::int32_t lo, std::int32_t hi);

// Each channel v becomes floor(v x k + 0.5).
std::uint32_t scale_color(std::uint32_t color, float k);
// Each channel mixed toward white by w (clamped to 0..1).
std::uint32_t lift_color(std::uint32_t color, float w);
// Each channel v becomes floor(v x k + b + 0.5), b the matching one of the
// bases (red, green, blue).
std::uint32_t affine_color(std::uint32_t color, float k, const std::array<float, 3>& bases);
// Each channel v mixed toward the matching channel d of `toward` by w:
// floor(v x (1 - w) + d x w + 0.5), for any target colour.
std::uint32_t mix_toward(std::uint32_t color, std::uint32_t toward, float w);

// White for colour 0; otherwise the particle colour lifted 10 % toward white.
std::uint32_t pale_color(const Aura& aura, std::int32_t color, float mix, float hue);
// The colours of the two dragons: for the cycling hue a hue running with
// time (the dark one 0.665 of a turn ahead); otherwise the palette's far
// end darkened by amount x 0.15, or its near end warmed toward cream by
// amount x 0.25.
std::uint32_t dragon_color(const Aura& aura, std::int32_t color, bool dark, float amount);

// A float array of 12 for the corners of one quad, kept per thread: a
// push reads the corners while it lasts and keeps none of them.
const java::FloatArray& quad_corners();

// The atlas cell that textures a panel or box face of the material.
std::uint32_t material_cell(std::int32_t material);
// A square of side 2 x half centred at (x, y, z): its horizontal edge along
// (cos yaw, 0, sin yaw), its upward edge tipped by the tilt about it; shown
// from both sides, the colour unshaded.
void push_panel(DrawSink& sink, std::int32_t material, std::uint32_t color, float x, float y, float z, float half,
                float yaw, float tilt, float alpha);

// The plain block material of the shape kinds.
inline constexpr std::int32_t kPlainBlock = 40;
// A shaded box of the plain block material, half-extents hx, hy, hz.
void push_block(DrawSink& sink, std::uint32_t color, float x, float y, float z, float hx, float hy, float hz, float yaw,
                float pitch, float alpha);
// A plain block with the same half-extent on all three axes.
void push_cube(DrawSink& sink, std::uint32_t color, float x, float y, float z, float half, float yaw, float pitch,
               float alpha);

}  // namespace dori_ui::effects::aura
