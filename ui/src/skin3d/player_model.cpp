/*
 * Turns the opaque pixels of a skin's outer layer into small raised blocks on the figure's boxes.
 * build_player walks the parts and their faces, relief_of_face appends quads for them to one
 * MeshBuilder, and a ReliefPalette hands out places for their colours in a 512 by 512 texture. The
 * geometry pass must come before the texture is made, because it is what fills the palette.
 * standard_parts supplies the six boxes in an order that the posed figure also relies on.
 */
#include "dori/ui/skin3d/player_model.hpp"

#include <cmath>

#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/vec.hpp"
#include "dori/ui/skin3d/model.hpp"

namespace dori_ui::skin3d::model {

using scene3d::operator+;
using scene3d::operator-;
using scene3d::operator*;
using scene3d::operator/;

namespace {

using scene3d::Vec3;

// Blocks stand 0.02 off the box and reach 0.52 out.
constexpr double kBase = 0.02;
constexpr double kTop = 0.52;

// The skin's 64-layout pixel (X, Y), sampled at the centre of its block.
class Sampler {
 public:
  // Keeps a reference, so the skin must outlive the sampler.
  explicit Sampler(const SkinPixels& skin) : skin_(skin), scale_(skin.width / 64) {}
  // With a 128-wide skin the scale is 2, so x = 5 reads column 5 * 2 + 1 = 11. Both x and y must
  // lie within 0 to 63, which relief_of_face checks before it asks.
  std::uint32_t at(int x, int y) const {
    const std::size_t s = scale_;
    const std::size_t row = static_cast<std::size_t>(y) * s + s / 2;
    return skin_.pixels[row * skin_.width + static_cast<std::size_t>(x) * s + s / 2];
  }
  // Opaque: alpha / 255 above 0.05.
  bool opaque(int x, int y) const { return (at(x, y) >> 24) >= 13; }

