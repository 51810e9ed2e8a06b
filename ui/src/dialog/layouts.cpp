// Sizes and layout of the dialog pane and its button bar.

#include <algorithm>
#include <cmath>

#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::dialog {

namespace {

// The first three values say which size compute_size is asked for and the next two which axis; its
// last argument is the extent along the other axis, with -1 where none is given.
constexpr int kMinimum = 0;
constexpr int kPreferred = 1;
constexpr int kMaximum = 2;
constexpr int kWidth = 0;
constexpr int kHeight = 1;
constexpr double kMinButtonWidth = 70.0;

}  // namespace

// Gives the buttons directly in the row one preferred width, that of the widest but at least 70.
// Buttons preferring 50, 90 and 70 come out at 90, and the second is left untouched because it
// already matches. Children of another type keep their own width, and a row without buttons is
// left as it is.
void equalize_buttons(ui::Ui& ui, NodeId row) {
  std::vector<NodeId> buttons;
  for (NodeId child : ui.children(row)) {
    if (ui.node(child)->type_name == "Button") buttons.push_back(child);
  }
  double widest = kMinButtonWidth;
  for (NodeId b : buttons) widest = std::fmax(widest, ui.compute_size(b, kPreferred, kWidth, -1));
  for (NodeId b : buttons) {
    if (ui.compute_size(b, kPreferred, kWidth, -1) != widest) ui.set_pref_width(b, widest);
  }
}

// ---- Button bar -----------------------------------------------------------

std::optional<double> ButtonBarLayout::min_width(ui::Ui& ui, NodeId node, double /*height*/) {
  const css::Insets in = ui.insets(node);
  return ui.compute_size(row_, kMinimum, kWidth, -1) + in.left + in.right;
}

std::optional<double> ButtonBarLayout::min_height(ui::Ui& ui, NodeId node, double /*width*/) {
  const css::Insets in = ui.insets(node);
  return ui.compute_size(row_, kMinimum, kHeight, -1) + in.top + in.bottom;
}

// Asking for this width changes the tree: the buttons are evened out first, so that the row is
// measured with the widths it will be laid out at.
std::optional<double> ButtonBarLayout::pref_width(ui::Ui& ui, NodeId /*node*/, double /*height*/) {
  equalize_buttons(ui, row_);
  return ui.compute_size(row_, kPreferred, kWidth, -1);
}

std::optional<double> ButtonBarLayout::pref_height(ui::Ui& ui, NodeId /*node*/, double /*width*/) {
  return ui.compute_size(row_, kPreferred, kHeight, -1);
}

void ButtonBarLayout::layout_children(ui::Ui& ui, NodeId node) {
  // Repeated here so that the layout doesn't depend on pref_width having been asked for first.
  equalize_buttons(ui, row_);
  const node::Node* n = ui.node(node);
  const css::Insets in = ui.insets(node);
  const layout::Area box{in.left, in.top, n->width - in.left - in.right, n->height - in.top - in.bottom};
  ui.layout_in_area(node, row_, box, -1, {}, true, true, layout::kCenter, layout::kMiddle);
}

// ---- Dialog pane ------------------------------------------------------------

double PaneLayout::width_of(ui::Ui& ui, NodeId node, int which) {
  const double graphic = graphic_ ? ui.compute_size(*graphic_, which, kWidth, -1) : 0;
  const double body = std::fmax(ui.compute_size(content_, which, kWidth, -1),
                                     ui.compute_size(button_bar_, which, kWidth, -1));
  // A long header wraps at the content's width instead of widening the pane.
  const double header =
      header_ ? std::fmin(ui.compute_size(header_panel_, which, kWidth, -1), std::fmax(body, kContentWidth)) + 10 : 0;
  const css::Insets in = ui.insets(node);
  return ui.snap_to_pixels(node, std::fmax(header, body) + graphic + in.left + in.right);
}

// A width of -1 means that no width is given and is handed on as such. The clamps to 0 keep a
// narrow pane from being mistaken for that: a width of 19 with insets of 10 on both sides would
// otherwise come out as exactly -1.
double PaneLayout::height_of(ui::Ui& ui, NodeId node, int which, double width) {
  const css::Insets in = ui.insets(node);
  // Wrapped texts are measured at the width they are laid out at.
  const double inner = width == -1 ? -1 : std::fmax(0.0, width - in.left - in.right);
  const double header = header_ ? ui.compute_size(header_panel_, which, kHeight, inner) : 0;
  const double bar = ui.compute_size(button_bar_, which, kHeight, inner);
  // The graphic's width is the preferred one whatever size is asked for, since layout_children
  // gives it that width and the content has to wrap in what remains.
  const double graphic_width = graphic_ ? ui.compute_size(*graphic_, kPreferred, kWidth, -1) : 0;
  const double graphic_height = graphic_ ? ui.compute_size(*graphic_, which, kHeight, -1) : 0;
  const double content =
      ui.compute_size(content_, which, kHeight, inner == -1 ? -1 : std::fmax(0.0, inner - graphic_width));
  // Graphic and content stand side by side, so only the taller counts: 48 and 30 with a bar of 40,
  // no header and insets of 10 give 48 + 40 + 20 = 108.
  return ui.snap_to_pixels(node, std::fmax(graphic_height, content) + header + bar + in.top + in.bottom);
}

