#pragma once
// For the kind tests: a sink that keeps every push with all its arguments,
// in aura space (nothing projected, nothing dropped), looks of a given
// size, density and colour, and a card frame's camera.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/aura/aura_fixture.hpp"

namespace aura_test {

enum class Op { Glow, Line, Glyph, Sprite, Quad };

// One push. v holds the floats in argument order: a glow's x, y, z, size,
// alpha; a line's two ends, width, alpha; a glyph's x, y, z, width, height,
// face x, face z, alpha; a sprite's x, y, z, size, alpha, rotation; a
// quad's alpha in v[5].
struct Shape {
  Op op = Op::Glow;
  std::uint32_t color = 0;
  std::int64_t style = 0;  // glow and sprite style, glyph number, quad flags
  std::array<float, 10> v{};
  std::array<float, 12> corners{};  // a quad's, x, y, z of each in turn
  friend bool operator==(const Shape&, const Shape&) = default;

  float x() const { return v[0]; }
  float y() const { return v[1]; }
  float z() const { return v[2]; }
  float alpha() const {
    switch (op) {
      case Op::Glow: return v[4];
      case Op::Line: return v[7];
      case Op::Glyph: return v[7];
      case Op::Sprite: return v[4];
      default: return v[5];
    }
  }
};

class ShapeSink final : public dori_ui::effects::DrawSink {
 public:
  std::vector<Shape> shapes;

  void push_glow(std::uint32_t color, std::uint32_t style, float x, float y, float z, float size,
                 float alpha) override {
    shapes.push_back({Op::Glow, color, style, {x, y, z, size, alpha}});
  }
  void push_line(std::uint32_t color, float x1, float y1, float z1, float x2, float y2, float z2, float width,
                 float alpha) override {
    shapes.push_back({Op::Line, color, 0, {x1, y1, z1, x2, y2, z2, width, alpha}});
  }
  void push_glyph(std::int32_t glyph, std::uint32_t color, float x, float y, float z, float width, float height,
                  float face_x, float face_z, float alpha) override {
    shapes.push_back({Op::Glyph, color, glyph, {x, y, z, width, height, face_x, face_z, alpha}});
  }
  void push_sprite(std::uint32_t color, std::uint32_t style, float x, float y, float z, float size, float alpha,
                   float rotation) override {
    shapes.push_back({Op::Sprite, color, style, {x, y, z, size, alpha, rotation}});
  }
  void push_quad(const dori_ui::effects::java::FloatArray& corners, std::uint32_t flags, std::uint32_t color,
                 float alpha) override {
    Shape quad{Op::Quad, color, flags, {0, 0, 0, 0, 0, alpha}};
    for (std::size_t k = 0; k < quad.corners.size(); ++k) quad.corners[k] = corners[static_cast<std::int64_t>(k)];
    shapes.push_back(quad);
  }

  std::vector<Shape> of(Op op) const {
    std::vector<Shape> out;
    for (const Shape& s : shapes)
      if (s.op == op) out.push_back(s);
    return out;
  }
};

inline std::vector<Shape> shapes_of(const Aura& aura, const Settings& look) {
  ShapeSink sink;
  aura.draw(look, sink);
  return sink.shapes;
}

inline Settings look(float size, float density, std::int32_t color = 0) {
  return Settings{size, 1.0f, density, color};
}

// What one of a kind's draws pushes for a fresh aura of the seed at that time.
template <class Draw>
std::vector<Shape> kind_draw_at(AuraKind kind, float time, const Settings& look, Draw draw, std::int64_t seed = 1) {
  const AuraRef aura = seeded(kind, seed);
  aura->time = time;
  ShapeSink sink;
  draw(*aura, look, sink);
  return sink.shapes;
}

struct CardCamera {
  dori_ui::effects::DrawList list;
  double centre_y = 0;
  double unit = 0;  // pixels a pixel unit at the figure
};

// The camera of a card frame of kinds 0 to 28, turned half a radian.
inline CardCamera card_camera(double width, double height) {
  CardCamera c;
  c.list.cos_yaw = 0.8775825618903728;
  c.list.sin_yaw = 0.479425538604203;
  c.list.centre_x = width / 2;
  c.list.focal = (height / 2) / 0.2679491924311227;
  c.list.distance = 95;
  c.list.centre_y = height / 2 - 6;
  c.list.eye_y = 10;
  c.centre_y = c.list.centre_y;
  c.unit = c.list.focal / c.list.distance;
  return c;
}

inline std::size_t count_variant(const Aura& aura, std::int32_t variant) {
  std::size_t n = 0;
  for (const ParticleRef& p : aura.particles) n += p->variant == variant ? 1 : 0;
  return n;
}

// The share of the aura's particles of that variant.
inline double share_of(const Aura& aura, std::int32_t variant) {
  return static_cast<double>(count_variant(aura, variant)) / static_cast<double>(aura.particles.size());
}

inline bool any_nan(const std::vector<Shape>& shapes) {
  for (const Shape& s : shapes) {
    for (const float f : s.v)
      if (std::isnan(f)) return true;
    for (const float f : s.corners)
      if (std::isnan(f)) return true;
  }
  return false;
}

// A box as its six faces came, in push order: its centre (the mean of the
// faces' corners), the colour of its upward face (unshaded when the box is
// not pitched), its alpha and the upward face's corners.
struct Box {
  std::array<float, 3> centre{};
  std::uint32_t top = 0;
  float alpha = 0;
  std::array<float, 12> top_corners{};
};

// The quads of the shapes, six to a box.
inline std::vector<Box> boxes_of(const std::vector<Shape>& shapes) {
  std::vector<Shape> quads;
  for (const Shape& s : shapes)
    if (s.op == Op::Quad) quads.push_back(s);
  std::vector<Box> out;
  for (std::size_t b = 0; b + 6 <= quads.size(); b += 6) {
    Box box;
    for (std::size_t f = 0; f < 6; ++f) {
      for (std::size_t k = 0; k < 12; ++k) box.centre[k % 3] += quads[b + f].corners[k] / 24.0f;
    }
    box.top = quads[b + 4].color;
    box.alpha = quads[b].alpha();
    box.top_corners = quads[b + 4].corners;
    out.push_back(box);
  }
  return out;
}

// What base_draw pushes for a fresh aura of the kind at that time.
inline std::vector<Shape> base_shapes(AuraKind kind, float time, float size, std::int32_t color = 0) {
  const AuraRef aura = seeded(kind, 1);
  aura->time = time;
  ShapeSink sink;
  dori_ui::effects::aura::base_draw(*aura, color, sink, size);
  return sink.shapes;
}

}  // namespace aura_test
