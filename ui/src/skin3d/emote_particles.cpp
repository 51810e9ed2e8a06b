// The glyphs an emote's events throw in the 3-D viewer: each drawn once
// into a small picture, shown as a flat quad that rises and fades.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dori/canvas/context.hpp"
#include "dori/canvas/font/font.hpp"
#include "dori/ui/emote_figure/model.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "dori/ui/ui_random.hpp"

namespace dori_ui::skin3d::emote {

namespace {

using dori_canvas::context::Context;

// Scene units for each pixel of a glyph picture: the font size of 64 comes to 3.2 units.
constexpr double kUnitsPerPixel = 0.05;

scene3d::MeshId add_glyph_quad(scene3d::Scene3D& scene, const GlyphPicture& glyph) {
  scene3d::Mesh mesh;
  const auto w = static_cast<float>(kUnitsPerPixel * glyph.width);
  // The quad's origin is the left end of the baseline and y grows downwards. An ascent of 60 in a
  // picture 76 high puts the top at -3 and the bottom at 0.8.
  const auto top = static_cast<float>(-kUnitsPerPixel * glyph.ascent);
  const auto bottom = static_cast<float>(kUnitsPerPixel * (glyph.height - glyph.ascent));
  mesh.points = {0, top, 0, w, top, 0, w, bottom, 0, 0, bottom, 0};
  mesh.tex_coords = {0, 0, 1, 0, 1, 1, 0, 1};
  // Each corner is a pair of point index and texture index. Both lists name the corners in the
  // same order, so one number serves for both.
  for (std::int32_t k : {0, 1, 2, 0, 2, 3}) mesh.faces.insert(mesh.faces.end(), {k, k});
  return scene.add_mesh(std::move(mesh));
}

// Black cut out by the glyph's alpha, and its colour times that alpha on
// opaque black: lights leave the glyph's own colour alone.
scene3d::MaterialId add_glyph_material(scene3d::Scene3D& scene, const GlyphPicture& glyph) {
  std::vector<std::uint32_t> shape(glyph.pixels.size()), colour(glyph.pixels.size());
  for (std::size_t i = 0; i < glyph.pixels.size(); ++i) {
    const std::uint32_t p = glyph.pixels[i];
    // Pixels are ARGB with alpha in the top byte. Half-clear red, 0x80FF0000, gives the shape
    // 0x80000000 and the colour 0xFF800000.
    const std::uint32_t a = p >> 24;
    shape[i] = a << 24;
    const auto times = [a](std::uint32_t c) { return c * a / 255; };
    colour[i] = 0xFF000000u | times(p >> 16 & 0xFF) << 16 | times(p >> 8 & 0xFF) << 8 | times(p & 0xFF);
  }
  scene3d::PhongMaterial material;
  material.diffuse_map = scene3d::texture::from_image(glyph.width, glyph.height, shape);
  material.self_illumination_map = scene3d::texture::from_image(glyph.width, glyph.height, colour);
  return scene.add_material(std::move(material));
}

}  // namespace

GlyphPicture draw_glyph(const std::string& text, const dori_canvas::color::Color& color) {
  dori_canvas::font::Font font;
  font.family = "System";
  font.bold = true;
  font.size = 64;
  const dori_canvas::font::Metrics metrics = dori_canvas::font::resolve_typeface(font).metrics();
  GlyphPicture glyph;
  // Both sides are at least 1, so even an empty text yields a picture that can be made into a
  // texture.
  glyph.width = static_cast<std::uint32_t>(std::ceil(std::max(font.measure(text), 1.0)));
  glyph.height = static_cast<std::uint32_t>(std::max(std::ceil(metrics.ascent + metrics.descent), 1.0));
  glyph.ascent = metrics.ascent;
  Context context(glyph.width, glyph.height);
  context.state.font = font;
  context.state.fill = color;
  if (dori_canvas::gfx::Canvas* canvas = context.canvas()) {
    // Drawing with the baseline at the ascent puts the top of the font's line at row 0, which
    // add_glyph_quad counts on.
    Context::fill_text(*canvas, context.state, text, 0, metrics.ascent);
  }
  glyph.pixels = context.read_pixels();
  // add_glyph_material and the textures need exactly width times height pixels; missing ones are
  // filled with 0, which is fully clear.
  glyph.pixels.resize(std::size_t{glyph.width} * glyph.height);
  return glyph;
}

std::pair<double, double> turn_with_figure(double x, double z, double yaw) {
  const double turn = yaw * std::numbers::pi / 180;
  // Turns the point about the vertical axis and then shifts it by -2 in z. A yaw of 0 maps (1, 0)
  // to (1, -2), and a yaw of 90 maps it to (0, -3).
  return {x * std::cos(turn) + z * std::sin(turn), z * std::cos(turn) - x * std::sin(turn) - 2};
}

void spawn_particles(const FxEvent& event, const Pose& pose, double yaw, scene3d::Scene3D& scene,
                     scene3d::SceneNodeId group, std::uint64_t now, std::vector<EmoteParticle>& particles) {
  const std::uint32_t n = emote_figure::glyph_count(event);
  const emote_figure::Point3 a = emote_figure::anchor_point(emote_figure::anchor_name(event.at), pose);
  // The full width of the scatter: a radius of 0.25 gives 4, and a radius of 0 still gives 0.5, so
  // that several glyphs do not sit on one spot.
  const double spread = std::max(event.radius * 16, 0.5);
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto [text, color] = emote_figure::event_glyph(event);
    const double r1 = ui_random(), r2 = ui_random(), r3 = ui_random();
    const double x = a.x + (r1 - 0.5) * spread;
    const double y = a.y + kPoseToScene + (r2 - 0.5) * spread;
    const double z = a.z + (r3 - 0.5) * spread;
    const auto [turned_x, turned_z] = turn_with_figure(x, z, yaw);
    const GlyphPicture glyph = draw_glyph(text, color);
    // Every particle needs a material of its own, because advance_particles fades each one through
    // its material's opacity.
    const scene3d::MaterialId material = add_glyph_material(scene, glyph);
    const scene3d::SceneNodeId node = scene.add_node(scene3d::MeshView{2, add_glyph_quad(scene, glyph), material});
    // The yaw is worked into the position once, at birth; advance_particles does not turn it
    // again.
    scene.node(node).translate = {turned_x, y, turned_z};
    scene.attach(group, node);
    const double r4 = ui_random(), r5 = ui_random(), r6 = ui_random();
    // With random numbers from 0 to 1, a glyph lives 0.9 to 1.4 seconds and drifts sideways by at
    // most 1 unit a second. The vertical drift is negative, which is up: a speed of 0.1 and an r6
    // of 0.5 give -6 units a second.
    particles.push_back({now, 0.9 + 0.5 * r4, turned_x, y, 2 * (r5 - 0.5), -2 * r6 - 20 * event.speed - 3, node,
                         material});
  }
  // New particles go to the back, so the oldest are at the front and are dropped first. Their
  // nodes must leave the scene before the records are erased, as the ids would be lost otherwise.
  if (particles.size() > kMaxParticles) {
    const auto gone = static_cast<std::ptrdiff_t>(particles.size() - kMaxParticles);
    for (auto p = particles.begin(); p != particles.begin() + gone; ++p) scene.remove_node(p->node);
    particles.erase(particles.begin(), particles.begin() + gone);
  }
}

void advance_particles(scene3d::Scene3D& scene, std::vector<EmoteParticle>& particles, std::uint64_t now) {
  std::erase_if(particles, [&](const EmoteParticle& p) {
    // The times are unsigned, so a birth later than now would wrap to a huge age; it counts as 0
    // instead.
    const double age = now > p.birth ? static_cast<double>(now - p.birth) / 1e9 : 0;
    if (age > p.life) {
      scene.remove_node(p.node);
      return true;
    }
    // Worked out from the birth position and the age rather than added up, so the path does not
    // depend on the frame rate.
    scene3d::Vec3& at = scene.node(p.node).translate;
    at[0] = p.x + p.drift_x * age;
    at[1] = p.y + p.drift_y * age;
    // Falls evenly from 1 to 0: half-way through its life a glyph is half clear. Ages beyond life
    // have returned above, so the value does not go below 0.
    scene.material_mut(p.material).opacity = 1 - age / p.life;
    return false;
  });
}

}  // namespace dori_ui::skin3d::emote
