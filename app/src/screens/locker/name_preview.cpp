#include "dori/launcher/screens/locker/name_preview.hpp"

#include <chrono>
#include <cmath>
#include <memory>

#include "dori/canvas/font/font.hpp"
#include "dori/canvas/font/look_up.hpp"
#include "dori/clock.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/text/font.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::name_preview {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr std::uint64_t kFrameGapNs = 30'000'000;
// What the first frames of spread previews may take of one pulse.
constexpr std::chrono::microseconds kFirstFramesBudget{3000};

const std::shared_ptr<const double>& pace() {
  static const auto value = std::make_shared<const double>(33.0);
  return value;
}

// What a preview's frame function keeps between ticks.
struct Ticks {
  std::shared_ptr<effects::Preview> preview;
  std::uint64_t last_ns = 0;
  bool hover_only = false;
  bool first_drawn = false;
  // The style of a hover-only preview's last frame.
  std::optional<effects::NameStyle> drawn;
  // The last frame was drawn with a character whose font the system was
  // not asked for yet (shown missing): the next tick draws again.
  bool waits = false;
  // The text whose fonts were last handed to the font worker.
  std::string asked_fonts;
};

std::optional<effects::NameStyle> asked(const effects::Preview& p) {
  return p.style && *p.style ? (*p.style)() : std::nullopt;
}

// After a frame: a character of its text without a known font is asked
// of the font worker once per text, and the frame drawn again until its
// answer is in.
void note_fonts(Ticks& ticks) {
  const effects::Preview& p = *ticks.preview;
  ticks.waits = !dori_canvas::font::characters_known(p.drawn, {});
  if (ticks.waits && p.drawn != ticks.asked_fonts) {
    dori_ui::text::look_up_fonts_behind(p.drawn, {});
    ticks.asked_fonts = p.drawn;
  }
}

// The first frame, the start of the preview's animation however late it is
// drawn, remembered as the last one drawn.
void draw_first(Ticks& ticks, Ui& ui) {
  const std::uint64_t now_ms = ui.clock_ms();
  ticks.preview->start_ms = now_ms;
  effects::render(*ticks.preview, ui, now_ms);
  note_fonts(ticks);
  if (ticks.hover_only) ticks.drawn = asked(*ticks.preview);
  ticks.first_drawn = true;
}

// The time the pulse has given to first frames so far (UI thread).
struct FirstFrames {
  std::uint64_t ui = 0;
  std::uint64_t pulse = 0;
  std::chrono::nanoseconds spent{0};
};

// Draws the first frame while the pulse's budget for first frames lasts;
// whether it did.
bool draw_first_within_budget(Ticks& ticks, Ui& ui) {
  thread_local FirstFrames frames;
  const std::uint64_t pulse = ui.anim_clock().pulses;
  if (frames.ui != ui.serial() || frames.pulse != pulse) frames = FirstFrames{ui.serial(), pulse};
  if (frames.spent >= kFirstFramesBudget) return false;
  const dori::clock::SteadyTime began = dori::clock::steady_now();
  draw_first(ticks, ui);
  frames.spent += std::max(std::chrono::duration_cast<std::chrono::nanoseconds>(dori::clock::steady_now() - began),
                           std::chrono::nanoseconds{0});
  return true;
}

bool hovered(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  if (!n) return false;
  if (n->state & dori_ui::node::kHover) return true;
  const dori_ui::node::Node* parent = n->parent ? ui.node(*n->parent) : nullptr;
  return parent && (parent->state & dori_ui::node::kHover);
}

void tick(Ticks& ticks, Ui& ui, std::uint64_t now_ns) {
  if (!ticks.first_drawn) {
    if (draw_first_within_budget(ticks, ui)) ticks.last_ns = now_ns;
    return;
  }
  if (now_ns < ticks.last_ns || now_ns - ticks.last_ns < kFrameGapNs) return;
  ticks.last_ns = now_ns;
  if (ticks.hover_only) {
    // At rest it still draws once when its style changed since its last
    // frame, so it never shows a style the editor has left.
    std::optional<effects::NameStyle> style = asked(*ticks.preview);
    if (style == ticks.drawn && !ticks.waits && !hovered(ui, ticks.preview->node)) return;
    ticks.drawn = std::move(style);
  }
  effects::render(*ticks.preview, ui);
  note_fonts(ticks);
}

}  // namespace

NodeId create(Ui& ui, std::string text, StyleSource style, bool hover_only, double font_size, double width,
              FirstFrame first) {
  const NodeId node = ui.canvas(width, std::ceil(1.6 * font_size)).node;
  auto preview = std::make_shared<effects::Preview>(ui, std::move(text), std::move(style), node, width, font_size);
  auto ticks = std::make_shared<Ticks>();
  ticks->preview = std::move(preview);
  ticks->hover_only = hover_only;
  if (first == FirstFrame::now) draw_first(*ticks, ui);
  dori_ui::scene3d::view::while_shown_paced(
      ui, node, pace(), [ticks](Ui& u, std::uint64_t now_ns) { tick(*ticks, u, now_ns); }, "name_preview frame");
  return node;
}

double measure(std::string_view text, std::int32_t font, double font_size) {
  const dori_canvas::font::Font face{std::string(effects::font_family(font)), font_size, true};
  return face.measure(text);
}

}  // namespace dori_launcher::screens::locker::name_preview