 private:
  const SkinPixels& skin_;
  std::uint32_t scale_;
};

// The face's outward axis: the largest component of its centre seen from
// the box centre (a tie goes to the later axis), by its sign.
Vec3 face_normal(const BoxFace& face, double h) {
  // Corners 0 and 2 are diagonal, so their mean is the middle of the face; h / 2 comes off because
  // the box's y starts at its edge, not at its centre.
  const Vec3 centre = (face.corners[0] + face.corners[2]) / 2 - Vec3{0, h / 2, 0};
  std::size_t axis = 0;
  for (std::size_t k = 1; k < 3; ++k) {
    if (std::abs(centre[k]) >= std::abs(centre[axis])) axis = k;
  }
  Vec3 n{0, 0, 0};
  n[axis] = centre[axis] > 0 ? 1 : centre[axis] < 0 ? -1 : 0;
  return n;
}

void relief_of_face(MeshBuilder& out, ReliefPalette& palette, const Sampler& skin, const PartBox& part,
                    const BoxFace& face) {
  const Vec3 n = face_normal(face, part.h);
  // A face may run backwards in u or v to mirror its picture, hence min and max. With u0 = 48 and
  // u1 = 40 the columns are 40 to 47.
  const int col0 = static_cast<int>(std::trunc(std::min(face.u0, face.u1)));
  const int col1 = static_cast<int>(std::trunc(std::max(face.u0, face.u1))) - 1;
  const int row0 = static_cast<int>(std::trunc(std::min(face.v0, face.v1)));
  const int row1 = static_cast<int>(std::trunc(std::max(face.v0, face.v1))) - 1;
  // A face of no width or height ends here, which also keeps du and dv from being zero in the
  // divisions below.
  if (col1 < col0 || row1 < row0) return;
  const double du = face.u1 - face.u0, dv = face.v1 - face.v0;
  const Vec3& a = face.corners[0];
  const Vec3& b = face.corners[1];
  const Vec3& c = face.corners[2];
  const Vec3 at{part.x, part.y, part.z};
  // Maps a skin position into the scene: (u0, v0) lands on b, (u1, v0) on a and (u0, v1) on c,
  // then the part's position is added. The signs of du and dv carry the mirroring.
  const auto f = [&](double u, double v) { return b + (a - b) * ((u - face.u0) / du) + (c - b) * ((v - face.v0) / dv) + at; };
  const Vec3 base = n * kBase, top = n * kTop;
  const auto wall = [&](const Vec3& p, const Vec3& q, const std::array<double, 2>& uv) {
    push_quad(out, {p + base, q + base, q + top, p + top}, uv, std::nullopt);
  };
  for (int y = row0; y <= row1; ++y) {
    if (y < 0 || y > 63) continue;
    for (int x = col0; x <= col1; ++x) {
      if (x < 0 || x > 63 || !skin.opaque(x, y)) continue;
      const std::array<double, 2> uv = ReliefPalette::tex_coord(palette.index_of(skin.at(x, y)));
      const Vec3 p00 = f(x, y), p10 = f(x + 1, y), p11 = f(x + 1, y + 1), p01 = f(x, y + 1);
      push_quad(out, {p00 + top, p10 + top, p11 + top, p01 + top}, uv, n);
      // A side is walled where the face ends or the neighbour is not opaque, so a lone block takes
      // 5 quads and a pair side by side 8 rather than 10. The edge tests stand first so that no
      // pixel outside the sheet is read.
      if (y == row0 || y == 0 || !skin.opaque(x, y - 1)) wall(p00, p10, uv);
      if (x == col1 || x == 63 || !skin.opaque(x + 1, y)) wall(p10, p11, uv);
      if (y == row1 || y == 63 || !skin.opaque(x, y + 1)) wall(p11, p01, uv);
      if (x == col0 || x == 0 || !skin.opaque(x - 1, y)) wall(p01, p00, uv);
    }
  }
}

}  // namespace

// Head, body, right arm, left arm, right leg, left leg. Here y is a box's upper edge and grows
// downward, while x is its centre: a slim arm is 3 wide at x = -5.5, so it spans -7 to -4 and
// meets the body's side.
std::array<PartBox, 6> standard_parts(bool slim) {
  const double a = slim ? 3 : 4;
  return {{{0, 0, 8, 8, 8, 0, -16, 0, 32, 0},
           {16, 16, 8, 12, 4, 0, -8, 0, 16, 32},
           {40, 16, a, 12, 4, -(4 + a / 2), -8, 0, 40, 32},
           {32, 48, a, 12, 4, 4 + a / 2, -8, 0, 48, 48},
           {0, 16, 4, 12, 4, -2, 4, 0, 0, 32},
           {16, 48, 4, 12, 4, 2, 4, 0, 0, 48}}};
}

void push_quad(MeshBuilder& builder, std::array<Vec3, 4> corners, std::array<double, 2> uv,
               const std::optional<Vec3>& normal) {
  // A negative product means the corners wind away from the normal. Swapping 1 and 3 reverses them
  // and keeps the 0 to 2 diagonal; without a normal the given order stands.
  if (normal && scene3d::dot(scene3d::cross(corners[1] - corners[0], corners[2] - corners[0]), *normal) < 0) {
    std::swap(corners[1], corners[3]);
  }
  // Both indices are taken before anything is appended. The second quad of a builder thus starts
  // at point 4 with texture coordinate 1, which its four corners share, so a quad shows one flat
  // colour.
  const auto p = static_cast<std::int32_t>(builder.points.size() / 3);
  const auto t = static_cast<std::int32_t>(builder.tex_coords.size() / 2);
  for (const Vec3& c : corners) builder.points.insert(builder.points.end(), c.begin(), c.end());
  builder.tex_coords.insert(builder.tex_coords.end(), uv.begin(), uv.end());
  for (std::int32_t k : {0, 1, 2, 0, 2, 3}) builder.faces.insert(builder.faces.end(), {p + k, t});
}

scene3d::Mesh finish(MeshBuilder builder) {
  scene3d::Mesh mesh;
  mesh.points.assign(builder.points.begin(), builder.points.end());
  mesh.tex_coords.assign(builder.tex_coords.begin(), builder.tex_coords.end());
  mesh.faces = std::move(builder.faces);
  return mesh;
}

// Alpha is forced full before the lookup, so pixels that differ only in alpha share an entry. Once
// the palette is full, a new colour gets index 0, the first colour entered.
std::uint32_t ReliefPalette::index_of(std::uint32_t argb) {
  const std::uint32_t colour = argb | 0xFF000000u;
  if (const auto it = index_.find(colour); it != index_.end()) return it->second;
  if (colours_.size() >= kEntries) return 0;
  const auto index = static_cast<std::uint32_t>(colours_.size());
  index_.emplace(colour, index);
  colours_.push_back(colour);
  return index;
}

// Aims at the middle of the entry's 8 by 8 block, away from the neighbouring colours. Index 65 is
// column 1, row 1, which gives 12 / 512 for both coordinates.
std::array<double, 2> ReliefPalette::tex_coord(std::uint32_t index) {
  const float u = static_cast<float>((index % 64) * 8 + 4) / 512.0f;
  const float v = static_cast<float>((index / 64) * 8 + 4) / 512.0f;
  return {u, v};
}

std::vector<std::uint32_t> ReliefPalette::texture_pixels() const {
  std::vector<std::uint32_t> pixels(512 * 512, 0);
  // The sheet holds 64 rows of 64 blocks, so kEntries must not exceed 4096 or the fill would run
  // past its end.
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    const std::size_t x0 = (i % 64) * 8, y0 = (i / 64) * 8;
    for (std::size_t y = y0; y < y0 + 8; ++y) std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * 512 + x0), 8, colours_[i]);
  }
  return pixels;
}

// Returns a node that the caller still has to attach, or none when no outer pixel is opaque. A
// part with a negative outer_u is passed over.
std::optional<scene3d::SceneNodeId> build_player(scene3d::Scene3D& scene, const SkinPixels& skin,
                                                 std::span<const PartBox> parts) {
  MeshBuilder builder;
  ReliefPalette palette;
  const Sampler sampler(skin);
  for (const PartBox& part : parts) {
    if (part.outer_u < 0) continue;
    for (const BoxFace& face : box_faces(part.outer_u, part.outer_v, part.w, part.h, part.d)) {
      relief_of_face(builder, palette, sampler, part, face);
    }
  }
  if (builder.points.empty()) return std::nullopt;
  scene3d::PhongMaterial material;
  material.diffuse_map = scene3d::texture::from_image(512, 512, palette.texture_pixels());
  const scene3d::MeshId mesh = scene.add_mesh(finish(std::move(builder)));
  return scene.add_node(scene3d::MeshView{2, mesh, scene.add_material(std::move(material))});
}

}  // namespace dori_ui::skin3d::model
