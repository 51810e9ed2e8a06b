/*
 * Animates and draws progress nodes. A bar of unknown progress has its second child slid back and
 * forth; a spinner of known progress is drawn as a pie, and one of unknown progress as twelve
 * fading dots. Negative progress means unknown. The animations keep no state: each paint works out
 * its position from the clock and then asks for the next paint, so an animation ends by itself
 * once progress is known.
 */
#include "dori/ui/paint/progress.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/ui/paint/background.hpp"
#include "dori/ui/paint/conversions.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::paint {

namespace {

using dori_canvas::gfx::Paint;
using dori_canvas::gfx::Rect;

constexpr double kRepaintMs = 16;
// The box that the dot centres and the dot radius of 3.5 are measured in; the spinner scales both
// by one factor.
constexpr float kDesignWidth = 51.965f;
constexpr float kDesignHeight = 52.5f;
// Dot centres of the spinner in its design box, in drawing order.
constexpr std::array<std::array<float, 2>, 12> kDots{{{45.44f, 15.24f},
                                                      {37.21f, 7.01f},
                                                      {25.95f, 4.0f},
                                                      {14.70f, 7.01f},
                                                      {6.47f, 15.24f},
                                                      {3.46f, 26.5f},
                                                      {6.47f, 37.75f},
                                                      {14.71f, 45.98f},
                                                      {25.96f, 49.0f},
                                                      {37.21f, 45.98f},
                                                      {45.44f, 37.75f},
                                                      {48.46f, 26.5f}}};

const node::ProgressData* progress_of(const ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  return n ? n->kind.get<node::ProgressData>() : nullptr;
}

// `alpha` replaces the colour's own alpha, so a caller that wants to keep that must pass it in.
Paint fill(const color::Color& c, double alpha) {
  Paint p;
  p.color = rgba({c.red, c.green, c.blue, alpha});
  p.anti_alias = true;
  return p;
}

// The inner box of a node: (left, top, inner width, inner height).
struct Inner {
  double left, top, width, height;
};

// The node is dereferenced unchecked: callers must have found it first.
Inner inner_of(const ui::Ui& ui, node::NodeId id) {
  const node::Node& n = *ui.node(id);
  const css::Insets in = ui.insets(id);
  return {in.left, in.top, n.width - in.left - in.right, n.height - in.top - in.bottom};
}

// One round trip takes 4000 ms: `p` climbs from 0 to 1, then folds back, so 1000 ms and 3000 ms
// both give 0.5. With a left inset of 0 and an inner width of 200, x runs from -60 to 200 and is
// 70 halfway.
void sweep(ui::Ui& ui, node::NodeId id) {
  const node::Node& n = *ui.node(id);
  // Returning here also skips the repaint request, so no animation starts without a bar to move.
  if (n.children.size() < 2) return;
  double p = static_cast<double>(ui.clock_ms() % 4000) / 2000;
  if (p > 1) p = 2 - p;
  const Inner in = inner_of(ui, id);
  const node::NodeId bar = n.children[1];
  const double x = in.left - 60 + p * (in.width + 60);
  if (node::Node* b = ui.node(bar); b && b->layout_x != x) {
    b->layout_x = x;
    ui.request_paint(bar);
    if (b->parent) {
      const node::Node* parent = ui.node(*b->parent);
      if (parent && parent->kind.tag() == node::KindTag::Group) ui.request_layout(*b->parent);
    }
  }
  // Asked for even when the bar kept its place, as the next step depends on this paint happening.
  ui.request_paint_after(id, kRepaintMs);
}

void pie(dori_canvas::gfx::Canvas& canvas, const Inner& in, double value, const color::Color& color) {
  const double cx = in.left + in.width / 2;
  const double cy = in.top + in.height / 2;
  const double r = (std::isnan(in.height) ? in.width : std::min(in.width, in.height)) / 2;
  // One unit is taken off each side: a 40 by 30 box gives a radius of 15 and an oval 28 across.
  const Rect oval{cx - r + 1, cy - r + 1, cx + r - 1, cy + r - 1};
  canvas.draw_oval(oval, fill(color, 0.25));
  dori_canvas::gfx::Path arc;
  arc.move_to(cx, cy);
  // Starts at the top and runs clockwise: 0.25 sweeps 90 degrees, and values above 1 stop at the
  // full circle.
  arc.add_arc(oval, -90, std::min(value, 1.0) * 360, true);
  arc.close();
  canvas.draw_path(arc, fill(color, color.alpha));
}

}  // namespace

