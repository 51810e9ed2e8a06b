/*
 * Compares two frame sources: whether they draw the same picture and, where only placements
 * differ, how many device pixels the furthest-travelling box corner moves. Both answers begin with
 * the same comparison of everything but placements. The shift then projects the box corners of
 * each moved item through the camera of each source and keeps the largest distance. An empty
 * result means the shift cannot be told, which callers must keep apart from a shift of zero.
 */
#include "dori/ui/scene3d/picture_shift.hpp"

#include <algorithm>
#include <cmath>

#include "dori/ui/scene3d/affine_inverse.hpp"
#include "dori/ui/scene3d/corner_frames.hpp"
#include "dori/ui/scene3d/mesh.hpp"

namespace dori_ui::scene3d {

namespace {

bool same_material(const PhongMaterial& a, const PhongMaterial& b) {
  return a.specular == b.specular && a.diffuse == b.diffuse && a.diffuse_map == b.diffuse_map &&
         a.specular_power == b.specular_power && a.self_illumination_map == b.self_illumination_map &&
         a.opacity == b.opacity;
}

bool same_light(const FrameLight& a, const FrameLight& b) {
  return a.position == b.position && a.colour == b.colour && a.constant == b.constant && a.linear == b.linear &&
         a.quadratic == b.quadratic && a.range == b.range;
}

// Everything but the items' and the camera's placements alike.
bool alike_but_placement(const FrameSource& a, const FrameSource& b) {
  const ViewParams& v = a.view;
  const ViewParams& w = b.view;
  if (v.width != w.width || v.height != w.height || v.scale != w.scale || v.fill != w.fill || v.camera != w.camera ||
      v.antialias != w.antialias) {
    return false;
  }
  // Presence is compared first, so the next test may read b's camera after looking only at a's.
  if (a.camera.has_value() != b.camera.has_value()) return false;
  if (a.camera && (a.camera->field_of_view != b.camera->field_of_view || a.camera->near != b.camera->near ||
                   a.camera->far != b.camera->far)) {
    return false;
  }
  // Equal counts let the loops below index both sources with one index.
  if (a.ambient != b.ambient || a.lights.size() != b.lights.size() || a.items.size() != b.items.size()) return false;
  for (std::size_t i = 0; i < a.lights.size(); ++i) {
    if (!same_light(a.lights[i], b.lights[i])) return false;
  }
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const FrameSource::Item& x = a.items[i];
    const FrameSource::Item& y = b.items[i];
    if (x.cull_face != y.cull_face || x.mesh != y.mesh || x.frames != y.frames) return false;
    // Separate material objects with equal fields count as alike. Fields are read only when the
    // pointers differ and neither is null, so null against a material is a difference.
    if (x.material != y.material && (!x.material || !y.material || !same_material(*x.material, *y.material))) {
      return false;
    }
  }
  return true;
}

// Where the camera of a source shows a point of the scene, in device pixels
// from the picture's centre; none behind its near plane.
struct Lens {
  Affine view;
  double focal = 0, near = 0;

  // Needs a source that has a camera; picture_shift returns before building one for a source
  // without.
  explicit Lens(const FrameSource& s)
      : view(inverse(s.camera_world)),
        focal(focal_length(pixel_size(s.view.height, s.view.scale), s.camera->field_of_view)),
        near(s.camera->near) {}

  std::optional<std::pair<double, double>> seen(const Affine& world, const Vec3& p) const {
    const Vec3 e = transform_point(view, transform_point(world, p));
    // Written as a negated comparison so that a NaN depth is refused too.
    if (!(e[2] >= near)) return std::nullopt;
    // With a focal length of 800, a point at x 1 and depth 4 lands 200 pixels from the centre.
    return std::pair{e[0] * focal / e[2], e[1] * focal / e[2]};
  }
};

}  // namespace

bool same_picture(const FrameSource& a, const FrameSource& b) {
  if (!alike_but_placement(a, b) || a.camera_world != b.camera_world) return false;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    if (a.items[i].world != b.items[i].world) return false;
  }
  return true;
}

std::optional<double> picture_shift(const FrameSource& a, const FrameSource& b) {
  if (!alike_but_placement(a, b)) return std::nullopt;
  if (!a.camera) return 0.0;
  const Lens before(a), after(b);
  // A moved camera shifts still items as well, so only with a still camera may an item with an
  // unchanged placement be passed over.
  const bool camera_moved = a.camera_world != b.camera_world;
  double most = 0;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const FrameSource::Item& x = a.items[i];
    const FrameSource::Item& y = b.items[i];
    if (!camera_moved && x.world == y.world) continue;
    // A detached source's copy knows its box; an attached mesh is measured.
    const std::optional<Box> box = x.copy ? x.copy->bounds() : x.mesh->bounds();
    if (!box) continue;
    for (int corner = 0; corner < 8; ++corner) {
      // The bits of the corner number choose max or min per axis: corner 5 takes max x, min y and
      // max z.
      const Vec3 p{corner & 1 ? box->max[0] : box->min[0], corner & 2 ? box->max[1] : box->min[1],
                   corner & 4 ? box->max[2] : box->min[2]};
      const auto from = before.seen(x.world, p);
      const auto to = after.seen(y.world, p);
      if (!from || !to) return std::nullopt;
      const double moved = std::hypot(to->first - from->first, to->second - from->second);
      // std::max would keep the old value when given a NaN, hiding it, so the check comes before.
      if (!std::isfinite(moved)) return std::nullopt;
      most = std::max(most, moved);
    }
  }
  return most;
}

}  // namespace dori_ui::scene3d
