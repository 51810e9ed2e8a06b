// The colour cells: pictures the renderer halves and multiplies by a tint
// (each channel times the tint's over 255), so most are light and take the
// tint's colour; the banknote of the default look keeps colours of its own.
// Box faces fill their whole square, as a face shows all of it.

#include <algorithm>
#include <cmath>

#include "cells.hpp"
#include "geometry.hpp"

namespace dori_atlas {

namespace {

Rgba grey(double v, double a) { return {v, v, v, a}; }

// `over` laid over `under` (straight alpha).
Rgba over(const Rgba& under, const Rgba& top) {
  const double a = top.a + under.a * (1.0 - top.a);
  if (a <= 0) return {};
  const auto channel = [&](double t, double u) { return (t * top.a + u * under.a * (1.0 - top.a)) / a; };
  return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), a};
}

Rgba with_alpha(Rgba c, double a) {
  c.a *= a;
  return c;
}

// A plain box face: light, a little darker towards its bevelled edges.
Rgba box_face(double x, double y) {
  const double edge = 1.0 - std::max(std::fabs(x), std::fabs(y));
  const double bevel = clamp01(edge / 0.14);
  const double light = 0.04 * (1.0 - (x + y) / 2.0);  // from the upper left
  return grey(std::min(1.0, 0.76 + 0.18 * bevel + light), 1.0);
}

// A slime face: light, mottled, with a few bubbles and a glossy streak.
Rgba slime_face(double x, double y) {
  const double mottle = std::max(falloff(radius(x + 0.3, y - 0.25) / 0.7), falloff(radius(x - 0.4, y + 0.3) / 0.5));
  double v = 0.8 + 0.1 * mottle;
  struct Bubble {
    double x, y, r;
  };
  static constexpr Bubble kBubbles[] = {{0.45, 0.4, 0.16}, {-0.5, 0.1, 0.1}, {-0.05, -0.55, 0.12}, {0.2, 0.75, 0.07}};
  for (const Bubble& b : kBubbles) {
    const double d = radius(x - b.x, y - b.y) - b.r;
    v = mix(v, 0.66, cover(d, 0.03));
    v = mix(v, 1.0, cover(std::fabs(d + 0.02) - 0.015, 0.02));
  }
  const Point streak = turn(x + 0.35, y + 0.45, -0.6);
  return grey(mix(v, 1.0, 0.85 * cover(ellipse(streak.x, streak.y, 0.34, 0.08), 0.06)), 1.0);
}

// A banknote across the square: a border, corner marks, a round emblem
// with a dollar sign. `paper`, `ink` and `mark` are its colours.
Rgba banknote(double x, double y, const Rgba& paper, const Rgba& ink, const Rgba& mark) {
  const double body = round_box(x, y, 0.94, 0.56, 0.06);
  if (body > 0.03) return {};
  Rgba c = with_alpha(paper, cover(body, 0.03));
  const double frame = cover(std::fabs(round_box(x, y, 0.84, 0.46, 0.04)) - 0.025, 0.02);
  c = over(c, with_alpha(ink, frame));
  for (const double cx : {-0.68, 0.68}) {
    for (const double cy : {-0.3, 0.3})
      c = over(c, with_alpha(ink, 0.8 * cover(radius(x - cx, y - cy) - 0.07, 0.02)));
  }
  const double emblem = radius(x, y) - 0.3;
  c = over(c, with_alpha(mark, cover(emblem, 0.02)));
  c = over(c, with_alpha(ink, cover(std::fabs(emblem + 0.02) - 0.02, 0.02)));
  // The dollar sign: an S of two arcs and a bar through it.
  const double s_top = std::fabs(radius(x, y + 0.09) - 0.09);
  const double s_bottom = std::fabs(radius(x, y - 0.09) - 0.09);
  const double s_line = std::min(x < 0.02 || y > -0.09 ? s_top : 9.0, x > -0.02 || y < 0.09 ? s_bottom : 9.0);
  const double bar = segment({x, y}, {0, -0.24}, {0, 0.24});
  c = over(c, with_alpha(ink, cover(std::min(s_line - 0.028, bar - 0.018), 0.02)));
  return c;
}

