/*
 * Turns boxes with a folded-out texture layout into triangle meshes, and cape pixels into a
 * texture. box_faces combines the kFaces table with one box's size and texture origin,
 * append_box_face adds such a face to a mesh, and box_mesh runs both for a whole box. The corner
 * order in the table has to match the order in which append_box_face writes texture corners.
 * Nothing is kept between calls, and cape_texture works apart from the rest.
 */
#include "dori/ui/skin3d/model.hpp"

#include <algorithm>
#include <array>

#include "dori/ui/scene3d/texture.hpp"

namespace dori_ui::skin3d {

namespace model {

namespace {

struct FaceLayout {
  std::array<int, 4> corners;  // A, B, C, D
  // The texture rectangle from the origin (u, v): each corner's offset as
  // multiples of (h, w, d); u offsets never count h.
  std::array<double, 3> u0, v0, u1, v1;
};

// With w, h and d all 8 and the origin at (0, 0), the front row gives u0 = 8, v0 = 8, u1 = 16 and
// v1 = 16, and the back row runs from u 24 to 32.
constexpr FaceLayout kFaces[] = {
    {{5, 4, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 1, 1}, {0, 0, 1}},  // top: (u+d, v) - (u+d+w, v+d)
    {{2, 3, 7, 6}, {0, 1, 1}, {0, 0, 1}, {0, 2, 1}, {0, 0, 0}},  // bottom, read upward
    {{0, 4, 7, 3}, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 1}},  // right side
    {{1, 0, 3, 2}, {0, 0, 1}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}},  // front
    {{5, 1, 2, 6}, {0, 1, 1}, {0, 0, 1}, {0, 1, 2}, {1, 0, 1}},  // left side
    {{4, 5, 6, 7}, {0, 1, 2}, {0, 0, 1}, {0, 2, 2}, {1, 0, 1}},  // back
};

}  // namespace

// The box is centred on the origin in x and z, while y runs from 0 at the top face to h at the
// bottom face.
std::array<BoxFace, 6> box_faces(double u, double v, double w, double h, double d) {
  const std::array<scene3d::Vec3, 8> corner{{{-w / 2, 0, -d / 2},
                                              {w / 2, 0, -d / 2},
                                              {w / 2, h, -d / 2},
                                              {-w / 2, h, -d / 2},
                                              {-w / 2, 0, d / 2},
                                              {w / 2, 0, d / 2},
                                              {w / 2, h, d / 2},
                                              {-w / 2, h, d / 2}}};
  const auto at_u = [&](const std::array<double, 3>& k) { return u + k[1] * w + k[2] * d; };
  const auto at_v = [&](const std::array<double, 3>& k) { return v + k[0] * h + k[1] * w + k[2] * d; };
  std::array<BoxFace, 6> faces;
  for (std::size_t f = 0; f < 6; ++f) {
    const FaceLayout& layout = kFaces[f];
    for (std::size_t k = 0; k < 4; ++k) faces[f].corners[k] = corner[static_cast<std::size_t>(layout.corners[k])];
    faces[f].u0 = at_u(layout.u0);
    faces[f].v0 = at_v(layout.v0);
    faces[f].u1 = at_u(layout.u1);
    faces[f].v1 = at_v(layout.v1);
  }
  return faces;
}

void append_box_face(scene3d::Mesh& mesh, const BoxFace& face, const scene3d::Vec3& offset, double tex_w,
                     double tex_h) {
  // Points and texture corners are counted apart, so the mesh may already hold different numbers
  // of them. Corners A to D take (u1, v0), (u0, v0), (u0, v1), (u1, v1) and form the triangles ABC
  // and ACD.
  const auto base = static_cast<std::int32_t>(mesh.points.size() / 3);
  const auto tex = static_cast<std::int32_t>(mesh.tex_coords.size() / 2);
  for (const scene3d::Vec3& c : face.corners) {
    for (std::size_t k = 0; k < 3; ++k) mesh.points.push_back(static_cast<float>(c[k] + offset[k]));
  }
  const double u0 = face.u0, v0 = face.v0, u1 = face.u1, v1 = face.v1;
  for (const auto& [tu, tv] : {std::pair{u1, v0}, std::pair{u0, v0}, std::pair{u0, v1}, std::pair{u1, v1}}) {
    mesh.tex_coords.push_back(static_cast<float>(tu / tex_w));
    mesh.tex_coords.push_back(static_cast<float>(tv / tex_h));
  }
  for (std::int32_t k : {0, 1, 2, 0, 2, 3}) mesh.faces.insert(mesh.faces.end(), {base + k, tex + k});
}

scene3d::Mesh box_mesh(double u, double v, double w, double h, double d, double tex_w, double tex_h) {
  scene3d::Mesh mesh;
  for (const BoxFace& face : box_faces(u, v, w, h, d)) append_box_face(mesh, face, {0, 0, 0}, tex_w, tex_h);
  return mesh;
}

}  // namespace model

std::shared_ptr<const scene3d::texture::Texture> cape_texture(RgbaFrame frame, std::uint32_t width_limit) {
  const std::size_t count = std::size_t{frame.width} * frame.height;
  // Too few bytes for the stated size gives a 0 by 0 texture, so the loop below can't read past
  // the end.
  if (frame.pixels.size() / 4 < count) return scene3d::texture::from_image(0, 0, {});
  std::vector<std::uint32_t> argb(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = frame.pixels.data() + 4 * i;
    argb[i] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
  }
  // Whole-number enlargement that keeps the width within the limit: a limit of 1024 and a width of
  // 64 give 16. A frame wider than the limit keeps its size, and a width of 0 is divided as 1.
  const std::uint32_t factor = std::max<std::uint32_t>(1, width_limit / std::max<std::uint32_t>(frame.width, 1));
  return scene3d::texture::from_image_enlarged(frame.width, frame.height, argb, factor);
}

}  // namespace dori_ui::skin3d