// Falls back to the fixed blue when the node is missing, declares no such colour or declares one
// that does not parse. The lookup goes to the parser too, for names used inside the value.
color::Color progress_color(const ui::Ui& ui, node::NodeId id) {
  constexpr color::Color fallback{0, 150.0 / 255, 201.0 / 255, 1};
  const color::Lookup lookup = declared_resolver(ui, id);
  const node::Node* n = ui.node(id);
  if (!n) return fallback;
  const std::optional<std::string_view> text = lookup("-fx-progress-color");
  if (!text) return fallback;
  return color::parse_color(*text, lookup).value_or(fallback);
}

void paint_progress(ui::Ui& ui, dori_canvas::gfx::Canvas& canvas, node::NodeId id) {
  const node::ProgressData* data = progress_of(ui, id);
  if (!data) return;
  if (!data->spinner) {
    if (data->progress < 0) sweep(ui, id);
    return;
  }
  if (data->progress >= 0) pie(canvas, inner_of(ui, id), data->progress, progress_color(ui, id));
}

// `id` is a child of the spinner; the data, box and colour come from its parent, which is also the
// node asked to repaint.
void paint_spinner(ui::Ui& ui, dori_canvas::gfx::Canvas& canvas, node::NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n || !n->parent) return;
  const node::NodeId indicator = *n->parent;
  const node::ProgressData* data = progress_of(ui, indicator);
  if (!data || !data->spinner || !(data->progress < 0)) return;
  const Inner in = inner_of(ui, indicator);
  const color::Color color = progress_color(ui, indicator);
  const double by_width = in.width / kDesignWidth;
  const double by_height = in.height / kDesignHeight;
  const double s = std::isnan(by_height) ? by_width : std::min(by_width, by_height);
  // A cycle lasts 3900 ms and has 39 fading steps of 100 ms.
  const std::uint64_t r = ui.clock_ms() % 3900;
  const std::uint64_t step = r / 100;
  canvas.save();
  canvas.translate(in.left + in.width / 2, in.top + in.height / 2);
  // The angle falls from 360 at 1 ms to about 0.09 at 3899 ms, so the wrap to 0 shows no jump.
  canvas.rotate(r != 0 ? static_cast<double>(3900 - r) * 360 / 3899 : 0);
  // Moved after the rotation, so that the dots turn about the middle of their box and not its
  // corner.
  canvas.translate(-kDesignWidth * s / 2, -kDesignHeight * s / 2);
  for (std::size_t k = 0; k < kDots.size(); ++k) {
    // At step 0 the first dot is opaque and the last has alpha 0.2, before the colour's own alpha;
    // each step hands the full alpha to the dot before.
    const std::uint64_t i = (step + k) % 12;
    const double alpha = std::clamp(std::max(1 - static_cast<double>(i) * 0.8 / 11, 0.1) * color.alpha, 0.0, 1.0);
    const double x = kDots[k][0] * s;
    const double y = kDots[k][1] * s;
    const double radius = 3.5 * s;
    canvas.draw_oval({x - radius, y - radius, x + radius, y + radius}, fill(color, alpha));
  }
  canvas.restore();
  ui.request_paint_after(indicator, kRepaintMs);
}

}  // namespace dori_ui::paint
