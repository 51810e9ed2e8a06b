// The arrangement of a TextFlow: runs of words and inline nodes broken
// into lines, aligned, and placed on the lines' baselines.

#include "dori/ui/text_flow.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "dori/ui/text/layout.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::text_flow {

// One unit of the arrangement: a word with its trailing spaces, a line
// feed, or an inline node.
struct FlowRun {
  // Position in the flow's list of children, not a node id: it indexes both the fonts and the
  // children of the result.
  std::uint64_t child = 0;
  // Empty for an inline node. Later steps tell the two sorts of run apart by this field alone.
  std::optional<std::string> text;  // runs of Text children
  double full_width = 0;            // trailing spaces included
  double trimmed_width = 0;
  double ascent = 0;
  double descent = 0;
  double line_gap = 0;
  bool line_break = false;
};

namespace {

// A font with its vertical metrics scaled to its size, worked out once per Text child and copied
// into that child's runs.
struct TextRunFont {
  css::Font font;
  double ascent = 0, descent = 0, gap = 0;
};

// Scales font units to the font size. With size 16, 1000 units per em, ascender 800 and descender
// -200, the ascent is 12.8 and the descent 3.2: a negative descender gives a positive descent.
TextRunFont run_font(const css::Font& font) {
  const text::FontMetrics m = text::font_metrics(font);
  const float size = static_cast<float>(font.size);
  const float s = size / m.units_per_em;
  const float ascent = s * m.ascender;
  const float descent = (ascent - s * m.descender) - ascent;
  const float gap = (size * m.line_gap) / m.units_per_em;
  return {font, ascent, descent, gap};
}

// Measures without a wrap width and reads the first line only, so the text must hold no line feed.
// It can be empty, as for the trimmed part of a run of spaces.
double advance_of(const css::Font& font, std::string_view text) {
  return text::layout_text(font, text, true, 0, 0)->lines.front().advance;
}

std::string_view without_trailing_spaces(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// A line feed keeps zero widths but takes the font's metrics, so a line holding nothing else still
// has a height.
FlowRun text_run(std::uint64_t child, const TextRunFont& f, std::string_view text) {
  FlowRun run{child, std::string(text), 0, 0, f.ascent, f.descent, f.gap, text == "\n"};
  if (!run.line_break) {
    run.full_width = advance_of(f.font, text);
    run.trimmed_width = advance_of(f.font, without_trailing_spaces(text));
  }
  return run;
}

// A Text child's text cut into line feeds and words with their spaces.
void add_text_runs(std::vector<FlowRun>& runs, std::uint64_t child, const TextRunFont& f, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at + 1;
    if (text[at] != '\n') {
      // Neither the word nor its spaces may reach past the next line feed. "ab  cd\nx" gives "ab
      // ", "cd", "\n" and "x"; spaces at the start of a text form a run of their own.
      const std::size_t stretch = std::min(text.find('\n', at), text.size());
      const std::size_t space = text.find(' ', at);
      end = space == std::string_view::npos || space >= stretch ? stretch
                                                                 : std::min(text.find_first_not_of(' ', space), stretch);
    }
    runs.push_back(text_run(child, f, text.substr(at, end - at)));
    at = end;
  }
}

// Splits text runs wider than the wrap width at character boundaries.
void split_long_words(std::vector<FlowRun>& runs, const std::vector<TextRunFont>& fonts, double wrap) {
  // The tail of a split is inserted right after its head and so is the next run looked at. A very
  // long word is therefore cut again until its last part fits.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    FlowRun& run = runs[i];
    // Trailing spaces may hang over the edge, so only the trimmed width decides.
    if (!run.text || run.line_break || !(run.trimmed_width > wrap)) continue;
    const css::Font& font = fonts[run.child].font;
    const text::TextLayoutPtr laid = text::layout_text(font, *run.text, true, 0, 0);
    const std::vector<text::Glyph>& glyphs = laid->lines.front().glyphs;
    // The first glyph stays in the head even when it alone is wider than the wrap width. Without
    // this the head could be empty and the loop would not advance.
    std::size_t head = 1;
    while (head < glyphs.size() && glyphs[head].x + glyphs[head].advance <= wrap) ++head;
    if (head >= glyphs.size()) continue;
    const std::string text = *run.text;
    // The glyph's offset is a byte position in the run's text, so the cut falls between glyphs and
    // not inside a character.
    const std::size_t cut = glyphs[head].offset;
    FlowRun tail = text_run(run.child, fonts[run.child], std::string_view(text).substr(cut));
    run.text = text.substr(0, cut);
    // The trailing spaces went with the tail, which leaves the head's two widths equal.
    run.full_width = run.trimmed_width = advance_of(font, *run.text);
    // Inserting may move the vector's storage, so the reference to the run must not be used after
    // this.
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(tail));
  }
}

