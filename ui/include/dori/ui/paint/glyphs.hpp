#pragma once
// A laid-out text drawn onto a canvas: its lines of glyphs, each stretch
// of one face as one run, aligned in a width; underline and strikethrough
// bars; the layout a Text node paints.

#include <cstdint>
#include <optional>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/text/layout.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::paint {

// The offset of a line of that width aligned in `width`: negative when the
// line is wider and centred or right-aligned.
double align_offset(double line_width, double width, css::TextAlignment alignment);

// Every line of the layout; (x, y) is the layout box's top-left corner.
// Glyph edges are anti-aliased in grey: `lcd` (subpixel edging for plain
// colours) has no effect on the canvas's image surfaces.
void draw_glyphs(const text::TextLayout& layout, dori_canvas::gfx::Canvas& canvas, double x, double y, double width,
                 css::TextAlignment alignment, const dori_canvas::gfx::Paint& paint, bool lcd);

// While a node grows to its size (an entrance's scale on its way to 1),
// the text below it is drawn as its paint at rest draws it, moved by the
// whole device pixels nearest to where the scale puts it: the same glyph
// shapes at the same places within the pixel, which the glyph cache keeps,
// instead of every glyph drawn again each frame at a new size and place.
// `grown` is the growing node's matrix with its scale, `rest` the one it
// has without. Held for the lifetime of a `GlyphsAtRest`; one given none
// draws its subtree at the matrix again (a node scaled otherwise inside).
struct GrowingNode {
  dori_canvas::gfx::Matrix grown;
  dori_canvas::gfx::Matrix rest;
};

class GlyphsAtRest {
 public:
  explicit GlyphsAtRest(std::optional<GrowingNode> growing);
  ~GlyphsAtRest();
  GlyphsAtRest(const GlyphsAtRest&) = delete;
  GlyphsAtRest& operator=(const GlyphsAtRest&) = delete;
  // The growing node held now.
  static const std::optional<GrowingNode>& held();

 private:
  std::optional<GrowingNode> outer_;
};

// Underline, then strikethrough, under each line placed as draw_glyphs
// places it; at least one unit high. Nothing when neither is asked.
void draw_decorations(dori_canvas::gfx::Canvas& canvas, const text::TextLayout& layout, css::TextAlignment alignment,
                      const dori_canvas::gfx::Paint& paint, bool underline, bool strikethrough, double x, double y,
                      double width);

// A Text node's text in its font, wrapping width and line spacing (from
// the layout cache); an empty layout for any other node.
text::TextLayoutPtr text_node_layout(const ui::Ui& ui, node::NodeId node);

}  // namespace dori_ui::paint
