// Computed sizes of labels, buttons and the built-in controls: their
// insets, the sizes of the inner parts they keep as child nodes, and a few
// fixed lengths.

#include <algorithm>
#include <cmath>

#include "dori/ui/combo/measure.hpp"
#include "dori/ui/scroll/measure.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/rounding.hpp"
#include "layout/text_measure.hpp"

namespace dori_ui::ui {

namespace {

using layout::larger;

// The first character of a UTF-8 text.
std::string_view first_character(std::string_view text) {
  // The empty case returns early because the lead byte text[0] is read next.
  if (text.empty()) return text;
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte alone gives the length: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4.
  // A stray continuation byte (0x80 to 0xBF) counts as one, so the result is never empty for
  // non-empty text.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // The min keeps a sequence that is cut off at the end of the text within bounds.
  return text.substr(0, std::min(length, text.size()));
}

// The part of a control kept as its i-th child, when it has one.
std::optional<NodeId> child_at(const Ui& ui, NodeId id, std::size_t i) {
  const node::Node* n = ui.node(id);
  // A missing node, an index past the end and a child that is no longer live all give nullopt, so
  // callers test just the optional before measuring.
  if (!n || i >= n->children.size() || !ui.live(n->children[i])) return std::nullopt;
  return n->children[i];
}

// Along the axis: the two insets.
double insets_along(const css::Insets& in, int axis) { return axis == 0 ? in.left + in.right : in.top + in.bottom; }

// Whether the control's maximum is its preferred size (otherwise it is
// unbounded).
bool max_is_preferred(const node::Node& n, int axis) {
  // Answers for control_size when it is asked for a maximum. Bars and sliders are held to their
  // preferred size across their direction and may stretch along it: a vertical one is fixed for
  // axis 0 and unbounded for axis 1.
  switch (n.kind.tag()) {
    case node::KindTag::Label:
    case node::KindTag::ComboBox:
    case node::KindTag::Wrapper: return true;
    case node::KindTag::ScrollBar: return n.kind.get<node::ScrollBarData>()->vertical == (axis == 0);
    case node::KindTag::Slider: return n.kind.get<node::SliderData>()->vertical == (axis == 0);
    case node::KindTag::Progress: return !n.kind.get<node::ProgressData>()->spinner;
    // A single-line input has a fixed height but any width; a multi-line one may grow both ways.
    case node::KindTag::TextInput: return axis == 1 && !n.kind.get<node::TextInputData>()->multiline;
    default: return false;
  }
}

}  // namespace

// The width of one "W" in the node's computed style serves as the unit that text inputs multiply
// by their column count. A missing node gives 0.
double Ui::column_width(NodeId id) {
  const node::Node* n = node(id);
  return n ? layout::measure_text(*n->computed, "W", 0, 0).width : 0;
}

// Finds the width that the widest item needs in the popup list. The combo must be a live ComboBox
// once a sizer cell is found, since its data is then read without a check.
double Ui::combo_items_width(NodeId combo) {
  // Measured as the popup list's cells show the items: in the cell's font,
  // within its insets.
  const std::optional<NodeId> cell = combo::sizer_cell(*this, combo);
  // With no cell to measure in, the answer is 0 and the combo's own parts, or the 30 added by
  // control_size, decide its width.
  if (!cell) return 0;
  // The items are copied, so the loop below holds no reference into the combo's node while
  // apply_css works on the cell.
  const std::vector<node::SharedText> items = node(combo)->kind.get<node::ComboBoxData>()->items;
  // The cell's style has to be applied before its computed style is read, or the items would be
  // measured in a stale font.
  apply_css(*cell);
  const style::Style& style = *node(*cell)->computed;
  double widest = 0;
  for (const node::SharedText& item : items) {
    widest = larger(widest, layout::measure_text(style, item ? *item : std::string(), 0, 0).width);
  }
  const css::Insets in = insets(*cell);
  // Rounding up comes before the 2 extra pixels: items of 80.3 with insets of 4 and 4 give
  // ceil(88.3) + 2 = 91.
  return std::ceil(widest + in.left + in.right) + 2;
}

// Minimum (which 0) or preferred (which 1) size of a label's text and graphic with insets and
// padding. For a height, other is the width on offer, or -1 when unknown; for a width it is not
// used. control_size answers maximums itself and adds the indicator of check boxes and radio
// buttons around this result.
double Ui::labelled_size(NodeId id, int which, int axis, double other) {
  const node::Node* n = node(id);
  const auto* data = n ? n->kind.get<node::LabelData>() : nullptr;
  if (!data) return 0;
  const style::Style& s = *n->computed;
  const std::string text = label_display_text(id);
  const css::ContentDisplay cd = s.content_display;
  // Label padding belongs to the text: when no text is shown, pad stays zero and just the insets
  // surround the graphic.
  const bool shows_text = !text.empty() && cd != css::ContentDisplay::GraphicOnly;
  // A graphic counts when it is set, still live and not ruled out by TextOnly; everything below
  // tests this optional instead of the raw field.
  const std::optional<NodeId> graphic =
      data->graphic && live(*data->graphic) && cd != css::ContentDisplay::TextOnly ? data->graphic : std::nullopt;
  const css::Insets in = insets(id);
  css::Insets pad;
  if (shows_text) {
    pad = {snap_to_pixels(id, s.label_padding.top), snap_to_pixels(id, s.label_padding.right),
           snap_to_pixels(id, s.label_padding.bottom), snap_to_pixels(id, s.label_padding.left)};
  }
  const double gap = s.graphic_text_gap;
  const bool beside = cd == css::ContentDisplay::Left || cd == css::ContentDisplay::Right;
  const bool stacked = cd == css::ContentDisplay::Top || cd == css::ContentDisplay::Bottom;
  // Text and graphic side by side (or one above the other), or either alone.
  auto combine = [&](double t, double g, bool joined) {
    // With text 40, gap 4 and graphic 16, joined gives 60 and not joined gives 40. The gap enters
    // only when both parts are shown.
    if (shows_text && graphic) return joined ? t + gap + g : std::max(t, g);
    return shows_text ? t : graphic ? g : 0.0;
  };
  if (axis == 0) {
    double t = 0;
    double g = 0;
    if (which == 1) {
      t = layout::measure_text(s, text, 0, 0).width;
      if (graphic) {
        // The graphic's preferred width is held between its own minimum and maximum, passed in the
        // order minimum, preferred, maximum.
        g = layout::bounded(compute_size(*graphic, 0, 0, -1), compute_size(*graphic, 1, 0, -1),
                            compute_size(*graphic, 2, 0, -1));
      }
    } else {
      // The least width still shows something: the first character when the text is clipped,
      // otherwise an ellipsis. Taking the smaller of text and ellipsis keeps a very short text
      // from asking for more than itself.
      t = s.text_overrun == text::OverrunStyle::Clip
              ? layout::measure_text(s, first_character(text), 0, 0).width
              : std::min(layout::measure_text(s, text, 0, 0).width, layout::measure_text(s, "...", 0, 0).width);
      if (graphic) g = compute_size(*graphic, 0, 0, -1);
    }
    return combine(t, g, beside) + in.left + in.right + pad.left + pad.right;
  }
  // With an unknown width (-1) this turns negative; the text measure below clamps it to 0, the
  // value also passed for text that does not wrap.
  const double width = other - in.left - in.right - pad.left - pad.right;
  double t = 0;
  double g = 0;
  if (which == 1) {
    double text_width = width;
    // A graphic beside the text narrows the lines: with 200 available, a graphic of 16 and a gap
    // of 4, the text wraps at 180.
    if (beside && graphic) text_width -= compute_size(*graphic, 1, 0, -1) + gap;
    std::string_view shown = text;
    // One trailing line break is dropped so that it does not add an empty line to the preferred
    // height.
    if (!shown.empty() && shown.back() == '\n') shown.remove_suffix(1);
    t = layout::measure_text(s, shown, s.wrap_text ? std::max(0.0, text_width) : 0, s.line_spacing).height;
    if (graphic) {
      // An unknown width has to reach the graphic as exactly -1, so the insets are not taken from
      // it.
      const double w = other == -1 ? -1 : width;
      g = layout::bounded(compute_size(*graphic, 0, 1, w), compute_size(*graphic, 1, 1, w), compute_size(*graphic, 2, 1, w));
    }
  } else {
    // The minimum height is that of the first line. Without a line break find returns npos, and
    // substr then yields the whole text.
    const std::string_view first_line = std::string_view(text).substr(0, text.find('\n'));
    t = layout::measure_text(s, first_line, 0, s.line_spacing).height;
    if (graphic) g = compute_size(*graphic, 0, 1, other);
  }
  return combine(t, g, stacked) + in.top + in.bottom + pad.top + pad.bottom;
}

// Computes one size of a built-in control: which is 0 for minimum, 1 for preferred, 2 for maximum;
// axis is 0 for width, 1 for height; other is the size on the other axis, or -1. Parts are
// measured through compute_size on their own nodes. A missing node gives 0.
double Ui::control_size(NodeId id, int which, int axis, double other) {
  const node::Node* n = node(id);
  if (!n) return 0;
  // The maximum is settled before the switch, so the cases below see just minimum and preferred.
  if (which == 2) return max_is_preferred(*n, axis) ? compute_size(id, 1, axis, other) : layout::kUnbounded;
  const bool minimum = which == 0;
  const css::Insets in = insets(id);
  const double along = insets_along(in, axis);
  auto snap = [&](double v) { return snap_to_pixels(id, v); };
  switch (n->kind.tag()) {
    case node::KindTag::Label: {
      const std::uint8_t flavour = n->kind.get<node::LabelData>()->flavour;
      std::optional<NodeId> indicator;
      // The box or dot of these two flavours is their first internal child; the other children are
      // skipped. Without one, the control is sized as a plain label.
      if (flavour == node::kCheckBox || flavour == node::kRadioButton) {
        for (NodeId c : n->children) {
          const node::Node* child = node(c);
          if (child && child->internal) {
            indicator = c;
            break;
          }
        }
      }
      if (!indicator) return labelled_size(id, which, axis, other);
      if (axis == 0) return labelled_size(id, which, 0, other) + snap(compute_size(*indicator, which, 0, -1));
      // The text gets what the indicator leaves: a width of 120 with an indicator of 18 measures
      // the label at 102. The taller of the two then decides. labelled_size already includes the
      // insets, so they are added to the indicator alone.
      const double beside = compute_size(*indicator, which, 0, -1);
      return std::max(labelled_size(id, which, 1, other - beside),
                      compute_size(*indicator, which, 1, -1) + in.top + in.bottom);
    }
    case node::KindTag::ScrollPane: {
      const auto& d = *n->kind.get<node::ScrollPaneData>();
      // A value set by the style wins over the node's own setting.
      const bool fit = n->computed->fit_to_width.value_or(d.fit_to_width);
      const double hbar = scroll::hbar_height(*this, id);
      const double vbar = scroll::vbar_width(*this, id);
      // The bars count crosswise: the vertical bar takes up width and the horizontal one height.
      const double bar = axis == 0 ? vbar : hbar;
      const double viewport = minimum ? (axis == 0 ? d.min_viewport_width : d.min_viewport_height)
                                      : (axis == 0 ? d.pref_viewport_width : d.pref_viewport_height);
      // A positive viewport size set on the pane wins over anything derived from the content.
      if (viewport > 0) return viewport + bar + along;
      if (minimum) {
        const double corner = compute_size(d.corner, 0, axis, -1);
        // A corner of 12 gives a minimum of 36, the same as the fallback for a corner without
        // size.
        return corner > 0 ? 3 * corner : 36;
      }
      const std::optional<NodeId> content = d.content && live(*d.content) ? d.content : std::nullopt;
      if (!content) return std::max(100.0, bar + along);
      double o = other;
      // Content fitted to the width is measured at the width it will really get: 300 less a bar of
      // 12 and insets of 1 and 1 gives 286. An unknown width passes through unchanged.
      if (axis == 1 && fit && other > 0) o = std::max(0.0, other - vbar - in.left - in.right);
      return bar + along + compute_size(*content, 1, axis, o);
    }
    case node::KindTag::ScrollBar: {
      const auto& d = *n->kind.get<node::ScrollBarData>();
      const double thickness = scroll::bar_thickness(*this, id);
      // Across its direction the bar has a single thickness for minimum and preferred alike, which
      // is also its maximum.
      if (axis == (d.vertical ? 0 : 1)) return thickness;
      if (!minimum) return 100 + along;
      // The shortest bar keeps both end buttons and two thicknesses of track between them.
      return 2 * thickness + compute_size(d.decrement_button, 0, axis, -1) +
             compute_size(d.increment_button, 0, axis, -1) + along;
    }
    case node::KindTag::Slider: {
      const bool vertical = n->kind.get<node::SliderData>()->vertical;
      // The parts are found by position: the track has to stay child 0 and the thumb child 1. If
      // either is gone the slider has no size.
      const std::optional<NodeId> track = child_at(*this, id, 0);
      const std::optional<NodeId> thumb = child_at(*this, id, 1);
      if (!track || !thumb) return 0;
      if (axis == (vertical ? 1 : 0)) {
        if (!minimum) return 140;
        return along + (vertical ? compute_size(*thumb, 1, 1, -1) : compute_size(*thumb, 0, 0, -1));
      }
      const double thumb_across = compute_size(*thumb, 1, axis, -1);
      if (minimum) return thumb_across + along;
      // The wider of thumb and track sets the preferred thickness, while the minimum above follows
      // the thumb alone.
      return std::max(thumb_across, compute_size(*track, 1, axis, -1)) + along;
    }
    case node::KindTag::Progress: {
      if (n->kind.get<node::ProgressData>()->spinner) return along + (minimum ? 0 : 30);
      // The bar is child 1; without it the insets are all that is left.
      const std::optional<NodeId> bar = child_at(*this, id, 1);
      if (!bar) return along;
      if (axis == 0) return std::max(100.0, compute_size(*bar, 1, 0, n->width) + along);
      return compute_size(*bar, 1, 1, other) + along;
    }
    case node::KindTag::TextInput: {
      const auto& d = *n->kind.get<node::TextInputData>();
      if (!d.multiline) {
        if (axis == 1) return along + layout::measure_text(*n->computed, d.text, 0, 0).height;
        // With a "W" of 9 and 12 columns the preferred width is 108 plus the insets; the minimum
        // leaves no room for text.
        return minimum ? along : column_width(id) * d.columns + along;
      }
      const double line = layout::measure_text(*n->computed, "", 0, 0).line_advance;
      const double w = column_width(id);
      const css::Insets pad = layout::content_padding(*this, id);
      // A scroll bar, when there is one, is the last child; the kind test on the next line tells
      // it from any other last child.
      const std::optional<NodeId> last = n->children.empty() ? std::nullopt : child_at(*this, id, n->children.size() - 1);
      const bool bar = last && node(*last)->kind.tag() == node::KindTag::ScrollBar;
      if (axis == 0) {
        const double side = (bar ? compute_size(*last, 1, 0, -1) : 0) + 2;
        return (minimum ? w + along : w * d.columns) + pad.left + pad.right + side;
      }
      double below = 2;
      if (bar) {
        const css::Insets bar_in = insets(*last);
        below += bar_in.top + bar_in.bottom;
      }
      // With a line of 17, 10 rows, padding of 4 and 4 and no bar, the preferred height is 170 + 8
      // + 2 = 180. The minimum keeps one line.
      return (minimum ? line + along : line * d.rows) + pad.top + pad.bottom + below;
    }
    case node::KindTag::ComboBox: {
      const auto& d = *n->kind.get<node::ComboBoxData>();
      // The value sits in the editor when the combo is editable and in the display cell otherwise;
      // that part alone sets the height.
      const NodeId display = d.editable ? d.editor : d.display_cell;
      if (axis == 1) return in.top + compute_size(display, 1, 1, -1) + in.bottom;
      if (minimum) return 50;
      const node::Node* button = node(d.arrow_button);
      // The arrow button is measured only while its first child is live; otherwise it adds no
      // width.
      const double arrow = button && !button->children.empty() && live(button->children.front())
                               ? combo::arrow_button_size(*this, id).button_width
                               : 0;
      const double own = in.left + compute_size(display, 1, 0, other) + arrow + in.right;
      // The popup's items widen the closed combo too, so that picking another one does not resize
      // it: own parts of 90 and items of 91 give 121.
      return larger(own, combo_items_width(id) + 30);
    }
    case node::KindTag::Wrapper: {
      const auto& d = *n->kind.get<node::WrapperData>();
      // Only the content shrinks to its minimum; the arrow keeps its preferred width.
      if (axis == 0) return in.left + compute_size(d.content, which, 0, -1) + snap(compute_size(d.arrow, 1, 0, -1)) + in.right;
      return in.top + std::max(compute_size(d.content, 1, 1, other), compute_size(d.arrow, 1, 1, -1)) + in.bottom;
    }
    // The size is fixed whatever the items are, so no rows are measured here.
    case node::KindTag::ListView: return minimum ? 0 : axis == 0 ? 248 : 400;
    case node::KindTag::ChoiceList: {
      const auto& d = *n->kind.get<node::ChoiceListData>();
      std::vector<NodeId> rows;
      for (const node::ChoiceItem& item : d.items) {
        // Items without content, or whose content node is gone, take no part in the size.
        if (item.content && live(*item.content)) rows.push_back(*item.content);
      }
      if (axis == 0) {
        if (minimum) return along;
        double widest = compute_size(d.holder, 1, 0, -1);
        for (NodeId r : rows) widest = larger(widest, compute_size(r, 1, 0, -1));
        return along + snap(widest);
      }
      double tallest = 0;
      // The tallest row counts, not the sum: the height has room for one row's content under the
      // header.
      for (NodeId r : rows) tallest = larger(tallest, compute_size(r, which, 1, other));
      return along + snap(compute_size(d.header, 1, 1, -1)) + tallest;
    }
    case node::KindTag::TitledPane: {
      const auto& d = *n->kind.get<node::TitledPaneData>();
      if (axis == 1) {
        const double title = snap(compute_size(d.title_bar, 1, 1, -1));
        // The content's height is scaled by the expansion: 200 at 0.5 adds 100, and at 0 just the
        // title bar remains. The minimum is that of the closed pane.
        return along + title + (minimum ? 0 : snap(d.expansion * compute_size(d.content_pane, 1, 1, other)));
      }
      if (minimum) return along + compute_size(d.title_bar, 0, 0, -1);
      // Title and content lie one above the other, so the wider one decides.
      return along + std::max(snap(compute_size(d.title_bar, 1, 0, -1)), snap(compute_size(d.content_pane, 1, 0, -1)));
    }
    default: return 0;
  }
}

}  // namespace dori_ui::ui
