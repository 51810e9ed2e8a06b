/*
 * Keeps a text input's scroll offsets in step with its caret, its text height and its box. Layout
 * places the content node of a multiline input, syncs the scroll bar and then follows the caret; a
 * caret scroll that changes an offset syncs a multiline input's bar again and requests a paint.
 * The offsets live in the input's data, and max_scroll_y supplies the vertical limit to both the
 * caret scroll and the bar.
 */
#include "dori/ui/textinput/scroll.hpp"

#include <algorithm>

#include "controls/layout_steps.hpp"
#include "controls/pixels.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/textinput/model.hpp"
#include "textinput/input.hpp"

namespace dori_ui::textinput {

namespace {

// Moves a scroll offset so that [from, to) shows in [start, end).
double follow(double scroll, double from, double to, double start, double end) {
  // With a scroll of 5, a caret at 120 against an end of 100 gives 25; a caret at 4 against a
  // start of 10 gives -1, which the last line raises to 0.
  if (to > end) scroll += to - end;
  if (from < start) scroll -= start - from;
  return std::max(scroll, 0.0);
}

}  // namespace

void layout_input(ui::Ui& ui, node::NodeId id) {
  const node::TextInputData* input = input_of(ui, id);
  if (!input) return;
  if (input->multiline) {
    const node::Node& n = *ui.node(id);
    const css::Insets in = ui.insets(id);
    if (input->content) {
      const node::NodeId content = *input->content;
      ui.resize(content, std::max(n.width - in.left - in.right, 0.0), std::max(n.height - in.top - in.bottom, 0.0));
      ui.relocate(content, in.left, in.top);
    }
    // scroll_to_caret syncs the bar only when an offset changes, so a resize that leaves both
    // offsets alone relies on this call.
    sync_scroll_bar(ui, id);
  }
  scroll_to_caret(ui, id);
}

void scroll_to_caret(ui::Ui& ui, node::NodeId id) {
  node::TextInputData* input = input_of(ui, id);
  if (!input || !(ui.node(id)->width > 0)) return;
  auto laid = layout(ui, id);
  auto caret = caret_position(ui, id);
  if (!laid || !caret) return;
  const double ax = laid->content_left, ay = laid->content_top;
  const double aw = laid->content_width, ah = laid->content_height;
  const double tw = laid->layout->width;
  // x starts at 0, so text that wraps or now fits goes back to its left edge even if it was
  // scrolled before.
  double x = 0, y = input->scroll_y;
  if (input->multiline) {
    y = std::min(follow(y, caret->top, caret->top + caret->height, ay, ay + ah), max_scroll_y(ui, id));
    if (!input->wrap && tw > aw) x = follow(input->scroll_x, caret->x, caret->x, ax, ax + aw);
  } else if (tw > aw) {
    x = std::clamp(follow(input->scroll_x, caret->x, caret->x, ax, ax + aw), 0.0, std::max(tw - aw + 1, 0.0));
  }
  if (x == input->scroll_x && y == input->scroll_y) return;
  input->scroll_x = x;
  input->scroll_y = y;
  if (input->multiline) sync_scroll_bar(ui, id);
  ui.request_paint(id);
}

void sync_scroll_bar(ui::Ui& ui, node::NodeId id) {
  node::TextInputData* input = input_of(ui, id);
  if (!input) return;
  const node::Node& n = *ui.node(id);
  if (n.children.empty()) return;
  const node::NodeId last = n.children.back();
  const css::Insets in = ui.insets(id);
  const double h = n.height - in.top - in.bottom;
  const double range = max_scroll_y(ui, id);
  const double width = n.width;
  node::Node* last_node = ui.node(last);
  const bool is_bar = last_node && last_node->kind.get<node::ScrollBarData>();
  if (!(range > 0)) {
    if (last_node) ui.set_visible(last, false);
    if ((input = input_of(ui, id))) input->scroll_y = 0;
    return;
  }
  ui.set_visible(last, is_bar);
  if (!is_bar) return;
  const double bar_width = controls::snap_up(ui, last, ui.compute_size(last, 1, 0, -1));
  ui.resize(last, bar_width, h);
  ui.relocate(last, width - in.right - bar_width, in.top);
  // The last argument is the visible share of the range: a range of 300 in a height of 100 gives
  // 300 * 100 / 400 = 75.
  controls::set_bar_range(ui, last, 0, range, std::max(range, 1.0) * h / (range + h));
  input = input_of(ui, id);
  controls::set_bar_value(ui, last, std::min(std::max(input->scroll_y, 0.0), range));
}

double max_scroll_y(ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  if (!input_of(ui, id)) return 0;
  const auto laid = layout(ui, id);
  if (!laid) return 0;
  const css::Insets in = ui.insets(id);
  const css::Insets pad = content_padding(ui, id);
  const double total = laid->layout->height + pad.top + pad.bottom;
  // Text shorter than the inner height gives 0, which makes sync_scroll_bar reset scroll_y.
  return std::max(total - (n->height - in.top - in.bottom), 0.0);
}

}  // namespace dori_ui::textinput
