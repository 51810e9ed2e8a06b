#include "dori/ui/paint/glyphs.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "dori/canvas/font/font.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::paint {

namespace {

using dori_canvas::gfx::Canvas;
using dori_canvas::gfx::Paint;
using dori_canvas::gfx::Rect;

// Where line i's top lies below the layout box's top.
double line_top(const text::TextLayout& layout, std::size_t i) {
  return static_cast<double>(i) * (layout.line_advance + layout.line_spacing);
}

thread_local std::optional<GrowingNode> growing_node;

// The slant of a face drawn italic without an italic face of its own: the
// tangent of about 12 degrees.
constexpr double kSlant = 0.2126;

// The matrix a run of glyphs under the matrix `now` is drawn with while a
// node grows: its matrix at rest, moved by the whole device pixels nearest
// to the grown place of the run's origin (x, y); none when it draws at the
// matrix itself.
std::optional<cairo_matrix_t> at_rest(const cairo_matrix_t& now, double x, double y) {
  const std::optional<GrowingNode>& growing = growing_node;
  if (!growing) return std::nullopt;
  const dori_canvas::gfx::Matrix m{now.xx, now.yx, now.xy, now.yy, now.x0, now.y0};
  const std::optional<dori_canvas::gfx::Matrix> back = growing->grown.inverse();
  if (!back) return std::nullopt;
  // Below the growing node: a move only (a node scaled inside ends the hold).
  const dori_canvas::gfx::Matrix below = *back * m;
  const dori_canvas::gfx::Matrix rest = growing->rest * below;
  const dori_canvas::gfx::Point grown = m.map({x, y});
  const dori_canvas::gfx::Point resting = rest.map({x, y});
  const double dx = std::round(grown.x - resting.x);
  const double dy = std::round(grown.y - resting.y);
  if (!std::isfinite(dx) || !std::isfinite(dy)) return std::nullopt;
  cairo_matrix_t out;
  cairo_matrix_init(&out, rest.xx, rest.yx, rest.xy, rest.yy, rest.x0 + dx, rest.y0 + dy);
  return out;
}

}  // namespace

GlyphsAtRest::GlyphsAtRest(std::optional<GrowingNode> growing)
    : outer_(std::exchange(growing_node, std::move(growing))) {}

GlyphsAtRest::~GlyphsAtRest() { growing_node = outer_; }

const std::optional<GrowingNode>& GlyphsAtRest::held() { return growing_node; }

double align_offset(double line_width, double width, css::TextAlignment alignment) {
  switch (alignment) {
    case css::TextAlignment::Center: return (width - line_width) / 2;
    case css::TextAlignment::Right: return width - line_width;
    default: return 0;
  }
}

void draw_glyphs(const text::TextLayout& layout, Canvas& canvas, double x, double y, double width,
                 css::TextAlignment alignment, const Paint& paint, bool /*lcd*/) {
  if (layout.lines.empty() || !layout.face) return;
  const auto size = static_cast<float>(layout.size);
  // Glyphs may reach beyond their advances (italics, accents).
  const double slack = layout.size;
  std::vector<dori_canvas::font::PlacedGlyph> run;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const text::Line& line = layout.lines[i];
    if (line.glyphs.empty()) continue;
    const auto ox = static_cast<float>(x + align_offset(line.visible_width, width, alignment));
    const auto baseline = static_cast<float>(y + layout.ascent + line_top(layout, i));
    const Rect box{ox - slack, y + line_top(layout, i) - slack, ox + line.advance + slack,
                   y + line_top(layout, i) + layout.line_advance + slack};
    canvas.draw_glyphs(paint, box, [&](cairo_t* cr) {
      // Drawn as at rest while a node above grows (the device points move
      // by whole pixels).
      cairo_matrix_t m;
      cairo_get_matrix(cr, &m);
      const std::optional<cairo_matrix_t> rest = at_rest(m, ox, baseline);
      if (rest) cairo_set_matrix(cr, &*rest);
      for (auto g = line.glyphs.begin(); g != line.glyphs.end();) {
        const text::Glyph& first = *g;
        run.clear();
        for (; g != line.glyphs.end() && g->face_index == first.face_index; ++g) run.push_back({g->glyph, g->x});
        const text::Face* face = layout.face_of(first);
        if (!face) continue;
        const dori_canvas::font::SizedFont font{face->typeface, size};
        // Italic asked of a face that ships upright: its outlines slanted
        // about the baseline.
        const bool slant = layout.italic && !face->italic;
        if (slant) {
          cairo_save(cr);
          cairo_matrix_t shear;
          cairo_matrix_init(&shear, 1, 0, -kSlant, 1, kSlant * baseline, 0);
          cairo_transform(cr, &shear);
        }
        if (paint.style == Paint::Style::Stroke) {
          font.stroke_glyphs(cr, run, ox, baseline, paint.stroke.width);
        } else {
          font.draw_glyphs(cr, run, ox, baseline);
        }
        if (slant) cairo_restore(cr);
      }
      if (rest) cairo_set_matrix(cr, &m);
    });
  }
}

void draw_decorations(Canvas& canvas, const text::TextLayout& layout, css::TextAlignment alignment,
                      const Paint& paint, bool underline, bool strikethrough, double x, double y, double width) {
  if ((!underline && !strikethrough) || !layout.face) return;
  const text::Face& face = *layout.face;
  const double s = layout.size / face.units_per_em;
  Paint bar = paint;
  bar.style = Paint::Style::Fill;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const text::Line& line = layout.lines[i];
    const double left = x + align_offset(line.visible_width, width, alignment);
    const double baseline = static_cast<float>(y + layout.ascent + line_top(layout, i));
    const auto draw_bar = [&](float offset, float thickness) {
      const double top = baseline + offset * s;
      canvas.draw_rect({left, top, left + line.visible_width, top + std::max(thickness * s, 1.0)}, bar);
    };
    if (underline) draw_bar(face.underline_position, face.underline_thickness);
    if (strikethrough) draw_bar(face.strikeout_position, face.strikeout_size);
  }
}

text::TextLayoutPtr text_node_layout(const ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  const auto* data = n ? n->kind.get<node::TextData>() : nullptr;
  if (!data) return text::layout_text(css::Font{}, "", true, 0, 0);
  const style::Style& s = *n->computed;
  return text::layout_text(s.font(), data->text ? *data->text : std::string_view(), true, data->wrapping_width,
                           s.line_spacing);
}

}  // namespace dori_ui::paint
