/*
 * Turns a scene into triangles in screen space, ready to be rasterised. take_frame_source walks
 * the nodes and gathers camera, lights and meshes; frame_settings works out what holds for the
 * whole frame; prepare_frame then takes each mesh's corners to view space, projects them, clips
 * them at the near plane and culls them. A detached source owns its meshes, so it can be prepared
 * apart from the scene, while one that is not detached points into the scene. An item's index in
 * the source is also its triangles' material slot, so the order of items must be the same in both
 * steps.
 */
#include "dori/ui/scene3d/frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dori/ui/scene3d/affine_inverse.hpp"
#include "dori/ui/scene3d/corner_frames.hpp"
#include "dori/ui/scene3d/vec.hpp"

namespace dori_ui::scene3d {

namespace {

// For directions: the matrix is three rows of four, and its translation at 3, 7 and 11 is left
// out. Lengths are not made 1 again.
Vec3 linear(const Affine& m, const Vec3& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[4] * v[0] + m[5] * v[1] + m[6] * v[2],
          m[8] * v[0] + m[9] * v[1] + m[10] * v[2]};
}

// A corner in view space while its triangle is clipped.
struct ViewVertex {
  // Kept beside the projected corner because clipping needs the depth, view[2], which grows away
  // from the camera.
  Vec3 view{};
  FrameVertex out;
};

// The point s of the way from a to b. Mixing happens before the perspective division, where these
// values change linearly along the edge. The depth is set to `near` itself, so rounding cannot
// leave it short of the plane; x, y and inv_z are left for project().
ViewVertex lerp(const ViewVertex& a, const ViewVertex& b, double s, double near) {
  const auto mix = [s](double p, double q) { return p + s * (q - p); };
  ViewVertex r;
  r.view = {mix(a.view[0], b.view[0]), mix(a.view[1], b.view[1]), near};
  r.out.u = mix(a.out.u, b.out.u);
  r.out.v = mix(a.out.v, b.out.v);
  r.out.eye = a.out.eye + (b.out.eye - a.out.eye) * s;
  for (std::size_t k = 0; k < kFrameLights; ++k) r.out.lights[k] = a.out.lights[k] + (b.out.lights[k] - a.out.lights[k]) * s;
  return r;
}

// Frames of the same bits: their vectors in the world come out the same.
bool same_frame(const mesh::CornerFrame& a, const mesh::CornerFrame& b) {
  // Comparing bits makes 0.0 and -0.0 differ, which merely costs working the vectors out again.
  return std::memcmp(a.tangent.data(), b.tangent.data(), sizeof a.tangent) == 0 &&
         std::memcmp(a.bitangent.data(), b.bitangent.data(), sizeof a.bitangent) == 0 &&
         std::memcmp(a.normal.data(), b.normal.data(), sizeof a.normal) == 0;
}

// One corner that fails drops its whole triangle in add_projected, so later steps meet finite
// coordinates of bounded size.
bool drawable_vertex(const FrameVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.inv_z) && std::abs(v.x) <= kLargestPixel &&
         std::abs(v.y) <= kLargestPixel;
}