// Holds indices into the list of runs, which must not change once lines are built. The trailing
// width is that of the spaces ending the line, left out when aligning.
struct FlowLine {
  std::vector<std::size_t> runs;
  double width = 0, ascent = 0, descent = 0, gap = 0, trailing = 0;
};

// Grows the child's box to cover another one. The first box is taken as it is; a box with a
// negative size counts as empty, so it adds nothing and is replaced by the next proper one.
void merge_bounds(ChildFlow& c, double x, double y, double w, double h) {
  if (!c.has_bounds) {
    c.has_bounds = 1;
    c.x = x, c.y = y, c.width = w, c.height = h;
    return;
  }
  if (w < 0 || h < 0) return;
  if (c.width < 0 || c.height < 0) {
    c.x = x, c.y = y, c.width = w, c.height = h;
    return;
  }
  // The far edges are taken before x and y move. A box at x 10 of width 20 joined with one at x 5
  // of width 10 has its right edge at 30, hence x 5 and width 25.
  const double right = std::max(c.x + c.width, x + w), bottom = std::max(c.y + c.height, y + h);
  c.x = std::min(c.x, x), c.y = std::min(c.y, y);
  c.width = right - c.x, c.height = bottom - c.y;
}

}  // namespace

}  // namespace dori_ui::text_flow