Rgba green_note(double x, double y) {
  return banknote(x, y, {0.62, 0.84, 0.58, 1}, {0.16, 0.42, 0.22, 1}, {0.82, 0.95, 0.78, 1});
}

Rgba plain_note(double x, double y) { return banknote(x, y, grey(0.9, 1), grey(0.5, 1), grey(1.0, 1)); }

// A rune stone: a rounded grey stone with its glyph cut in and glowing.
template <int Rune>
Rgba rune_stone(double x, double y) {
  const double stone = ellipse(x, y, 0.86, 0.9) + 0.03 * cos_n(x, y, 7);
  if (stone > 0.03) return {};
  const double shade = 0.5 + 0.12 * (1.0 - (x + y) / 2.0) * falloff(radius(x, y));
  Rgba c = grey(shade, cover(stone, 0.03));
  c = over(c, grey(0.38, cover(std::fabs(stone + 0.04) - 0.03, 0.03)));
  const Point p{x, y};
  double d = 9;
  switch (Rune) {
    case 0:
      d = std::min({segment(p, {-0.15, 0.55}, {-0.15, -0.55}), segment(p, {-0.15, -0.35}, {0.3, -0.6}),
                    segment(p, {-0.15, -0.05}, {0.3, -0.3})});
      break;
    case 1:
      d = polyline(p, {{-0.3, 0.55}, {-0.3, -0.5}, {0.3, -0.2}, {0.3, 0.55}});
      break;
    case 2:
      d = std::min(segment(p, {-0.15, -0.55}, {-0.15, 0.55}), polyline(p, {{-0.15, -0.3}, {0.28, 0}, {-0.15, 0.3}}));
      break;
    case 3:
      d = std::min(segment(p, {-0.25, -0.55}, {-0.25, 0.55}),
                   polyline(p, {{-0.25, -0.55}, {0.25, -0.3}, {-0.25, 0}, {0.3, 0.55}}));
      break;
    case 4:
      d = std::min(segment(p, {-0.4, -0.5}, {0.4, 0.5}), segment(p, {0.4, -0.5}, {-0.4, 0.5}));
      break;
    default:
      d = std::min({segment(p, {0, -0.55}, {0, 0.55}), segment(p, {0, -0.05}, {-0.4, -0.5}),
                    segment(p, {0, -0.05}, {0.4, -0.5})});
      break;
  }
  c = over(c, grey(1.0, 0.55 * falloff((d - 0.06) / 0.2)));  // the glow round the cut
  c = over(c, grey(1.0, cover(d - 0.065, 0.03)));
  return c;
}

// A round cut gem: a light table in a ring of facets.
Rgba gem(double x, double y) {
  const double r = radius(x, y);
  if (r > 0.86) return {};
  const double facet = 0.72 + 0.2 * cos_n(x, y, 8) * clamp01((r - 0.4) / 0.1);
  Rgba c = grey(facet, cover(r - 0.83, 0.03));
  c = over(c, grey(0.95, cover(r - 0.42, 0.03)));
  const Point glint = turn(x + 0.25, y + 0.25, 0.7);
  c = over(c, grey(1.0, 0.9 * cover(ellipse(glint.x, glint.y, 0.14, 0.05), 0.04)));
  return c;
}

// A five-pointed star with a light heart.
Rgba star(double x, double y) {
  const double r = radius(x, y);
  const double edge = 0.4 + 0.48 * power((cos_n(x, y, 5) + 1.0) / 2.0, 4);
  Rgba c = grey(0.78 + 0.22 * falloff(r / edge), cover(r - edge, 0.03));
  return c;
}

