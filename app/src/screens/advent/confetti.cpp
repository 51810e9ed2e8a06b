// The confetti burst of an opened present: 90 small squares thrown from
// just above the overlay's middle, slowed, pulled down and faded by one
// frame timer, gone after 2.7 s. The same origin gives the same burst.

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "dori/launcher/screens/advent/present.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/splitmix.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::advent {

namespace {

using dori_ui::ui::Ui;

// Builds the pieces as rectangles in a layer and moves them from one frame timer until their time
// is up. confetti creates the nodes and a shared Burst, which the timer's handler keeps alive;
// frame then advances each piece, and end_burst removes the nodes and switches the timer off. Time
// counts from the first frame, not from the call, so a late first frame loses nothing of the
// burst.
constexpr int kPieces = 90;
constexpr double kFadeSeconds = 2.6;
constexpr double kEndSeconds = 2.7;

struct Burst {
  std::optional<std::uint64_t> start;  // the first frame's time, ns
  double last = 0;                     // seconds at the last frame
  std::vector<ConfettiPiece> pieces;
};

// Rounds to a grid of 3, so pieces move in steps: 8 / 3 rounds to 3 and gives 9.
double snap(double v) { return std::round(v / 3) * 3; }

void end_burst(Ui& ui, Burst& burst, const std::shared_ptr<std::optional<std::size_t>>& registration) {
  // The list is emptied before any node goes, so a second call finds nothing to remove.
  const std::vector<ConfettiPiece> pieces = std::exchange(burst.pieces, {});
  for (const ConfettiPiece& p : pieces) {
    if (!ui.live(p.node)) continue;
    ui.detach(p.node);
    ui.remove(p.node);
  }
  const std::optional<std::size_t> index = std::exchange(*registration, std::nullopt);
  if (index && *index < ui.frame_timers().size()) ui.frame_timers()[*index].active = false;
}

void frame(Ui& ui, Burst& burst, const std::shared_ptr<std::optional<std::size_t>>& registration,
           std::uint64_t now) {
  if (!burst.start) {
    burst.start = now;
    burst.last = 0;
  }
  const double t = static_cast<double>(now - *burst.start) / 1e9;
  // A stalled frame moves the pieces by 50 ms at most, while the fade below still follows the real
  // time.
  const double dt = std::clamp(t - burst.last, 0.0, 0.05);
  burst.last = t;
  const double alpha = std::max(0.0, 1 - t / kFadeSeconds);
  for (ConfettiPiece& p : burst.pieces) {
    // The drag applies per frame, not per second; only gravity and movement scale with dt.
    p.vx *= 0.985;
    p.vy = p.vy * 0.985 + 420 * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    const dori_ui::node::Node* n = ui.node(p.node);
    if (!n) continue;
    ui.relocate(p.node, snap(p.x), snap(p.y));
    if (n->opacity != alpha) {
      ui.set_opacity(p.node, alpha);
      ui.request_paint(p.node);
    }
  }
  if (t > kEndSeconds) end_burst(ui, burst, registration);
}

}  // namespace

void confetti(Ui& ui, NodeId layer, NodeId origin) {
  double ox = 0;
  double oy = -20;
  if (const dori_ui::node::Node* o = ui.node(origin)) {
    ox = o->width * 0.5;
    oy = o->height * 0.5 - 20;
  }
  auto burst = std::make_shared<Burst>();
  // The seed uses the bits of ox alone, so origins of equal width throw the same burst.
  dori_ui::SplitMix64 random(std::bit_cast<std::uint64_t>(ox) ^ 0x9e3779b97f4a7c15ULL);
  for (int i = 0; i < kPieces; ++i) {
    // About three in ten pieces are 6 wide; the others are 3 or 4.
    const double side = random.next_double() < 0.3 ? 6 : std::floor(2 * random.next_double()) + 3;
    const auto colour = static_cast<std::size_t>(std::floor(6 * random.next_double()));
    const double angle = 2 * 3.141592653589793 * random.next_double();
    const double speed = 180 + 420 * random.next_double();
    const NodeId piece = ui.rectangle(side, side);
    ui.set_fill(piece, dori_ui::css::Paint(dori_ui::color::Color::parse(kConfettiColours[std::min<std::size_t>(colour, 5)])));
    // Unmanaged, so the layer's layout does not place the piece and relocate decides its position.
    ui.set_managed(piece, false);
    ui.insert_child(layer, Ui::kEnd, piece);
    ui.relocate(piece, ox, oy);
    // The extra -160 throws the burst upwards before gravity takes over.
    burst->pieces.push_back(ConfettiPiece{piece, ox, oy, speed * std::cos(angle), speed * std::sin(angle) - 160});
  }
  // The handler needs the timer's index before it exists, so both share this slot, filled before
  // the timer starts.
  auto registration = std::make_shared<std::optional<std::size_t>>();
  dori_ui::anim::FrameTimer timer;
  timer.handler = std::make_shared<const std::function<void(Ui&, std::uint64_t)>>(
      [burst, registration](Ui& u, std::uint64_t now) { frame(u, *burst, registration, now); });
  timer.name = "dori_launcher::screens::advent::confetti";
  const std::size_t index = ui.add_frame_timer(std::move(timer));
  *registration = index;
  ui.start_timer(index);
}

}  // namespace dori_launcher::screens::advent
