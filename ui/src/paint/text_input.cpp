/*
 * Paints what a text input shows inside its content box: the prompt or the text, then the
 * selection or the caret over it. The shorter entry point lays the text out, finds the caret and
 * hands both to the longer one as a view. A selection and a caret exclude each other, since a
 * caret needs the anchor and the caret offset to be equal; both need focus.
 */
#include "dori/ui/paint/text_input.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "dori/clock.hpp"
#include "dori/ui/paint/background.hpp"
#include "dori/ui/paint/glyphs.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::paint {

namespace {

using dori_canvas::gfx::Canvas;
using dori_canvas::gfx::Paint;
using dori_canvas::gfx::Rect;

// Used for the selection, the prompt and the text when the style sets no colour for them.
const color::Color kHighlight{0.0, 150.0 / 255, 201.0 / 255, 1.0};
const color::Color kPromptGrey{128.0 / 255, 128.0 / 255, 128.0 / 255, 1.0};
const color::Color kBlack{0, 0, 0, 1};

// The x of the first glyph at or after the byte offset; the line's end
// position when there is none.
double x_at(const text::Line& line, std::uint64_t offset) {
  // An offset inside a glyph's bytes moves on to the next glyph: with glyphs at 0 and 3, offset 1
  // gives the x of the second.
  const auto g = std::find_if(line.glyphs.begin(), line.glyphs.end(),
                              [offset](const text::Glyph& glyph) { return glyph.offset >= offset; });
  return g == line.glyphs.end() ? line.advance : g->x;
}

void paint_selection(Canvas& canvas, const node::TextInputData& input, const InputView& view,
                     const css::Paint& highlight, const Paint& selected_text) {
  const text::TextLayout& layout = *view.layout;
  // The anchor may lie on either side of the caret, so the two are put in order first.
  const std::uint64_t s = textinput::display_offset(input, std::min(input.anchor, input.caret));
  const std::uint64_t e = textinput::display_offset(input, std::max(input.anchor, input.caret));
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const text::Line& line = layout.lines[i];
    // A selection starting at a line's end still marks that line, while one ending at a line's
    // start does not. For a line from 0 to 5 and a selection from 5 to 8, the box is just the 4
    // units past the advance that stand for the line's end.
    if (!(line.start < e && s <= line.end)) continue;
    const double left = x_at(line, std::max(line.start, s));
    const double right = e > line.end ? line.advance + 4 : x_at(line, e);
    const double top = view.origin_y + static_cast<double>(i) * (layout.line_advance + layout.line_spacing);
    const Rect box{view.origin_x + left, top, view.origin_x + right, top + layout.line_advance};
    canvas.draw_rect(box, make_paint(highlight, box));
    // The whole layout is drawn again in the selected colour for each line, and the clip lets only
    // the selected part show. Without the restore the clips would intersect and hide later lines.
    canvas.save();
    canvas.clip_rect(box);
    draw_glyphs(layout, canvas, view.origin_x, view.origin_y, layout.width, css::TextAlignment::Left, selected_text,
                true);
    canvas.restore();
  }
}

void paint_caret(Canvas& canvas, const node::TextInputData& input, const style::Style& style, const InputView& view,
                 Paint paint) {
  // The paint is a copy, so this does not reach the caller's. With x floored, the caret keeps hard
  // edges.
  paint.anti_alias = false;
  const double x = std::floor(view.caret_x);
  canvas.draw_rect({x, view.caret_top, x + 1, view.caret_top + view.caret_height}, paint);
  // Text still being composed is not in the layout, so it is laid out here on one line and drawn
  // from the caret on, with a bar one unit high beneath it.
  if (input.preedit.empty()) return;
  const text::TextLayoutPtr composition = text::layout_text(style.font(), input.preedit, true, 0, 0);
  draw_glyphs(*composition, canvas, view.caret_x, view.caret_top, composition->width, css::TextAlignment::Left, paint,
              false);
  const double bottom = view.caret_top + view.caret_height;
  canvas.draw_rect({x, bottom - 1, x + composition->width, bottom}, paint);
}

}  // namespace

