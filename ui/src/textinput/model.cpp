/*
 * Works out where the text, content area and caret of a text input lie, from the node's current
 * size, insets and scroll offsets. The core is layout, which builds the displayed string, lays it
 * out and finds the origin of its first line; caret_position builds on that result. The displayed
 * string differs from the stored one only when masked, and display_offset and text_offset convert
 * byte offsets between the two. The Ui is only read here, so a result holds until the text, size
 * or scroll offset changes.
 */
#include "dori/ui/textinput/model.hpp"

#include <algorithm>
#include <cmath>

#include "dori/ui/ui/ui.hpp"
#include "css/pos.hpp"
#include "text/chars.hpp"
#include "textinput/input.hpp"

namespace dori_ui::textinput {

namespace {

// Three bytes long in UTF-8, which is why the offset conversions multiply and divide by its size.
constexpr std::string_view kMask = "\xE2\x97\x8F";  // U+25CF

}  // namespace

// Counts the characters before the offset. In a masked "aé" the stored offset 3 comes after two
// characters and becomes 6.
std::uint64_t display_offset(const node::TextInputData& input, std::uint64_t offset) {
  if (!input.masked) return offset;
  const std::string_view before = std::string_view(input.text).substr(0, std::min<std::uint64_t>(offset, input.text.size()));
  return kMask.size() * text::chars::count(before);
}

// The reverse: display offset 6 means two characters, which take 3 bytes in "aé". An offset inside
// a mask character rounds down to its start, and one past the end gives the end of the text.
std::uint64_t text_offset(const node::TextInputData& input, std::uint64_t display) {
  if (!input.masked) return std::min<std::uint64_t>(display, input.text.size());
  std::size_t at = 0;
  for (std::uint64_t n = display / kMask.size(); n > 0 && at < input.text.size(); --n) text::chars::next(input.text, at);
  return at;
}

// The padding belongs to the inner content node, not to the input itself; without such a node it
// is zero.
css::Insets content_padding(const ui::Ui& ui, NodeId id) {
  const node::TextInputData* input = input_of(ui, id);
  const node::Node* content = input && input->content ? ui.node(*input->content) : nullptr;
  if (!content) return {};
  css::Insets p = content->computed->padding;
  if (ui.node(id)->snap_to_pixel) {
    const double s = ui.window_scale(id);
    // Rounds to whole device pixels. At scale 1.5 a padding of 3.3 is 4.95 pixels, becomes 5 and
    // comes back as about 3.33.
    const auto snap = [s](double v) { return std::floor(v * s + 0.5) / s; };
    p = {snap(p.top), snap(p.right), snap(p.bottom), snap(p.left)};
  }
  return p;
}

dori::Result<InputLayout> layout(const ui::Ui& ui, NodeId id) {
  const node::TextInputData* input = input_of(ui, id);
  if (!input) return dori::Error("not a text input");
  const node::Node& n = *ui.node(id);
  InputLayout out;
  if (input->masked) {
    const std::size_t count = text::chars::count(input->text);
    out.display.reserve(count * kMask.size());
    // One mask per character, not per byte; the offset conversions depend on this.
    for (std::size_t i = 0; i < count; ++i) out.display += kMask;
  } else {
    out.display = input->text;
  }
  const css::Insets insets = ui.insets(id);
  const css::Font font = n.computed->font();
  if (input->multiline) {
    const css::Insets inner = content_padding(ui, id);
    double bar = 0;
    if (!n.children.empty()) {
      const node::Node* last = ui.node(n.children.back());
      // A scroll bar is looked for only as the last child, and it narrows the content only while
      // visible.
      if (last && last->kind.tag() == node::KindTag::ScrollBar && last->visible) bar = last->width;
    }
    // The 2 taken off here matches the 1 added to the left and top positions below, one for each
    // side.
    out.content_width = std::max(0.0, n.width - (insets.right + insets.left) - 2 - (inner.right + inner.left) - bar);
    out.content_height = std::max(0.0, n.height - (insets.bottom + insets.top) - 2 - (inner.top + inner.bottom));
    out.layout = text::layout_text(font, out.display, true, input->wrap ? out.content_width : 0, 0);
    out.content_left = insets.left + 1 + inner.left;
    out.content_top = insets.top + 1 + inner.top;
    out.origin_x = out.content_left - input->scroll_x;
    out.origin_y = out.content_top - input->scroll_y;
    return out;
  }
  out.layout = text::layout_text(font, out.display, true, 0, 0);
  out.content_width = std::max(0.0, n.width - (insets.left + insets.right));
  out.content_height = std::max(0.0, n.height - (insets.top + insets.bottom));
  out.content_left = insets.left;
  out.content_top = insets.top;
  const css::Pos pos = n.computed->alignment.value_or(css::Pos::CenterLeft);
  const double free_x = out.content_width - out.layout->width, free_y = out.content_height - out.layout->height;
  const int column = css::column_of(pos), row = css::row_of(pos);
  // Text wider than the field starts at its left edge whatever the alignment, and scroll_x does
  // the rest. The vertical position has no such limit: text 24 high centred in 20 starts 2 above
  // the content's top.
  const double x = out.content_left + (column == 1 ? std::max(0.0, free_x / 2) : column == 2 ? std::max(0.0, free_x) : 0.0);
  const double y = out.content_top + (row == 0 ? 0.0 : row == 2 ? free_y : free_y / 2);
  out.origin_x = x - input->scroll_x;
  out.origin_y = y;
  return out;
}

dori::Result<CaretPosition> caret_position(const ui::Ui& ui, NodeId id) {
  auto laid = layout(ui, id);
  if (!laid) return laid.error();
  // A successful layout means the record exists, so it can be used without a test. The caret must
  // be converted because the lines and glyphs count in displayed bytes.
  const std::uint64_t c = display_offset(*input_of(ui, id), input_of(ui, id)->caret);
  const text::TextLayout& t = *laid->layout;
  std::size_t index = 0;
  double x = 0;
  if (!t.lines.empty()) {
    while (index + 1 < t.lines.size()) {
      const text::Line& line = t.lines[index];
      // A caret at a line's end stays there if a line feed follows, as the next line then starts
      // later: in "ab\ncd" offset 2 is on the first line. Where wrapping makes the next line start
      // at the same offset, the caret belongs to that next line.
      if (c < line.end || (c == line.end && t.lines[index + 1].start != c)) break;
      ++index;
    }
    const text::Line& line = t.lines[index];
    if (c > line.start) {
      const auto it = std::find_if(line.glyphs.begin(), line.glyphs.end(), [c](const text::Glyph& g) { return g.offset >= c; });
      // The caret stands at the left edge of the first glyph at or after it, or behind the last
      // glyph if there is none.
      x = it == line.glyphs.end() ? line.advance : it->x;
    }
  }
  // Uses the same line step as index_at_point, so that a caret position leads back to its own
  // line.
  return CaretPosition{x + laid->origin_x,
                       laid->origin_y + static_cast<double>(index) * (t.line_advance + t.line_spacing), t.line_advance};
}

}  // namespace dori_ui::textinput
