#pragma once
// One frame of an animated effect as projected draw commands. The auras
// and the kill effects push through the DrawSink table; the effect
// renderer (dori_ui::aura_fx::render_draw_list) paints the sorted list in
// a pass behind the figure and one in front of it.
//
// The kill effects' camera: world units are scaled by 16 (pixel units);
// the camera looks horizontally from `distance` in front of the figure's
// plane, turned by the yaw about the vertical axis.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "dori/ui/effects/java.hpp"

namespace dori_ui::effects {

enum class DrawKind : std::uint32_t { Glow = 0, Line = 1, Glyph = 2, Quad = 3, Sprite = 4 };

// Glow styles; any other value paints as round.
inline constexpr std::uint32_t kGlowRound = 0;
inline constexpr std::uint32_t kGlowSparkle = 1;
inline constexpr std::uint32_t kGlowFlat = 2;
inline constexpr std::uint32_t kGlowHeart = 3;
inline constexpr std::uint32_t kGlowEllipse = 4;
// A sprite style with this bit lies flat on the ground.
inline constexpr std::uint32_t kSpriteFlat = 0x100;
// A quad flag: drop the quad when it faces away from the camera.
inline constexpr std::uint32_t kCullBackFace = 0x10000;

// The two parts of a quad that crosses the figure's plane, as flat lists of
// screen points (x0, y0, x1, y1, ...).
struct Clip {
  std::vector<double> front_clip;  // depth below 0
  std::vector<double> back_clip;   // depth 0 or more
};

struct DrawCmd {
  std::optional<Clip> clip;  // quads crossing the figure's plane only
  DrawKind kind = DrawKind::Glow;
  std::uint32_t style = 0;  // glow style; sprite number in the low byte, kSpriteFlat
  double x = 0;             // screen position (a line's first end, a quad's corner 0)
  double y = 0;
  double depth = 0;   // pixel units from the figure's plane; positive is behind it
  double size = 0;    // glow and sprite radius, line width, glyph width; 0 for a quad
  double alpha = 0;   // nominally 0..1
  double param1 = 0;  // line: end x; glyph: height; sprite: rotation (radians)
  double param2 = 0;  // line: end y; glyph: glyph number; quad: atlas cell
  std::array<double, 8> corners{};  // quad: four screen points
  std::uint32_t color = 0;          // 0xRRGGBB
};

// The five push operations every effect draws through. Each drops its
// command when alpha is 0.02 or less or a point it needs lies closer than
// 5 pixel units to the camera.
class DrawSink {
 public:
  virtual ~DrawSink() = default;
  // A style whose low byte is 5 or more is a sprite (rotation 0).
  virtual void push_glow(std::uint32_t color, std::uint32_t style, float x, float y, float z, float size,
                         float alpha) = 0;
  virtual void push_line(std::uint32_t color, float x1, float y1, float z1, float x2, float y2, float z2,
                         float width, float alpha) = 0;
  // A flat vertical card facing the ground direction (face_x, face_z).
  virtual void push_glyph(std::int32_t glyph, std::uint32_t color, float x, float y, float z, float width,
                          float height, float face_x, float face_z, float alpha) = 0;
  // A style whose low byte is below 5 is a glow (the rotation dropped).
  virtual void push_sprite(std::uint32_t color, std::uint32_t style, float x, float y, float z, float size,
                           float alpha, float rotation) = 0;
  // corners: x, y, z of corners 0..3; flags: the atlas cell in the low 16
  // bits, kCullBackFace.
  virtual void push_quad(const java::FloatArray& corners, std::uint32_t flags, std::uint32_t color, float alpha) = 0;
};

class DrawList final : public DrawSink {
 public:
  std::vector<DrawCmd> cmds;
  double cos_yaw = 1;
  double sin_yaw = 0;
  double centre_x = 0;
  double centre_y = 0;
  double focal = 1;
  double distance = 190;
  double eye_y = 10;
  // The camera distance at which the highest point pushed so far (above
  // the eye line) would sit on the top edge of the view.
  double top_reach = 0;

  void push_glow(std::uint32_t color, std::uint32_t style, float x, float y, float z, float size,
                 float alpha) override;
  void push_line(std::uint32_t color, float x1, float y1, float z1, float x2, float y2, float z2, float width,
                 float alpha) override;
  void push_glyph(std::int32_t glyph, std::uint32_t color, float x, float y, float z, float width, float height,
                  float face_x, float face_z, float alpha) override;
  void push_sprite(std::uint32_t color, std::uint32_t style, float x, float y, float z, float size, float alpha,
                   float rotation) override;
  void push_quad(const java::FloatArray& corners, std::uint32_t flags, std::uint32_t color, float alpha) override;

  // A world point through the camera.
  struct Projected {
    double sx = 0;
    double sy = 0;
    double t = 0;  // depth
    double d = 0;  // distance from the camera
    double k = 0;  // pixels per pixel unit there
    double v = 0;  // pixel units above the eye line
    bool usable = false;
  };
  Projected project(float x, float y, float z) const;

 private:
  void reach(const Projected& p);
  // A command at the projected point, its world size scaled there.
  DrawCmd& at_point(DrawKind kind, const Projected& p, float size, float alpha, std::uint32_t color);
};

// Puts the list in painting order: a stable sort on depth, largest first,
// in the IEEE total order.
void sort_by_depth(std::vector<DrawCmd>& cmds);
// Beyond `cap` commands keeps the `cap` of the largest size x alpha (equal
// weights in push order), then sorts by depth.
void cap_and_sort(std::vector<DrawCmd>& cmds, std::size_t cap);

}  // namespace dori_ui::effects