// Steady when no blink has started or the clock is fixed; otherwise shown in even blink periods,
// so 1.5 periods in it is hidden.
bool caret_visible(const ui::Ui& ui) {
  const std::optional<dori::clock::SteadyTime> start = ui.caret_blink_start();
  if (!start || ui.fixed_clock()) return true;
  return (ui.caret_blink_elapsed_ms() / ui::Ui::kCaretBlinkMs) % 2 == 0;
}

void paint_text_input(ui::Ui& ui, Canvas& canvas, node::NodeId id, const InputView& view) {
  const node::Node* n = ui.node(id);
  const auto* input = n ? n->kind.get<node::TextInputData>() : nullptr;
  if (!input || !view.layout) return;
  // Holds the style for the whole paint, even if the node is given another meanwhile.
  const std::shared_ptr<const style::Style> held = n->computed;
  const style::Style& style = *held;
  const text::TextLayout& layout = *view.layout;
  const bool focused = (n->state & node::kFocused) != 0;
  // The bounds of the whole text, used for the selected text's paint too, so a gradient lies the
  // same way in both.
  const Rect text_bounds{view.origin_x, view.origin_y, view.origin_x + layout.width,
                         view.origin_y + layout.height};
  const Paint text_paint = make_paint(style.text_fill.value_or(kBlack), text_bounds);

  canvas.save();
  // One unit wider on each side, which leaves room for a caret standing at the content's right
  // edge.
  canvas.clip_rect({view.content_left - 1, view.content_top, view.content_left + view.content_width + 1,
                    view.content_top + view.content_height});
  // Text being composed hides the prompt as well, as it is drawn in the same place.
  if (view.display.empty() && input->preedit.empty()) {
    const css::Paint prompt_fill = style.prompt_text_fill.value_or(kPromptGrey);
    if (input->prompt && !input->prompt->empty() && !transparent(prompt_fill)) {
      // A wrapping text area wraps its prompt at its width too.
      const double wrap_width = input->multiline && input->wrap ? view.content_width : 0;
      const text::TextLayoutPtr prompt = text::layout_text(style.font(), *input->prompt, true, wrap_width, 0);
      const Rect box{view.origin_x, view.origin_y, view.origin_x + prompt->width, view.origin_y + prompt->height};
      draw_glyphs(*prompt, canvas, view.origin_x, view.origin_y, prompt->width, css::TextAlignment::Left,
                  make_paint(prompt_fill, box), true);
    }
  } else {
    draw_glyphs(layout, canvas, view.origin_x, view.origin_y, layout.width, css::TextAlignment::Left, text_paint,
                true);
  }
  // Must follow the text: the highlight box covers the glyphs, which are then drawn again on top.
  if (input->anchor != input->caret && focused) {
    const css::Paint selected = style.highlight_text_fill.value_or(style.text_fill.value_or(kBlack));
    paint_selection(canvas, *input, view, style.highlight_fill.value_or(kHighlight),
                    make_paint(selected, text_bounds));
  }
  if (input->anchor == input->caret && focused && input->editable) {
    // A picture holding the field is kept between blinks: each turn of
    // the blink draws the field again (`Ui::mark_due_repaints`).
    if (caret_visible(ui)) paint_caret(canvas, *input, style, view, text_paint);
  }
  canvas.restore();
}

// Draws nothing when either the layout or the caret position fails.
void paint_text_input(ui::Ui& ui, Canvas& canvas, node::NodeId id) {
  dori::Result<textinput::InputLayout> laid = textinput::layout(ui, id);
  const dori::Result<textinput::CaretPosition> caret = textinput::caret_position(ui, id);
  if (!laid || !caret) return;
  InputView view{std::move(*laid)};
  view.caret_x = caret->x;
  view.caret_top = caret->top;
  view.caret_height = caret->height;
  paint_text_input(ui, canvas, id, view);
}

}  // namespace dori_ui::paint