bool kept_by_culling(std::uint8_t mode, const FrameVertex& v0, const FrameVertex& v1, const FrameVertex& v2) {
  // Twice the signed area. Rows go down the screen, so (0,0), (10,0), (0,10), clockwise to the
  // eye, gives +100: mode 0 drops it and mode 1 keeps it. A triangle of no area is kept by mode 0
  // and dropped by mode 1.
  const double area = (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
  if (mode == 0) return !(area > 0);
  if (mode == 1) return area > 0;
  return true;
}

// Adds the triangle of these corners with the range of its rows.
void add_triangle(const FrameVertex& v0, const FrameVertex& v1, const FrameVertex& v2, std::uint32_t material,
                  std::vector<FrameTriangle>& out) {
  float min_y = 0, max_y = 0;
  bool any = false;
  for (const FrameVertex* vertex : {&v0, &v1, &v2}) {
    if (std::isnan(vertex->y)) continue;
    const auto y = static_cast<float>(vertex->y);
    min_y = any ? std::min(min_y, y) : y;
    max_y = any ? std::max(max_y, y) : y;
    any = true;
  }
  out.push_back(FrameTriangle{{v0, v1, v2}, material, min_y, max_y});
}

// The focal length and centre are in pixels, the near distance in view units.
struct Projection {
  double focal = 0;
  double centre_x = 0;
  double centre_y = 0;
  double near = 0;
};

// A corner's place on the screen.
void project(ViewVertex& w, const Projection& proj) {
  // For corners at or beyond the near plane, as this divides by the depth. With focal 400 and
  // centre_x 320, x = 1 at depth 2 lands at 520. The inverse depth is stored because it, unlike
  // the depth, changes linearly across the screen.
  w.out.x = w.view[0] * proj.focal / w.view[2] + proj.centre_x;
  w.out.y = w.view[1] * proj.focal / w.view[2] + proj.centre_y;
  w.out.inv_z = 1 / w.view[2];
}

// Adds the triangle of these corners, projected, unless culled.
void add_projected(const FrameVertex& a, const FrameVertex& b, const FrameVertex& c, std::uint8_t cull,
                   std::uint32_t material, std::vector<FrameTriangle>& out) {
  if (!drawable_vertex(a) || !drawable_vertex(b) || !drawable_vertex(c)) return;
  if (kept_by_culling(cull, a, b, c)) add_triangle(a, b, c, material, out);
}

// Clips the triangle at the near plane, projects and culls what is left.
// Corners in front of the near plane come projected already.
void emit(const std::array<ViewVertex, 3>& corners, const Projection& proj, std::uint8_t cull,
          std::uint32_t material, std::vector<FrameTriangle>& out) {
  // The usual case: nothing to cut, and the corners are used as they were projected.
  if (proj.near <= corners[0].view[2] && proj.near <= corners[1].view[2] && proj.near <= corners[2].view[2]) {
    return add_projected(corners[0].out, corners[1].out, corners[2].out, cull, material, out);
  }
  // Cutting a triangle with one plane leaves at most four corners.
  std::array<ViewVertex, 4> kept;
  std::size_t count = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const ViewVertex& a = corners[k];
    const ViewVertex& b = corners[(k + 1) % 3];
    const bool a_in = proj.near <= a.view[2];
    const bool b_in = proj.near <= b.view[2];
    if (a_in) kept[count++] = a;
    // An edge that crosses the plane adds its crossing point; its ends differ in depth, so the
    // divisor is not 0. With near 1 and depths 2, 2 and 0.5, the first two corners stay, the
    // second edge is cut at s = 2/3 and the third at s = 1/3: four corners in the triangle's own
    // order.
    if (a_in != b_in) kept[count++] = lerp(a, b, (proj.near - a.view[2]) / (b.view[2] - a.view[2]), proj.near);
  }
  // None in front leaves no corner, one leaves three and two leave four.
  if (count < 3) return;
  for (std::size_t k = 0; k < count; ++k) project(kept[k], proj);
  add_projected(kept[0].out, kept[1].out, kept[2].out, cull, material, out);
  // The four corners split along the diagonal from 0 to 2; both halves keep the winding, so
  // culling treats them alike.
  if (count == 4) add_projected(kept[0].out, kept[2].out, kept[3].out, cull, material, out);
}

}  // namespace

std::uint64_t pixel_size(double units, double scale) {
  // Never 0, so a frame has at least one pixel: 100.4 units at scale 1.5 give 151, and 0 units
  // give 1.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(1, saturate_i64(std::round(units * scale))));
}

// The angle is in degrees and spans the picture's height: 600 pixels at 90 degrees give 300 /
// tan(45°) = 300.
double focal_length(std::uint64_t pixel_height, double field_of_view) {
  return (static_cast<double>(pixel_height) * 0.5) / std::tan(field_of_view * 0.017453292519943295 * 0.5);
}

