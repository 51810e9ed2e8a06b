/*
 * Turns a shape's geometry into a path to draw. SVG text goes through a cache of parsed paths kept
 * per thread, while other geometries are built afresh by a visitor. The result is empty when an
 * SVG shape has no text or its text does not parse.
 */
#include "dori/ui/paint/shape.hpp"

#include <cmath>
#include <string>
#include <unordered_map>

namespace dori_ui::paint {

namespace {

using dori_canvas::gfx::Path;
using dori_canvas::gfx::Point;
using dori_canvas::gfx::Rect;

// Takes x and y in turn; a last x without its y is dropped.
std::vector<Point> points_of(const std::vector<double>& xy) {
  std::vector<Point> out;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) out.push_back({xy[i], xy[i + 1]});
  return out;
}

struct Builder {
  Path path;

  void operator()(const node::Rectangle& r) {
    const Rect box = Rect::xywh(r.x, r.y, r.width, r.height);
    // Arc sizes are full corner diameters, hence the halving: 10 gives a radius of 5.
    if (r.arc_width > 0 || r.arc_height > 0) {
      path.add_rrect(dori_canvas::gfx::RRect::make(box, r.arc_width / 2, r.arc_height / 2));
    } else {
      path.add_rect(box);
    }
  }
  void operator()(const node::Circle& c) {
    path.add_oval(Rect::xywh(c.center_x - c.radius, c.center_y - c.radius, 2 * c.radius, 2 * c.radius));
  }
  void operator()(const node::Ellipse& e) {
    path.add_oval(Rect::xywh(e.center_x - e.radius_x, e.center_y - e.radius_y, 2 * e.radius_x, 2 * e.radius_y));
  }
  void operator()(const node::Line& l) {
    path.move_to(l.start_x, l.start_y);
    path.line_to(l.end_x, l.end_y);
  }
  void operator()(const node::SvgPath&) {}  // parsed by the caller
  void operator()(const node::Arc& a) {
    const Rect oval = Rect::xywh(a.center_x - a.radius_x, a.center_y - a.radius_y, 2 * a.radius_x, 2 * a.radius_y);
    // A full turn becomes a plain oval, without the lines to the centre that a round arc would
    // add.
    if (std::abs(a.length) >= 360) {
      path.add_oval(oval);
      return;
    }
    // Arc angles run counter-clockwise; the drawing layer's clockwise.
    if (a.type == node::ArcType::Round) path.move_to(a.center_x, a.center_y);
    path.add_arc(oval, -a.start_angle, -a.length, a.type == node::ArcType::Round);
    // Closing draws the chord, or for a round arc the line back to the centre.
    if (a.type != node::ArcType::Open) path.close();
  }
  void operator()(const node::Polygon& p) { path.add_polygon(points_of(p.points), true); }
  void operator()(const node::Polyline& p) { path.add_polygon(points_of(p.points), false); }
};

// Texts hashed and compared as views, so a lookup copies nothing.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// More distinct texts than this empty the cache and start it again.
constexpr std::size_t kMaxParsed = 1024;

}  // namespace

// Failed parses are kept too. The reference holds only until a later call on this thread empties
// the cache, so copy what must last.
const std::optional<Path>& parsed_svg(std::string_view data) {
  thread_local std::unordered_map<std::string, std::optional<Path>, TextHash, std::equal_to<>> parsed;
  if (const auto it = parsed.find(data); it != parsed.end()) return it->second;
  // Emptied before the insertion, so the entry returned is not lost with the others.
  if (parsed.size() >= kMaxParsed) parsed.clear();
  return parsed.emplace(std::string(data), Path::parse_svg(data)).first->second;
}

std::optional<Path> shape_path(const node::Shape& shape) {
  if (const auto* svg = std::get_if<node::SvgPath>(&shape.geometry)) {
    return svg->path ? parsed_svg(*svg->path) : std::nullopt;
  }
  Builder b;
  // Visited as an lvalue, so the path stays in `b` to be moved out.
  std::visit(b, shape.geometry);
  return std::move(b.path);
}

}  // namespace dori_ui::paint
