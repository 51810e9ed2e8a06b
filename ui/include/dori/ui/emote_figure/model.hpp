#pragma once
// The blocky figure that shows an emote in two dimensions: six boxes in a
// player's proportions (head, body, right arm, left arm, right leg, left
// leg), posed by the emote, limbs bent at elbow and knee, turned about the
// vertical axis and projected without perspective into flat-shaded
// quadrilaterals ordered back to front. Also where an event's glyphs start
// on the posed figure, and which glyph and colour they have.
//
// Figure units: x to the right, y down, z away from the viewer; the neck at
// the origin, the feet at y = 24.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/canvas/color.hpp"
#include "dori/core/data/emotes/animation.hpp"

namespace dori_ui::emote_figure {

using dori_canvas::color::Color;
using dori_core::data::emotes::LimbBends;
using dori_core::data::emotes::Pose;

struct Point3 {
  double x = 0, y = 0, z = 0;
};
using Matrix3 = std::array<std::array<double, 3>, 3>;

// Where the figure stands in a box of W x H points: one unit is `s`
// points, the figure's middle at `cx`, its feet on the line `gy`.
struct Layout {
  double s = 0, cx = 0, gy = 0;
  static Layout of(double width, double height);
  double screen_x(double x) const { return x * s + cx; }
  double screen_y(double y) const { return (y - 24) * s + gy; }
};

// One painted quadrilateral: screen corners, mean depth, shaded colour.
struct Face {
  std::array<double, 4> x{};
  std::array<double, 4> y{};
  double depth = 0;
  Color color;
};

// The pose of a figure standing still, no rotation.
Pose rest_pose();

// A point of part `part` (0 head ... 5 left leg) taken through the part's
// rotation (about x, then y, then z) and moved to its pivot.
Point3 place(const Pose& pose, std::size_t part, Point3 p);

// A bend of (a, b) radians: the lower half's full turn (about z by b, then
// about x by a) and the joint's half turn.
struct BendRotations {
  Matrix3 full{};
  Matrix3 half{};
};
BendRotations bend_rotations(double a, double b);

// The eight corners of the upper or lower half of limb `limb` (0 right
// arm ... 3 left leg), posed.
std::array<Point3, 8> limb_half(std::size_t limb, const Pose& pose, const BendRotations& rotations, bool lower);

// Appends the shaded faces of one box (corners numbered 4X + 2Y + Z,
// posed) that turn towards the viewer after the yaw; face `left_out`
// (2 top, 3 bottom, -1 none) is left out.
void add_box(std::array<Point3, 8> corners, int left_out, double yaw_degrees, const Color& color,
             const Layout& layout, std::vector<Face>& out);

// The frame's visible faces in drawing order (far first; equal depths in
// part order, then face order). `out` is reused.
void build_faces(const Pose& pose, const std::optional<LimbBends>& bends, double yaw_degrees,
                 const std::array<Color, 6>& colors, const Layout& layout, std::vector<Face>& out);

// The anchor an event's `at` names: "@..." the chest, "front" and "ground"
// the feet, "above" the head, any other name as it is.
std::string_view anchor_name(std::string_view at);
// The point of a named anchor on the posed figure; unknown names (case
// counts) give the chest.
Point3 anchor_point(std::string_view name, const Pose& pose);

// An event particle's glyph (one character) and colour; a missing or
// "rainbow" colour takes a random bright hue from `ui_random`.
std::pair<std::string, Color> event_glyph(const dori_core::data::emotes::FxEvent& event);
// The glyph alone, taking no random hue.
std::string event_glyph_text(const dori_core::data::emotes::FxEvent& event);
// The system fonts of the emote's glyphs, asked ahead of the frames that
// draw them on the UI thread: here on a thread that may wait, on the font
// worker from the UI thread.
void look_up_glyph_fonts(const dori_core::data::emotes::Emote& emote);

}  // namespace dori_ui::emote_figure