// Colours are multiplied by alpha, and red is the lowest byte. {1, 0.5, 0, 0.5} gives bytes 128,
// 64, 0 and 128, so 0x80004080.
std::uint32_t pack_fill(const std::array<double, 4>& rgba) {
  const auto byte = [](double value) {
    return static_cast<std::uint32_t>(std::clamp(std::trunc(value * 255 + 0.5), 0.0, 255.0));
  };
  const double a = rgba[3];
  return byte(rgba[0] * a) | byte(rgba[1] * a) << 8 | byte(rgba[2] * a) << 16 | byte(a) << 24;
}

// Visits a node before its children and adds to what the lists already hold. An invisible node
// hides all below it, whereas a light that is off still has its children visited.
void collect_drawables(const Scene3D& scene, SceneNodeId id, const Affine& parent_world, Vec3& ambient,
                       std::vector<FrameLight>& lights, std::vector<Drawable>& drawables) {
  const SceneNode& n = scene.node(id);
  if (!n.visible) return;
  const Affine world = multiply(parent_world, scene.local_transform(id));
  if (const auto* view = std::get_if<MeshView>(&n.kind)) {
    drawables.push_back({*view, world});
  } else if (const auto* amb = std::get_if<AmbientLight>(&n.kind)) {
    // Ambient lights add up without a bound here; frame_settings caps the sum.
    if (n.light_on) ambient = ambient + Vec3{amb->red, amb->green, amb->blue};
  } else if (const auto* point = std::get_if<PointLight>(&n.kind)) {
    if (n.light_on) {
      // A light's place is the translation of its world matrix.
      lights.push_back({{world[3], world[7], world[11]},
                        {point->red, point->green, point->blue},
                        point->constant,
                        point->linear,
                        point->quadratic,
                        point->range});
    }
  }
  for (SceneNodeId child : n.children) collect_drawables(scene, child, world, ambient, lights, drawables);
}