// Puts the content label into a scroll pane that takes over its place among the pane's children. A
// second call does nothing, because content_ then names the scroll pane, which is no Label.
void PaneLayout::scroll_content(ui::Ui& ui, NodeId pane) {
  const node::Node* p = ui.node(pane);
  const node::Node* c = ui.node(content_);
  // Only the content text: a custom content makes its own room.
  if (!p || !c || c->parent != pane || c->kind.tag() != node::KindTag::Label) return;
  // The position has to be found while the label is still a child of the pane; after the detach it
  // could no longer be looked up.
  const std::vector<NodeId> children = ui.children(pane);
  const auto at = std::find(children.begin(), children.end(), content_);
  const std::size_t index = static_cast<std::size_t>(at - children.begin());
  ui.detach(content_);
  const NodeId scroll = ui.scroll_pane(content_);
  ui.add_class(scroll, "edge-to-edge");
  if (auto* data = ui.node(scroll)->kind.get<node::ScrollPaneData>()) {
    data->fit_to_width = true;
    data->h_policy = 2;
  }
  ui.insert_child(pane, index, scroll);
  // From here on measuring and layout deal with the scroll pane instead of the label.
  content_ = scroll;
}

std::optional<double> PaneLayout::min_width(ui::Ui& ui, NodeId node, double /*height*/) {
  return width_of(ui, node, kMinimum);
}

std::optional<double> PaneLayout::pref_width(ui::Ui& ui, NodeId node, double /*height*/) {
  return width_of(ui, node, kPreferred);
}

std::optional<double> PaneLayout::min_height(ui::Ui& ui, NodeId node, double width) {
  return height_of(ui, node, kMinimum, width);
}

std::optional<double> PaneLayout::pref_height(ui::Ui& ui, NodeId node, double width) {
  return height_of(ui, node, kPreferred, width);
}

void PaneLayout::layout_children(ui::Ui& ui, NodeId node) {
  // A text that grew after showing makes the pane taller.
  {
    const node::Node* n = ui.node(node);
    const double w = std::max(n->width, ui.compute_size(node, kMinimum, kWidth, -1));
    const double current = ui.node(node)->height;
    const double min = ui.compute_size(node, kMinimum, kHeight, w);
    const double pref = ui.compute_size(node, kPreferred, kHeight, w);
    const double max = ui.compute_size(node, kMaximum, kHeight, w);
    // Grows the pane to its preferred height, up to its maximum: at 200 high with a minimum of
    // 120, a preferred 260 and a maximum of 1000 it becomes 260. Content that got shorter doesn't
    // shrink it.
    if (pref > min && pref > current) ui.resize(node, w, std::min(pref, std::max(min, max)));
  }
  // Width and height are read after the possible resize, so that the children are placed in the
  // new size.
  const node::Node* n = ui.node(node);
  const double width = n->width;
  const double height = n->height;
  const css::Insets in = ui.insets(node);
  const double inner_width = width - in.left - in.right;
  const double bar_height = ui.compute_size(button_bar_, kPreferred, kHeight, inner_width);
  if (header_) {
    const double header_height = ui.compute_size(header_panel_, kPreferred, kHeight, inner_width);
    // The content gets what header and bar leave over. At 300 high with insets of 10, a bar of 40
    // and a header of 60 that is 180, and the bar starts at 10 + 60 + 180 = 250.
    const double content_height = height - in.top - in.bottom - bar_height - header_height;
    ui.resize(header_panel_, inner_width, header_height);
    ui.relocate(header_panel_, in.left, in.top);
    ui.resize(content_, inner_width, content_height);
    ui.relocate(content_, in.left, in.top + header_height);
    ui.resize(button_bar_, inner_width, bar_height);
    ui.relocate(button_bar_, in.left, in.top + header_height + content_height);
    return;
  }
  // The header panel exists even without a header, so it is collapsed to nothing rather than left
  // at an earlier size.
  ui.resize(header_panel_, 0, 0);
  ui.relocate(header_panel_, in.left, in.top);
  double graphic_width = 0;
  double graphic_height = 0;
  if (graphic_) {
    graphic_width = ui.compute_size(*graphic_, kPreferred, kWidth, -1);
    graphic_height = ui.compute_size(*graphic_, kPreferred, kHeight, -1);
    ui.resize(*graphic_, graphic_width, graphic_height);
    ui.relocate(*graphic_, in.left, in.top);
  }
  ui.resize(content_, width - graphic_width - in.left - in.right, height - in.top - in.bottom - bar_height);
  ui.relocate(content_, in.left + graphic_width, in.top);
  // The height is read back from the node. If the content is no longer live it is NaN, which fmax
  // ignores, so the bar then goes right below the graphic, or to the top inset if there is none.
  const double content_height = ui.live(content_) ? ui.node(content_)->height : std::nan("");
  ui.resize(button_bar_, inner_width, bar_height);
  ui.relocate(button_bar_, in.left, in.top + std::fmax(graphic_height, content_height));
}

}  // namespace dori_ui::dialog
