#pragma once
// Player-model pieces the 3-D scenes share: the textured box of skin and
// cape sheets, and the cape texture made of one frame.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dori/ui/scene3d/mesh.hpp"

namespace dori_ui::scene3d::texture {
class Texture;
}

namespace dori_ui::skin3d {

// One picture as R, G, B, A bytes (straight alpha), rows from the top.
struct RgbaFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> pixels;
};

// The frame as a texture, enlarged by the whole factor width_limit / width
// (a width of 0 counts as 1), at least 1.
std::shared_ptr<const scene3d::texture::Texture> cape_texture(RgbaFrame frame, std::uint32_t width_limit);

namespace model {

// One face of a box: its corners A, B, C, D and its texture rectangle in
// texels; A takes (u1, v0), B (u0, v0), C (u0, v1) and D (u1, v1).
struct BoxFace {
  std::array<scene3d::Vec3, 4> corners;
  double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// The six faces (top, bottom read upward, right, front, left, back) of a
// box w wide (x centred on 0), h tall (y from 0 to h) and d deep (z centred
// on 0) in the usual box unwrap at (u, v).
std::array<BoxFace, 6> box_faces(double u, double v, double w, double h, double d);

// Appends the face moved by the offset: its four corners, their texture
// coordinates divided by the texture size, and the triangles (A, B, C)
// and (A, C, D).
void append_box_face(scene3d::Mesh& mesh, const BoxFace& face, const scene3d::Vec3& offset, double tex_w,
                     double tex_h);

// The box with those faces, texture coordinates divided by the texture
// size; four points and two triangles per face.
scene3d::Mesh box_mesh(double u, double v, double w, double h, double d, double tex_w, double tex_h);

}  // namespace model
}  // namespace dori_ui::skin3d
