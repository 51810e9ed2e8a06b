#include "dori/launcher/screens/locker/name_preview.hpp"

#include <cmath>
#include <memory>

#include "dori/canvas/font/font.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::name_preview {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr std::uint64_t kFrameGapNs = 30'000'000;

const std::shared_ptr<const double>& pace() {
  static const auto value = std::make_shared<const double>(33.0);
  return value;
}

// What a preview's frame function keeps between ticks.
struct Ticks {
  std::shared_ptr<effects::Preview> preview;
  std::uint64_t last_ns = 0;
  bool hover_only = false;
};

bool hovered(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  if (!n) return false;
  if (n->state & dori_ui::node::kHover) return true;
  const dori_ui::node::Node* parent = n->parent ? ui.node(*n->parent) : nullptr;
  return parent && (parent->state & dori_ui::node::kHover);
}

void tick(Ticks& ticks, Ui& ui, std::uint64_t now_ns) {
  if (now_ns < ticks.last_ns || now_ns - ticks.last_ns < kFrameGapNs) return;
  ticks.last_ns = now_ns;
  if (ticks.hover_only && !hovered(ui, ticks.preview->node)) return;
  effects::render(*ticks.preview, ui);
}

}  // namespace

NodeId create(Ui& ui, std::string text, StyleSource style, bool hover_only, double font_size, double width) {
  const NodeId node = ui.canvas(width, std::ceil(1.6 * font_size)).node;
  auto preview = std::make_shared<effects::Preview>(std::move(text), std::move(style), node, width, font_size);
  effects::render(*preview, ui);
  auto ticks = std::make_shared<Ticks>(Ticks{std::move(preview), 0, hover_only});
  dori_ui::scene3d::view::while_shown_paced(
      ui, node, pace(), [ticks](Ui& u, std::uint64_t now_ns) { tick(*ticks, u, now_ns); }, "name_preview frame");
  return node;
}

double measure(std::string_view text, std::int32_t font, double font_size) {
  const dori_canvas::font::Font face{std::string(effects::font_family(font)), font_size, true};
  return face.measure(text);
}

}  // namespace dori_launcher::screens::locker::name_preview