namespace mesh {

FrameSource take_frame_source(Scene3D& scene, SceneNodeId root, const ViewParams& view, bool detached) {
  FrameSource source;
  source.view = view;
  const auto* camera = std::get_if<Camera>(&scene.node(view.camera).kind);
  // Without a camera the source stays empty, and frame_settings makes a transparent frame of it.
  if (!camera) return source;
  source.camera = *camera;
  source.camera_world = scene.world_transform(view.camera);
  // The walk applies the root's own transform, so it starts from the parent's; starting from the
  // root's would apply it twice.
  const std::optional<SceneNodeId> parent = scene.node(root).parent;
  const Affine start = parent ? scene.world_transform(*parent) : kIdentity;
  std::vector<Drawable> drawables;
  collect_drawables(scene, root, start, source.ambient, source.lights, drawables);
  // Lights past the limit are dropped in the order of the walk, not by how near or bright they
  // are.
  if (source.lights.size() > kFrameLights) source.lights.resize(kFrameLights);
  source.items.reserve(drawables.size());
  for (const Drawable& d : drawables) {
    FrameSource::Item item;
    item.world = d.world;
    item.cull_face = d.view.cull_face;
    item.material = scene.materials.at(d.view.material);
    if (detached) {
      // Whoever prepares the source builds the frames a copy lacks (of a
      // mesh changed since the last frame, from the last frame's) and keeps
      // them with it: the next frames of an unchanged mesh find them there.
      item.copy = shared_copy(scene, d.view.mesh);
      // Points at the copy's mesh but shares ownership of the copy, so the mesh lives as long as
      // the item does.
      item.mesh = std::shared_ptr<const Mesh>(item.copy, &item.copy->mesh());
      item.frames = cached_corner_frames(scene, d.view.mesh);
      // May still be null: prepare_frame then has the copy build them.
      if (!item.frames) item.frames = item.copy->built();
    } else {
      // Here the frames are ready at once. The source has to be used while the scene and its
      // meshes stay as they are.
      item.frames = corner_frames(scene, d.view.mesh);
      // A pointer into the scene that owns nothing.
      item.mesh = std::shared_ptr<const Mesh>(std::shared_ptr<const Mesh>(), &scene.mesh(d.view.mesh));
    }
    source.items.push_back(std::move(item));
  }
  return source;
}

PreparedFrame frame_settings(const FrameSource& source) {
  const ViewParams& params = source.view;
  PreparedFrame frame;
  frame.pixel_width = pixel_size(params.width, params.scale);
  frame.pixel_height = pixel_size(params.height, params.scale);
  if (!source.camera) {
    // Zero samples and no triangles are what the processor's drawing takes as a picture without
    // content.
    frame.samples = 0;
    return frame;
  }
  const Camera& camera = *source.camera;
  frame.ambient = source.ambient;
  // Caps each channel of the summed ambient light at 1.
  for (double& c : frame.ambient) c = std::min(c, 1.0);
  frame.lights = source.lights;
  frame.materials.reserve(source.items.size());
  // One entry per item, repeated when items share a material, so that slot and item index agree.
  for (const FrameSource::Item& d : source.items) frame.materials.push_back(d.material);
  frame.samples = params.antialias ? 4 : 1;
  frame.near = camera.near;
  // Needs near and far to differ; near 1 and far 101 give 1.01.
  frame.depth_scale = camera.far / (camera.far - camera.near);
  frame.fill = pack_fill(params.fill);
  return frame;
}

PreparedFrame prepare_frame(const FrameSource& source) {
  PreparedFrame frame = frame_settings(source);
  if (!source.camera) return frame;
  const Camera& camera = *source.camera;
  const Affine& cam_world = source.camera_world;
  const Affine view = inverse(cam_world);
  const Vec3 eye_position{cam_world[3], cam_world[7], cam_world[11]};
  Projection proj;
  proj.focal = focal_length(frame.pixel_height, camera.field_of_view);
  proj.centre_x = static_cast<double>(frame.pixel_width) * 0.5;
  proj.centre_y = static_cast<double>(frame.pixel_height) * 0.5;
  proj.near = camera.near;

  // A triangle each face, as most are: one split by the near plane adds one.
  std::size_t faces = 0;
  // A triangle takes six numbers: a point index and a texture index for each of its three corners.
  for (const FrameSource::Item& d : source.items) faces += d.mesh->faces.size() / 6;
  frame.triangles.reserve(faces);
  for (std::size_t item = 0; item < source.items.size(); ++item) {
    const FrameSource::Item& d = source.items[item];
    const auto slot = static_cast<std::uint32_t>(item);
    // Frames come from the source, else from its mesh copy, else are built for this call alone.
    // `built` holds them through the loop, since the keys and `framed` below point into them.
    const std::shared_ptr<const CornerFrames> built =
        d.frames ? d.frames
        : d.copy ? d.copy->frames()
                 : std::make_shared<const CornerFrames>(build_corner_frames(*d.mesh));
    const CornerFrames& frames = *built;
    const Mesh& m = *d.mesh;
    // World and view in one matrix, so a corner reaches view space in one step; the world position
    // is still needed for the eye and the lights.
    const Affine composite = multiply(view, d.world);
    const std::size_t triangles = m.faces.size() / 6;
    // A corner of the same point, texture coordinate and frame as one of
    // the triangle before (a quad's second triangle shares two with its
    // first) comes out as that one did, and a corner whose frame is the one
    // before's (all the corners of a flat face share theirs) has that
    // frame's vectors in the world.
    struct Key {
      std::size_t point = 0;
      std::int32_t tex = 0;
      const CornerFrame* frame = nullptr;
    };
    // Two sets used in turn: triangle i writes set i & 1 and finds the triangle before it in the
    // other.
    std::array<std::array<ViewVertex, 3>, 2> corner_sets;
    std::array<std::array<Key, 3>, 2> key_sets{};
    std::size_t known = 0;  // corners of the triangle before
    // The frame whose world vectors are held below. It starts anew with each item, because another
    // item has another world matrix.
    const CornerFrame* framed = nullptr;
    Vec3 tangent{}, bitangent{}, normal{};
    for (std::size_t i = 0; i < triangles; ++i) {
      // A triangle without corner frames is left out. Its set is not written, so the next triangle
      // must not take corners from it: `known` goes to 0.
      if (frames.corners[i * 3].present == 0) {
        known = 0;
        continue;
      }
      std::array<ViewVertex, 3>& corners = corner_sets[i & 1];
      std::array<Key, 3>& keys = key_sets[i & 1];
      const std::array<ViewVertex, 3>& corners_before = corner_sets[(i & 1) ^ 1];
      const std::array<Key, 3>& keys_before = key_sets[(i & 1) ^ 1];
      for (std::size_t k = 0; k < 3; ++k) {
        const auto p_index = static_cast<std::size_t>(m.faces[i * 6 + k * 2]);
        const std::int32_t t_index = m.faces[i * 6 + k * 2 + 1];
        const CornerFrame& cf = frames.corners[i * 3 + k];
        keys[k] = {p_index, t_index, &cf};
        ViewVertex& c = corners[k];
        std::size_t j = 0;
        while (j < known && !(keys_before[j].point == p_index && keys_before[j].tex == t_index &&
                              same_frame(*keys_before[j].frame, cf))) {
          ++j;
        }
        if (j < known) {
          // Takes over the whole corner, projection included. For a quad cut into 0 1 2 and 0 2 3,
          // corners 0 and 2 of the second triangle are copied and just 3 is worked out.
          c = corners_before[j];
          continue;
        }
        const Vec3 p{m.points[p_index * 3], m.points[p_index * 3 + 1], m.points[p_index * 3 + 2]};
        const Vec3 q = transform_point(d.world, p);
        if (!framed || !same_frame(*framed, cf)) {
          tangent = linear(d.world, {cf.tangent[0], cf.tangent[1], cf.tangent[2]});
          bitangent = linear(d.world, {cf.bitangent[0], cf.bitangent[1], cf.bitangent[2]});
          normal = linear(d.world, {cf.normal[0], cf.normal[1], cf.normal[2]});
          framed = &cf;
        }
        // Expresses a world vector by its dot products with the corner's tangent, bitangent and
        // normal; the vectors to the eye and to the lights are stored this way.
        const auto in_frame = [&](const Vec3& v) { return Vec3{dot(v, tangent), dot(v, bitangent), dot(v, normal)}; };
        c.view = transform_point(composite, p);
        c.out.eye = in_frame(eye_position - q);
        for (std::size_t l = 0; l < kFrameLights; ++l) {
          // Places without a light get a zero vector, so the corner is written in full.
          c.out.lights[l] = l < frame.lights.size() ? in_frame(frame.lights[l].position - q) : Vec3{};
        }
        // A negative index reads the first pair, and one past the end gives 0, 0. With four
        // numbers, index 1 is the last that fits: 2 * 1 + 2 = 4.
        const std::size_t ti = t_index < 0 ? 0 : static_cast<std::size_t>(t_index);
        const bool textured = 2 * ti + 2 <= m.tex_coords.size();
        c.out.u = textured ? m.tex_coords[2 * ti] : 0;
        c.out.v = textured ? m.tex_coords[2 * ti + 1] : 0;
        if (proj.near <= c.view[2]) {
          project(c, proj);
        } else {
          // Placeholders that are not drawn: a corner nearer than the near plane makes emit clip
          // the triangle, and the points that replace it are projected there.
          c.out.x = c.out.y = c.out.inv_z = 0;
        }
      }
      known = 3;
      // Takes the corners as const: the next triangle may copy from them, so clipping must not
      // alter them.
      emit(corners, proj, d.cull_face, slot, frame.triangles);
    }
  }
  return frame;
}

// The source points into the scene, which holds here because it is used up before the call
// returns.
PreparedFrame prepare_frame(Scene3D& scene, SceneNodeId root, const ViewParams& params) {
  return prepare_frame(take_frame_source(scene, root, params, false));
}

}  // namespace mesh

}  // namespace dori_ui::scene3d
