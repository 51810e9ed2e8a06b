// Labelled layout: which part of a label's text is shown, how large its
// text box is, and where the text and the graphic go in the content box.

#include "dori/ui/controls/labelled.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/pixels.hpp"
#include "css/pos.hpp"
#include "dori/ui/ui/ui.hpp"
#include "text/chars.hpp"

namespace dori_ui::ui {

namespace {

// The minimum wins over the maximum.
double clamp_size(double v, double lo, double hi) { return std::min(std::max(v, lo), std::max(hi, lo)); }

// How many lines of a layout fit a height; lines of no height all fit.
std::size_t lines_fitting(const text::TextLayout& layout, double height, double spacing) {
  // n lines have n - 1 gaps, so one spacing is added to the height: three lines of 10 with spacing
  // 2 need 34, and 36 / 12 is 3. The 0.001 keeps a rounding error from losing the last line.
  const double n = std::floor((height + spacing + 0.001) / (layout.line_advance + spacing));
  // Written as a negation so that a NaN also ends here and never reaches the cast below.
  if (!(n > 0)) return 0;
  return n < static_cast<double>(layout.lines.size()) ? static_cast<std::size_t>(n) : layout.lines.size();
}

// A wrapped text cut after the lines that fit the area, with the ellipsis.
std::string fit_wrapped(const css::Font& font, const std::string& text, const std::string& ellipsis, double width,
                        double height, double spacing) {
  // If the ellipsis is wider than the area, or the height is too small for a line, the text is
  // returned uncut.
  if (text::layout_text(font, ellipsis, true, 0, 0)->width > width) return text;
  if (text::layout_text(font, "...", true, 0, spacing)->height > height + spacing) return text;
  const double wrap = std::ceil(width);
  const text::TextLayoutPtr laid = text::layout_text(font, text, true, wrap, spacing);
  const std::size_t n = lines_fitting(*laid, height, spacing);
  if (n >= laid->lines.size()) return text;
  // The first line that doesn't fit starts at the byte where the text is cut. If no line fits,
  // that is 0 and the text stays whole.
  const std::uint64_t cut = laid->lines[n].start;
  if (cut == 0 || cut >= text.size()) return text;
  std::string candidate = text.substr(0, cut);
  // The ellipsis may itself wrap onto a line too many, so the result is laid out again and loses
  // one character a round until it fits. The candidate shrinks each time, and an empty one ends
  // the loop.
  for (;;) {
    std::string shown = candidate + ellipsis;
    const text::TextLayoutPtr again = text::layout_text(font, shown, true, wrap, spacing);
    const std::size_t fits = lines_fitting(*again, height, spacing);
    if (fits >= again->lines.size() || again->lines[fits].start == 0 || again->lines[fits].start >= shown.size() ||
        candidate.empty()) {
      return shown;
    }
    // Steps back to the start of the last character, so that one of several bytes is not split.
    candidate.resize(text::chars::previous_start(candidate, candidate.size()));
  }
}

// The text shown in an area of width w and height h.
std::string fit_text(const style::Style& s, const std::string& text, double w, double h) {
  const css::Font font = s.font();
  if (s.wrap_text) {
    return fit_wrapped(font, text, s.text_overrun == text::OverrunStyle::Clip ? "" : "...", w, h, s.line_spacing);
  }
  if (text.find('\n') == std::string::npos) return text::overrun_text(font, text, s.text_overrun, w);
  std::string out;
  for (const std::string& line : text::clip_lines(font, text, s.text_overrun, w)) out += line + '\n';
  // The loop ends every line with a break; the last one would lay out as an extra empty line.
  out.pop_back();
  return out;
}

}  // namespace

// Sizes the graphic and the text, joins them into one block and places that in the content box
// given by x, y, width and height. The graphic's node is moved here, while the text's layout and
// position are recorded in a LabelledLayout that becomes the label's data.
void Ui::layout_labelled(NodeId label, css::Pos alignment, double x, double y, double width, double height) {
  const node::Node* n = node(label);
  const auto* data = n ? n->kind.get<node::LabelData>() : nullptr;
  if (!data) return;
  // Holding a reference of its own keeps `s` valid even if the node gets another computed style
  // during the calls below.
  const std::shared_ptr<const style::Style> style = n->computed;
  const style::Style& s = *style;
  const css::ContentDisplay display = s.content_display;
  const std::optional<NodeId> graphic =
      data->graphic && live(*data->graphic) && display != css::ContentDisplay::TextOnly ? data->graphic : std::nullopt;
  const std::string source = label_display_text(label);
  const bool text_shown = !source.empty() && display != css::ContentDisplay::GraphicOnly;

  controls::LabelledLayout record;
  double gw = 0, gh = 0;
  if (!text_shown) {
    if (graphic) {
      // A graphic that can't be resized keeps its own size; another one fills the box as far as
      // its minimum and maximum allow.
      if (!node::resizable(node(*graphic)->kind.tag())) {
        const Bounds b = bounds_in_local(*graphic);
        gw = b.width, gh = b.height;
      } else {
        // The side that depends on the other comes second: with a vertical bias the height is
        // settled first and the width limits are asked for that height. -1 means that no other
        // side is given.
        const std::uint8_t bias = content_bias(*graphic);
        const auto size = [&](int which, int axis, double other) { return compute_size(*graphic, which, axis, other); };
        if (bias == node::kBiasVertical) {
          gh = clamp_size(height, size(0, 1, -1), size(2, 1, -1));
          gw = clamp_size(width, size(0, 0, gh), size(2, 0, gh));
        } else {
          gw = clamp_size(width, size(0, 0, -1), size(2, 0, -1));
          const double other = bias == node::kBiasHorizontal ? gw : -1;
          gh = clamp_size(height, size(0, 1, other), size(2, 1, other));
        }
        resize(*graphic, gw, gh);
      }
    }
    // An empty layout, so that the record carries one in this case too.
    record.text_layout = text::layout_text(s.font(), "", true, 0, s.line_spacing);
    record.available_width = std::max(0.0, width);
    record.available_height = std::max(0.0, height);
  } else {
    const css::Insets& pad = s.label_padding;
    const double top = controls::snap_up(*this, label, pad.top), right = controls::snap_up(*this, label, pad.right);
    const double bottom = controls::snap_up(*this, label, pad.bottom), left = controls::snap_up(*this, label, pad.left);
    // The padding moves and shrinks the box for the graphic as well, since the block is placed
    // from these values. Without text it is not applied.
    x += left, y += top, width -= left + right, height -= top + bottom;
    double area_w = std::max(0.0, width), area_h = std::max(0.0, height);
    if (graphic) {
      autosize(*graphic);
      const Bounds b = bounds_in_local(*graphic);
      gw = b.width, gh = b.height;
      // The graphic takes its room from the text: in a width of 100, a graphic of 16 beside it
      // with a gap of 4 leaves 80. With Center the two overlap and nothing is taken off. The area
      // can turn negative, hence the limits at 0 in the calls below.
      if (display == css::ContentDisplay::Top || display == css::ContentDisplay::Bottom) {
        area_h -= gh + s.graphic_text_gap;
      } else if (display != css::ContentDisplay::Center) {
        area_w -= gw + s.graphic_text_gap;
      }
    }
    std::string shown = fit_text(s, source, std::max(0.0, area_w), std::max(0.0, area_h));
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    record.text_layout = text::layout_text(s.font(), shown, true, s.wrap_text ? std::max(0.0, area_w) : 0,
                                           s.line_spacing);
    const double laid_w = record.text_layout->width, laid_h = record.text_layout->height;
    // A graphic of NaN width makes area_w NaN, and std::min would then return that NaN, so the
    // laid-out width is used instead.
    record.text_width = controls::snap_up(*this, label, std::isnan(area_w) ? laid_w : std::min(area_w, laid_w));
    record.text_height = controls::snap_up(*this, label, std::isnan(area_h) ? laid_h : std::min(area_h, laid_h));
    record.clipped = area_w < laid_w || area_h < laid_h;
    record.available_width = area_w;
    record.available_height = area_h;
    record.display_text = std::move(shown);
  }

  // The block of graphic and text, placed by the alignment.
  const double tw = record.text_width, th = record.text_height;
  const bool both = graphic && text_shown;
  const double gap = both ? s.graphic_text_gap : 0;
  double bw = std::fmax(gw, tw), bh = std::fmax(gh, th);  // a NaN side gives the other
  const bool beside = display == css::ContentDisplay::Left || display == css::ContentDisplay::Right;
  const bool stacked = display == css::ContentDisplay::Top || display == css::ContentDisplay::Bottom;
  // Side by side the widths add up, 4 + 16 + 60 = 80, while the height stays that of the taller
  // part.
  if (both && beside) bw = gap + gw + tw;
  if (both && stacked) bh = gap + gh + th;
  const int column = css::column_of(alignment), row = css::row_of(alignment);
  // In a box at x = 10 of width 100, a block of 80 starts at 10, 20 or 30 for left, centre and
  // right. A centred block wider than the box sticks out equally on both sides.
  const double x0 = column == 0 ? x : column == 2 ? x + width - bw : x + (width - bw) * 0.5;
  const double y0 = row == 0 ? y : row == 2 ? y + height - bh : y + (height - bh) * 0.5;

  // With one part alone the block has that part's size, so its corner is the right place and the
  // switch is skipped.
  double graphic_x = x0, graphic_y = y0, text_x = x0, text_y = y0;
  if (both) {
    switch (display) {
      case css::ContentDisplay::Left:
        graphic_y = y0 + (bh - gh) * 0.5;
        // With x0 = 20, a graphic of 16 and a gap of 4, the text starts at 40; the lower of the
        // two parts is centred against the taller.
        text_x = x0 + gw + gap, text_y = y0 + (bh - th) * 0.5;
        break;
      case css::ContentDisplay::Right:
        graphic_x = x0 + tw + gap, graphic_y = y0 + (bh - gh) * 0.5;
        text_y = y0 + (bh - th) * 0.5;
        break;
      case css::ContentDisplay::Top:
        graphic_x = x0 + (bw - gw) * 0.5;
        text_x = x0 + (bw - tw) * 0.5, text_y = y0 + gh + gap;
        break;
      case css::ContentDisplay::Bottom:
        graphic_x = x0 + (bw - gw) * 0.5, graphic_y = y0 + th + gap;
        text_x = x0 + (bw - tw) * 0.5;
        break;
      default:
        graphic_x = x0 + (bw - gw) * 0.5, graphic_y = y0 + (bh - gh) * 0.5;
        text_x = x0 + (bw - tw) * 0.5, text_y = y0 + (bh - th) * 0.5;
        break;
    }
  }
  // Snapping waits until here because the centring above produces halves of pixels.
  record.text_x = controls::snap_position(*this, label, text_x);
  record.text_y = controls::snap_position(*this, label, text_y);
  // A graphic left out by TextOnly is not moved and keeps its former place.
  if (graphic) {
    relocate(*graphic, controls::snap_position(*this, label, graphic_x), controls::snap_position(*this, label, graphic_y));
  }
  set_data(label, std::make_shared<controls::LabelledLayout>(std::move(record)));
  request_paint(label);
}

}  // namespace dori_ui::ui