// A heart, lit from the upper left.
Rgba heart(double x, double y) {
  const double lobes = std::min(radius(x + 0.36, y + 0.3) - 0.42, radius(x - 0.36, y + 0.3) - 0.42);
  const double point = convex({x, y}, {{-0.76, -0.12}, {0.76, -0.12}, {0, 0.82}});
  const double shape = std::min(lobes, point);
  if (shape > 0.03) return {};
  Rgba c = grey(0.8, cover(shape, 0.03));
  return over(c, grey(1.0, 0.85 * cover(ellipse(x + 0.38, y + 0.38, 0.14, 0.09), 0.05)));
}

// A leaf with its midrib.
Rgba leaf(double x, double y) {
  const Point p = turn(x, y, 0.6);
  const double blade_part = std::max(radius(p.x - 0.55, p.y) - 0.95, radius(p.x + 0.55, p.y) - 0.95);
  if (blade_part > 0.03) return {};
  Rgba c = grey(0.78 + 0.12 * (p.x > 0 ? 1.0 : 0.0), cover(blade_part, 0.03));
  return over(c, grey(1.0, cover(std::fabs(p.x) - 0.02, 0.02) * cover(std::fabs(p.y) - 0.75, 0.05)));
}

// A five-petalled flower with a round heart.
Rgba flower(double x, double y) {
  const double r = radius(x, y);
  const double edge = 0.5 + 0.36 * std::fabs(cos_n(x, y, 5) + 1.0) / 2.0;
  Rgba c = grey(0.86, cover(r - edge, 0.03));
  c = over(c, grey(0.7, cover(std::fabs(r - 0.24) - 0.03, 0.03)));
  return over(c, grey(1.0, cover(r - 0.22, 0.03)));
}

// A drop, round below and pointed above, with a glint.
Rgba drop(double x, double y) {
  const double round_part = radius(x, y - 0.25) - 0.6;
  const double point = convex({x, y}, {{0, -0.9}, {0.52, 0.0}, {-0.52, 0.0}});
  const double shape = std::min(round_part, point);
  if (shape > 0.03) return {};
  Rgba c = grey(0.8 + 0.15 * falloff(radius(x - 0.1, y - 0.35) / 0.6), cover(shape, 0.03));
  return over(c, grey(1.0, 0.9 * cover(ellipse(x + 0.22, y - 0.05, 0.07, 0.16), 0.04)));
}

// A splash: a thin pool with a lighter rim and flung droplets.
Rgba splash(double x, double y) {
  const double r = radius(x, y);
  const Point p = turn(x, y, 0.4);
  const double edge = 0.62 + 0.06 * cos_n(x, y, 7) + 0.04 * cos_n(p.x, p.y, 11);
  Rgba c = grey(0.82, 0.62 * cover(r - edge, 0.04));
  c = over(c, grey(1.0, cover(std::fabs(r - edge + 0.06) - 0.05, 0.04)));
  struct Droplet {
    double x, y, r;
  };
  static constexpr Droplet kDroplets[] = {
      {0.8, -0.2, 0.07}, {-0.76, 0.34, 0.06}, {0.3, 0.82, 0.06}, {-0.3, -0.8, 0.05}, {0.62, 0.6, 0.04}};
  for (const Droplet& d : kDroplets) c = over(c, grey(1.0, cover(radius(x - d.x, y - d.y) - d.r, 0.03)));
  return c;
}

}  // namespace

const std::vector<ColourCell>& colour_cells() {
  static const std::vector<ColourCell> list{
      {196, box_face},      {197, gem},           {198, green_note},    {199, star},          {200, heart},
      {201, leaf},          {202, flower},        {203, rune_stone<0>}, {204, rune_stone<1>}, {205, rune_stone<2>},
      {206, rune_stone<3>}, {207, rune_stone<4>}, {212, rune_stone<5>}, {213, gem},           {214, star},
      {215, heart},         {216, flower},        {217, slime_face},    {218, drop},          {219, splash},
      {220, plain_note},
  };
  return list;
}

}  // namespace dori_atlas