namespace dori_ui::ui {

// Places the children relative to the flow's own top left corner. A wrap width of zero or less
// means that only line feeds end lines; a stale handle gives an empty result.
text_flow::FlowLayout Ui::layout_text_flow(NodeId flow, double wrap_width) {
  using text_flow::FlowRun;
  text_flow::FlowLayout out;
  const node::Node* n = node(flow);
  if (!n) return out;
  const std::vector<NodeId> children = managed_children(flow);
  const bool wrapping = wrap_width > 0;

  // 1. Runs.
  std::vector<FlowRun> runs;
  std::vector<text_flow::TextRunFont> fonts(children.size());
  for (std::uint64_t i = 0; i < children.size(); ++i) {
    const node::Node* c = node(children[i]);
    // Added even for a child without text, so that the entries stay in step with the child indices
    // kept in the runs.
    out.children.push_back(text_flow::ChildFlow{0, 0, 0, 0, 0, {}, i});
    if (const auto* t = c->kind.get<node::TextData>()) {
      if (!t->text || t->text->empty()) continue;
      fonts[i] = text_flow::run_font(c->computed->font());
      text_flow::add_text_runs(runs, i, fonts[i], *t->text);
      continue;
    }
    // The size for 1 is limited by that for 2 and then raised to that for 0, which wins a
    // conflict: 50, 80 and 40 for 0, 1 and 2 give 50.
    const double w = std::max(compute_size(children[i], 0, 0, -1),
                              std::min(compute_size(children[i], 1, 0, -1), compute_size(children[i], 2, 0, -1)));
    const double h = compute_size(children[i], 1, 1, w);
    // The whole height counts as ascent, so an inline node stands on the baseline with its bottom
    // edge.
    runs.push_back(FlowRun{i, std::nullopt, w, w, h, 0, 0, false});
  }
  // 2. Words wider than the line.
  if (wrapping) text_flow::split_long_words(runs, fonts, wrap_width);

  // 3. Lines.
  std::vector<text_flow::FlowLine> lines(1);
  double x = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const FlowRun& run = runs[r];
    // A run at the start of a line is kept however wide it is, which avoids an empty line before
    // it. With wrap width 100 and x at 60, a word 40 wide plus a space of 4 still fits; x becomes
    // 104 and the next word wraps.
    if (wrapping && !run.line_break && x > 0 && x + run.trimmed_width > wrap_width + 0.001) {
      lines.emplace_back();
      x = 0;
    }
    lines.back().runs.push_back(r);
    // The line feed belongs to the line it ends. A text that ends in one therefore leaves an empty
    // last line.
    if (run.line_break) {
      lines.emplace_back();
      x = 0;
    } else {
      x += run.full_width;
    }
  }
  // 4. Line metrics.
  const text_flow::FlowLine* last_with_runs = nullptr;
  double widest = 0;
  for (text_flow::FlowLine& line : lines) {
    if (line.runs.empty()) {
      // Only the last line can be empty here. It borrows the metrics of the line before, so that
      // it takes up height; a flow without runs keeps zeros.
      if (last_with_runs) line.ascent = last_with_runs->ascent, line.descent = last_with_runs->descent, line.gap = last_with_runs->gap;
      continue;
    }
    for (std::size_t r : line.runs) {
      line.width += runs[r].full_width;
      line.ascent = std::max(line.ascent, runs[r].ascent);
      line.descent = std::max(line.descent, runs[r].descent);
      line.gap = std::max(line.gap, runs[r].line_gap);
    }
    const FlowRun& end = runs[line.runs.back()];
    line.trailing = end.full_width - end.trimmed_width;
    widest = std::max(widest, line.width);
    // The pointer stays valid because no line is added after this point.
    last_with_runs = &line;
  }
  // 5. and 6. Alignment and placing.
  const style::Style& s = *n->computed;
  const double align_width = wrapping ? wrap_width : widest;
  double y = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const text_flow::FlowLine& line = lines[l];
    const double used = line.width - line.trailing;
    x = s.text_alignment == css::TextAlignment::Center  ? (align_width - used) * 0.5
        : s.text_alignment == css::TextAlignment::Right ? align_width - used
                                                        : 0.0;
    const double height = line.ascent + line.descent + line.gap;
    const double baseline = y + line.ascent;
    for (std::size_t r : line.runs) {
      const FlowRun& run = runs[r];
      text_flow::ChildFlow& child = out.children[run.child];
      if (run.text) {
        // Text takes the full line height, gap included, while an inline node keeps just its own
        // box.
        text_flow::merge_bounds(child, x, y, run.full_width, height);
      } else {
        text_flow::merge_bounds(child, x, baseline - run.ascent, run.full_width, run.ascent + run.descent);
      }
      // A line feed adds to the bounds above but draws nothing, so it gets no piece.
      if (run.text && !run.line_break) {
        // Words of one child on the same line become one piece. A child's runs follow each other
        // directly, so nothing of another child can lie between them.
        if (!child.pieces.empty() && std::fabs(child.pieces.back().baseline - baseline) < 1e-9) {
          text_flow::FlowPiece& piece = child.pieces.back();
          piece.text = std::make_shared<const std::string>(*piece.text + *run.text);
          piece.width += run.full_width;
        } else {
          child.pieces.push_back({std::make_shared<const std::string>(*run.text), x, baseline, run.full_width});
        }
      }
      x += run.full_width;
    }
    // The last line adds neither its gap nor the spacing. Two lines of ascent 12, descent 3 and
    // gap 1 with spacing 2 make 18 + 15 = 33.
    y += l + 1 < lines.size() ? height + s.line_spacing : height - line.gap;
  }
  out.width = widest;
  out.height = y;
  return out;
}

}  // namespace dori_ui::ui
