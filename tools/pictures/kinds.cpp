// Each kind is a filled silhouette in soft light with a darker rim and a
// glow beneath, drawn on a 256 grid: wings spread from a centre, a cloak
// hanging in folds, a top hat, a shirt, a shield with its cross, a paw, a smiling
// face, a ring of sparks, a skull and a gift box.

#include "kinds.hpp"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <numbers>

#include "paints.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/gfx/path.hpp"
#include "dori/canvas/gfx/surface.hpp"

namespace dori_pictures {
namespace {

// Turns an index into a finished PNG: kind_png looks the index up in kKinds, runs that entry's
// drawing function on a new surface and encodes the snapshot. Every drawing function lays down
// glow first, because later drawing covers earlier. Some hand silhouette one outline with its
// details; the others place their shapes and strokes themselves. kind_names reads the same table,
// so a name's position is the index kind_png takes.
constexpr double kSide = kKindSide;

// Ends the process with status 1 on data that does not parse, so a typo in a path literal stops
// the run instead of leaving a shape out.
gfx::Path path_of(std::string_view data) {
  std::optional<gfx::Path> path = gfx::Path::parse_svg(data);
  if (!path) {
    std::cerr << "bad kind path: " << data << "\n";
    std::exit(1);
  }
  return std::move(*path);
}

gfx::Paint radial(gfx::Point centre, double radius, gfx::Rgba inner, gfx::Rgba outer) {
  const gfx::GradientStop stops[] = {{0, inner}, {1, outer}};
  gfx::Paint p;
  // Both circles share a centre and the first has radius 0, which makes this a plain radial
  // gradient. Clamp carries the outer colour on past the radius.
  p.shader = gfx::Shader::two_point_conical(centre, 0, centre, radius, stops, gfx::TileMode::Clamp);
  return p;
}

// The shape filled top to bottom from `top` to `bottom`, its rim in `rim`.
void body(gfx::Canvas& c, const gfx::Path& shape, std::uint32_t top, std::uint32_t bottom, std::uint32_t rim) {
  // The gradient spans the shape's own bounds, so each shape runs through the full range from top
  // to bottom colour wherever it sits.
  const gfx::Rect b = shape.bounds();
  c.draw_path(shape, linear({0, b.top}, {0, b.bottom}, rgb(top), rgb(bottom)));
  // The rim goes on after the fill, which would otherwise hide its inner half. Being centred on
  // the outline, it reaches about 2.5 units outside the shape.
  c.draw_path(shape, stroke(rgb(rim, 0.9f), 5));
}

// The soft light under every kind.
void glow(gfx::Canvas& c, std::uint32_t colour) {
  c.draw_oval(gfx::Rect::xywh(28, 40, 200, 190), radial({128, 136}, 104, rgb(colour, 0.42f), rgb(colour, 0)));
}

// A line or a shape drawn over a silhouette, filled or stroked.
struct Detail {
  const char* path;
  std::uint32_t colour;
  float alpha = 1;
  double width = 0;  // 0: filled
};

// A kind's shape on its light: the outline filled from `top` to `bottom`,
// then its details.
struct Silhouette {
  std::uint32_t light;
  const char* outline;
  std::uint32_t top, bottom, rim;
  // A view, not a container: copying a Silhouette does not copy its details. Callers build it
  // inside the call to silhouette, which keeps the array alive until that call returns.
  std::initializer_list<Detail> details;
};

void silhouette(gfx::Canvas& c, const Silhouette& s) {
  glow(c, s.light);
  body(c, path_of(s.outline), s.top, s.bottom, s.rim);
  // Details are painted in list order, so a later one covers an earlier one.
  for (const Detail& d : s.details) {
    c.draw_path(path_of(d.path), d.width > 0 ? stroke(rgb(d.colour, d.alpha), d.width) : fill(rgb(d.colour, d.alpha)));
  }
}

void wings(gfx::Canvas& c) {
  glow(c, 0xBCA6FF);
  // The right wing: a leading edge sweeping up and out, three feather
  // scallops down its trailing edge back to the root.
  const char* right =
      "M134 118 C150 84 190 58 232 54 C226 86 214 112 196 130 C204 134 210 140 212 150 C196 152 184 150 176 146"
      " C180 156 180 166 176 176 C162 172 152 164 146 154 C144 166 140 176 134 184 Z";
  gfx::Path wing = path_of(right);
  body(c, wing, 0xFFFFFF, 0xBCA6FF, 0x6C4FD8);
  c.save();
  // Together with the scale below this maps x to 256 - x: the wing tip at 232 lands on 24 and the
  // root at 134 on 122. Swapping the two calls would put the copy left of the canvas.
  c.translate(256, 0);
  c.scale(-1, 1);
  body(c, wing, 0xFFFFFF, 0xBCA6FF, 0x6C4FD8);
  c.restore();
  // The feathers' veins.
  for (const char* vein : {"M140 140 C160 112 188 88 220 66", "M142 156 C160 140 180 136 200 138",
                           "M140 170 C152 162 162 160 172 164"}) {
    // Veins wait until both wings are filled, since body would paint over them. Each is parsed
    // once and stroked twice, plain and mirrored.
    const gfx::Path v = path_of(vein);
    c.draw_path(v, stroke(rgb(0x6C4FD8, 0.45f), 3));
    c.save();
    c.translate(256, 0);
    c.scale(-1, 1);
    c.draw_path(v, stroke(rgb(0x6C4FD8, 0.45f), 3));
    c.restore();
  }
}

// The collar and the folds.
void cloak(gfx::Canvas& c) {
  silhouette(c, {0xEF3A41,
                 "M88 52 L168 52 C176 52 180 58 182 66 L206 206 C208 216 200 222 190 220 C170 216 150 224 128 224"
                 " C106 224 86 216 66 220 C56 222 48 216 50 206 L74 66 C76 58 80 52 88 52 Z",
                 0xFF6B6F, 0xA3141B, 0x5E0A0F,
                 {{"M88 52 C100 72 156 72 168 52", 0xFFD0D2, 0.8f, 5},
                  {"M104 80 L94 214 M128 84 L128 220 M152 80 L162 214", 0x5E0A0F, 0.35f, 6}}});
}

void bodywear(gfx::Canvas& c) {
  // The detail retraces the outline's neck curve in the opposite direction, from 96 48 to 160 48,
  // so a change to one needs the same change in the other.
  silhouette(c, {0x5AA9FF,
                 "M96 48 L40 72 L56 124 L80 116 L80 214 C80 220 84 224 90 224 L166 224 C172 224 176 220 176 214 L176 116"
                 " L200 124 L216 72 L160 48 C154 66 142 76 128 76 C114 76 102 66 96 48 Z",
                 0x9FD0FF, 0x3559D1, 0x1E3484, {{"M96 48 C102 66 114 76 128 76 C142 76 154 66 160 48", 0xE6F2FF, 0.85f, 5}}});
}

// A top hat with its band.
void headwear(gfx::Canvas& c) {
  silhouette(c, {0xBCA6FF,
                 "M84 56 C84 48 90 44 98 44 L158 44 C166 44 172 48 172 56 L176 168 C206 172 226 180 226 192"
                 " C226 208 182 220 128 220 C74 220 30 208 30 192 C30 180 50 172 80 168 Z",
                 0x6C6F80, 0x24242D, 0x101016,
                 {{"M80 150 C100 160 156 160 176 150 L177 170 C156 180 100 180 79 170 Z", 0xEF3A41},
                  {"M96 60 C110 56 130 56 142 60", 0xFFFFFF, 0.35f, 6}}});
}

void shield(gfx::Canvas& c) {
  // Both bars of the cross are one path under one stroke. The alpha of 1 is spelled out only
  // because the width comes after it.
  silhouette(c, {0xF7C04A,
                 "M128 36 C156 50 184 56 210 56 C210 130 184 190 128 226 C72 190 46 130 46 56 C72 56 100 50 128 36 Z",
                 0xC9D1DE, 0x5E6778, 0x2E3440, {{"M128 60 L128 200 M80 104 L176 104", 0xF7C04A, 1, 14}}});
}

void pet(gfx::Canvas& c) {
  glow(c, 0xFF8A3D);
  gfx::Path paw = path_of(
      "M128 132 C156 132 184 160 186 188 C188 210 168 216 150 210 C140 206 116 206 106 210 C88 216 68 210 70 188"
      " C72 160 100 132 128 132 Z");
  // Each triple is a toe's centre and half width; the half height is 1.2 times that, so 72, 118,
  // 20 covers x 52 to 92 and y 94 to 142. The first element names the type for the bare triples
  // after it.
  for (const auto& [x, y, r] : {std::array<double, 3>{72, 118, 20}, {104, 82, 22}, {152, 82, 22}, {184, 118, 20}}) {
    paw.add_oval(gfx::Rect::xywh(x - r, y - r * 1.2, 2 * r, 2.4 * r), gfx::Direction::Clockwise);
  }
  // The toes were added to the pad's path, so one gradient runs from the highest toe to the bottom
  // of the pad.
  body(c, paw, 0xFFC58F, 0xD8552B, 0x7A2A12);
}

void emote(gfx::Canvas& c) {
  glow(c, 0xFFC94D);
  gfx::Path face;
  face.add_oval(gfx::Rect::xywh(44, 44, 168, 168), gfx::Direction::Clockwise);
  body(c, face, 0xFFE08A, 0xE0862A, 0x7A4A10);
  c.draw_oval(gfx::Rect::xywh(90, 94, 20, 28), fill(rgb(0x4A2A06)));
  c.draw_oval(gfx::Rect::xywh(146, 94, 20, 28), fill(rgb(0x4A2A06)));
  c.draw_path(path_of("M86 146 C104 178 152 178 170 146"), stroke(rgb(0x4A2A06), 10));
}

void aura(gfx::Canvas& c) {
  glow(c, 0x5FE3F0);
  c.draw_oval(gfx::Rect::xywh(58, 168, 140, 36), stroke(rgb(0x5FE3F0, 0.8f), 6));
  // Eight sparks, 45 degrees apart on an ellipse, alternate between r 12 and 8. The first sits at
  // 214, 124 with a halo 48 wide and a core 12 wide. The halo's gradient radius equals its half
  // width, so it fades out exactly at the edge.
  for (int i = 0; i < 8; ++i) {
    const double a = i * std::numbers::pi / 4;
    const double x = 128 + 86 * std::cos(a);
    const double y = 124 + 70 * std::sin(a);
    const double r = i % 2 == 0 ? 12 : 8;
    c.draw_oval(gfx::Rect::xywh(x - 2 * r, y - 2 * r, 4 * r, 4 * r), radial({x, y}, 2 * r, rgb(0x5FE3F0, 0.6f), rgb(0x5FE3F0, 0)));
    c.draw_oval(gfx::Rect::xywh(x - r / 2, y - r / 2, r, r), fill(rgb(0xE8FDFF)));
  }
}

void killfx(gfx::Canvas& c) {
  // Each eye socket is two half-ellipse arcs, because an SVG arc whose end equals its start draws
  // nothing.
  silhouette(c, {0xBCA6FF,
                 "M128 40 C178 40 214 74 214 118 C214 140 204 158 190 170 L190 198 C190 206 184 212 176 212 L80 212"
                 " C72 212 66 206 66 198 L66 170 C52 158 42 140 42 118 C42 74 78 40 128 40 Z",
                 0xF2EEFF, 0x9C8AD8, 0x3E2E7A,
                 {{"M76 126 a20 22 0 1 0 40 0 a20 22 0 1 0 -40 0 M140 126 a20 22 0 1 0 40 0 a20 22 0 1 0 -40 0",
                   0x2A1E52},
                  {"M110 178 L110 212 M128 178 L128 212 M146 178 L146 212", 0x3E2E7A, 0.7f, 6}}});
}

void cosmetic(gfx::Canvas& c) {
  glow(c, 0xEF3A41);
  const gfx::Path box = path_of("M56 112 L200 112 L200 212 C200 218 196 222 190 222 L66 222 C60 222 56 218 56 212 Z");
  body(c, box, 0xFF6B6F, 0xA3141B, 0x5E0A0F);
  const gfx::Path lid = path_of("M44 84 L212 84 L212 116 L44 116 Z");
  // The lid starts at 84 and ends at 116, overlapping the box's top edge at 112, so it must be
  // drawn after the box. Ribbon and bow follow because they cross both or sit on top.
  body(c, lid, 0xFF8A8E, 0xC81F27, 0x5E0A0F);
  c.draw_path(path_of("M128 84 L128 222"), stroke(rgb(0xF7C04A), 16));
  c.draw_path(path_of("M128 84 C104 84 78 72 82 54 C88 34 116 50 128 84 C140 50 168 34 174 54 C178 72 152 84 128 84 Z"),
              stroke(rgb(0xF7C04A), 9));
}

struct Kind {
  std::string_view name;
  void (*draw)(gfx::Canvas&);
};

// The order is the index callers pass to kind_png, so inserting or moving an entry shifts the
// indices after it. A new kind needs only its function above and a row here.
constexpr Kind kKinds[] = {{"wings", wings},   {"cloak", cloak}, {"headwear", headwear}, {"bodywear", bodywear},
                           {"shield", shield}, {"pet", pet},     {"emote", emote},       {"aura", aura},
                           {"killfx", killfx}, {"cosmetic", cosmetic}};

}  // namespace

std::span<const std::string_view> kind_names() {
  // Built on the first call and kept for the rest of the program, so the returned span stays
  // valid.
  static const auto names = [] {
    std::array<std::string_view, std::size(kKinds)> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = kKinds[i].name;
    return out;
  }();
  return names;
}

// The index is used unchecked and must be below kind_names().size().
std::string kind_png(std::size_t index) {
  auto surface = gfx::Surface::make(kKindSide, kKindSide);
  kKinds[index].draw(surface->canvas());
  auto png = dori_canvas::codec::encode_png(surface->snapshot());
  if (!png) {
    std::cerr << "cannot encode a kind picture\n";
    std::exit(1);
  }
  // Built from a range rather than a C string, so zero bytes in the PNG do not cut it short.
  return {png->begin(), png->end()};
}

}  // namespace dori_pictures
