/*
 * Draws a card whose lower part may be narrower than its top, and sizes it by its content. Layout
 * gives the content the full card first, reads the height of the top part from it, and turns that
 * into one SVG path stored in both the outline and the edge shape. The size queries are all
 * answered by the content node.
 */
#include "dori/launcher/screens/home/flow_card.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "dori/core/files/text.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home {
namespace {

using dori_ui::ui::Ui;

constexpr double kCorner = 30;
constexpr double kStepCorner = 18;
constexpr double kLowerCorner = 22;
// Inset of the lower part on each side. It is twice kStepCorner, so the two arcs of a step meet
// with no straight piece between them.
constexpr double kStepIn = 36;

// The path under construction: commands and numbers joined by single spaces.
class PathText {
 public:
  PathText& word(std::string_view w) {
    if (!text_.empty()) text_ += ' ';
    text_ += w;
    return *this;
  }
  PathText& num(double v) { return word(dori_core::files::format_decimal(v, 1)); }
  // An arc with equal radii, no rotation and the small-arc flag.
  PathText& arc(double r, bool sweep, std::string_view x, std::string_view y) {
    return word("A").num(r).num(r).word("0").word("0").word(sweep ? "1" : "0").word(x).word(y);
  }
  PathText& arc(double r, bool sweep, double x, double y) { return arc(r, sweep, fmt(x), fmt(y)); }
  std::string take() { return std::move(text_); }

  static std::string fmt(double v) { return dori_core::files::format_decimal(v, 1); }

 private:
  std::string text_;
};

// Stores the path text in a live SVG path shape; lays it out again only
// when the text changed.
void store_path(Ui& ui, NodeId id, const std::string& text) {
  // A missing node, or one that is not an SVG path shape, is left alone.
  dori_ui::node::Node* n = ui.node(id);
  dori_ui::node::Shape* shape = n ? n->kind.get<dori_ui::node::Shape>() : nullptr;
  auto* svg = shape ? std::get_if<dori_ui::node::SvgPath>(&shape->geometry) : nullptr;
  if (!svg) return;
  if (svg->path && *svg->path == text) return;
  svg->path = std::make_shared<const std::string>(text);
  ui.request_paint(id);
  ui.request_layout(id);
}

}  // namespace

// Runs clockwise from the end of the top left corner. The value t is the y at which the card steps
// in.
std::string flow_card_outline(double w, double h, double t) {
  const double r = kCorner;
  PathText p;
  p.word("M").num(r).word("0").word("H").num(w - r).arc(r, true, w, r);
  // A step less than about one unit from the bottom, or below it, leaves no lower part, so the
  // result is a plain rounded rectangle.
  if (t >= h - 1) {
    p.word("V").num(h - r).arc(r, true, w - r, h);
    p.word("H").num(r).arc(r, true, "0", PathText::fmt(h - r));
  } else {
    const double s = kStepCorner;
    const double l = kLowerCorner;
    // For w = 400, h = 300 and t = 200 the right side goes down to y = 182, curves to (382, 200),
    // then the opposite way to (364, 218), and goes on down to y = 278.
    p.word("V").num(t - s).arc(s, true, w - s, t);
    p.arc(s, false, w - kStepIn, t + s);
    p.word("V").num(h - l).arc(l, true, w - kStepIn - l, h);
    p.word("H").num(kStepIn + l).arc(l, true, kStepIn, h - l);
    p.word("V").num(t + s).arc(s, false, s, t);
    p.arc(s, true, "0", PathText::fmt(t - s));
  }
  p.word("V").num(r).arc(r, true, PathText::fmt(r), "0").word("Z");
  return p.take();
}

void FlowCard::layout_children(Ui& ui, NodeId node) {
  const dori_ui::node::Node* card = ui.node(node);
  const double w = card ? card->width : 0;
  const double h = card ? card->height : 0;
  // The content must be laid out before the height of the top part is read below, or the step
  // would follow the previous layout.
  ui.resize(content_, w, h);
  ui.relocate(content_, 0, 0);
  ui.layout_node(content_);

  // Without children in the lower part the step stays at the full height, which selects the plain
  // outline.
  double step = h;
  const dori_ui::node::Node* lower = ui.node(lower_);
  if (lower && !lower->children.empty()) {
    const dori_ui::node::Node* top = ui.node(top_);
    step = top ? top->height : 0;
  }
  const std::string path = flow_card_outline(w, h, step);
  store_path(ui, outline_, path);
  store_path(ui, edge_, path);

  ui.relocate(picture_, 0, 0);
  ui.set_fit_width(picture_, w);
  ui.set_fit_height(picture_, h);
  dori_ui::glass::backdrop::show_glass_in_view(ui, node, picture_);
}

std::optional<double> FlowCard::min_height(Ui& ui, NodeId, double width) {
  // The first number picks minimum (0) or preferred (1), the second width (0) or height (1); the
  // last argument is the size given in the other direction.
  return ui.compute_size(content_, 0, 1, width);
}

std::optional<double> FlowCard::pref_width(Ui& ui, NodeId, double height) {
  return ui.compute_size(content_, 1, 0, height);
}

std::optional<double> FlowCard::pref_height(Ui& ui, NodeId, double width) {
  return ui.compute_size(content_, 1, 1, width);
}

}  // namespace dori_launcher::screens::home
