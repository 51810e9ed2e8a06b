/*
 * Listens for a fixed ten-key sequence on a window and answers it with about four seconds of
 * falling coloured pieces drawn over the host node. The key handler keeps its progress between
 * presses; the last key makes a burst, a canvas that paints it and a frame timer that moves it.
 * The timer's handler owns the burst through a shared pointer, while the painter holds it weakly
 * and draws nothing once it is gone. Each frame updates the pieces and asks for a repaint, and the
 * frame past the end frees the timer and removes the canvas.
 */
#include "dori/launcher/screens/home/easter_eggs.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/paint.hpp"
#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::easter_eggs {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace key = dori_ui::event::key;

constexpr std::array<dori_ui::event::Key, 10> kSequence = {key::kUp,   key::kUp,    key::kDown, key::kDown,
                                                           key::kLeft, key::kRight, key::kLeft, key::kRight,
                                                           key::kB,    key::kA};
constexpr std::array<const char*, 6> kColours = {"#ff4d5e", "#ffd34d", "#4dd2ff", "#7dff8f", "#c47dff", "#ffffff"};
constexpr int kPieces = 160;
// Seconds since the first frame. The fade starts at 3.2 and lasts 0.8, so opacity reaches zero at
// kEnd, just before the canvas is removed; change the three together.
constexpr double kFadeFrom = 3.2;
constexpr double kFadeLength = 0.8;
constexpr double kEnd = 4.0;
// Longest step in seconds by which one frame moves the pieces. After a stall of 0.3 s they advance
// by 0.05 s instead of jumping, while the fade and the end still follow the full elapsed time.
constexpr double kMaxStep = 0.05;

struct Piece {
  // Position is in canvas units, velocity in units per second, angle in radians and spin in
  // radians per second.
  double x = 0, y = 0, vx = 0, vy = 0, spin = 0, angle = 0;
  std::uint32_t color = 0;
};

struct Burst {
  std::vector<Piece> pieces;
  double opacity = 1.0;
  // Empty until the first frame, so the animation is timed from that frame and not from the key
  // press.
  std::optional<std::uint64_t> start_ns;
  std::uint64_t previous_ns = 0;
  std::size_t timer = 0;
  NodeId canvas;
};

struct XorShift {
  // Must not be zero: the shifts and xors would then yield zero for ever.
  std::uint64_t state;
  double next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 53 bits fill a double's precision, and the scale by 2^-53 gives a value from 0 up to
    // but not including 1.
    return static_cast<double>(state >> 11) * 0x1.0p-53;
  }
};

std::uint64_t seed() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  // Setting the lowest bit keeps the state nonzero; a clock set before 1970 gets a fixed seed.
  return ns < 0 ? 7 : static_cast<std::uint64_t>(ns) | 1;
}

std::uint8_t channel_byte(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::round(value * 255.0), 0.0, 255.0));
}

std::uint32_t argb(const char* text) {
  const dori_ui::color::Color c = dori_ui::color::Color::parse(text);
  // Packs the channels as 0xAARRGGBB. The painter reads the three colour bytes and takes its alpha
  // from the burst's opacity.
  return static_cast<std::uint32_t>(channel_byte(c.alpha)) << 24 | static_cast<std::uint32_t>(channel_byte(c.red)) << 16 |
         static_cast<std::uint32_t>(channel_byte(c.green)) << 8 | channel_byte(c.blue);
}

std::vector<Piece> scatter(double width, double height) {
  XorShift random{seed()};
  std::vector<Piece> pieces(kPieces);
  for (Piece& p : pieces) {
    p.x = random.next() * width;
    // Pieces start up to 0.6 of the height above the top edge, so they fall into view one after
    // another.
    p.y = -0.6 * height * random.next();
    p.vx = 120 * (random.next() - 0.5);
    p.vy = 140 + 160 * random.next();
    p.spin = 12 * (random.next() - 0.5);
    p.angle = std::numbers::pi * random.next();
    // The product lies in [0, 6) and truncates to an index from 0 to 5; the 6 and the 5 have to
    // follow the size of kColours.
    p.color = argb(kColours[std::min<std::size_t>(static_cast<std::size_t>(6 * random.next()), 5)]);
  }
  return pieces;
}

// The host's laid-out size (a canvas host: its canvas size), 1 x 1 at least.
std::pair<double, double> layer_size(const Ui& ui, NodeId host) {
  const dori_ui::ui::Bounds box = ui.bounds_in_local(host);
  return {std::max(box.width, 1.0), std::max(box.height, 1.0)};
}

void paint(const Burst& burst, dori_canvas::gfx::Canvas& canvas) {
  const double alpha = std::clamp(std::round(burst.opacity * 255), 0.0, 255.0) / 255.0;
  dori_canvas::gfx::Paint fill;
  for (const Piece& p : burst.pieces) {
    canvas.save();
    canvas.translate(p.x, p.y);
    canvas.rotate(p.angle * 57.29577951308232);
    fill.color = {static_cast<float>((p.color >> 16 & 0xFF) / 255.0), static_cast<float>((p.color >> 8 & 0xFF) / 255.0),
                  static_cast<float>((p.color & 0xFF) / 255.0), static_cast<float>(alpha)};
    // Varies the height with the angle so that a piece seems to tumble; the added 0.6 leaves a
    // thin sliver when the cosine is zero.
    const double d = std::abs(std::cos(1.7 * p.angle));
    canvas.draw_rect(dori_canvas::gfx::Rect{-4, -2.5 * d, 4, 2.5 * d + 0.6}, fill);
    canvas.restore();
  }
}

void step(const std::shared_ptr<Burst>& burst, Ui& ui, std::uint64_t time_ns) {
  if (!burst->start_ns) {
    // With both times set to now, the first frame has t and dt of zero and moves nothing.
    burst->start_ns = time_ns;
    burst->previous_ns = time_ns;
  }
  const double t = static_cast<double>(time_ns - *burst->start_ns) / 1e9;
  const double dt = std::min(static_cast<double>(time_ns - burst->previous_ns) / 1e9, kMaxStep);
  burst->previous_ns = time_ns;
  // At t = 3.6 this gives 1 - 0.4 / 0.8 = 0.5.
  burst->opacity = t < kFadeFrom ? 1.0 : std::max(0.0, 1.0 - (t - kFadeFrom) / kFadeLength);
  for (std::size_t i = 0; i < burst->pieces.size(); ++i) {
    Piece& p = burst->pieces[i];
    // The index shifts the phase, so neighbouring pieces sway out of step.
    p.vx += std::sin(static_cast<double>(i) + 3 * t) * 20 * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.angle += p.spin * dt;
  }
  ui.request_paint(burst->canvas);
  if (t <= kEnd) return;
  ui.free_frame_timer(burst->timer);
  // The canvas may have been removed along with its host while the pieces were falling.
  if (ui.live(burst->canvas)) {
    ui.detach(burst->canvas);
    ui.remove(burst->canvas);
  }
}

void rain(Ui& ui, NodeId host) {
  if (const std::optional<NodeId> figure = screens::home_player::is_showing(ui)) {
    screens::emote_wheel::play(ui, *figure, "backflip");
  }
  const auto [width, height] = layer_size(ui, host);
  auto burst = std::make_shared<Burst>();
  burst->canvas = ui.canvas(width, height).node;
  ui.insert_child(host, Ui::kEnd, burst->canvas);
  // Lets the mouse reach the controls under the canvas, which covers the whole host.
  ui.node(burst->canvas)->mouse_transparent = true;
  ui.set_managed(burst->canvas, false);
  burst->pieces = scatter(width, height);
  ui.node(burst->canvas)->kind.get<dori_ui::node::CanvasData>()->painter =
      std::make_shared<const std::function<void(dori_canvas::gfx::Canvas&, double, double)>>(
          [weak = std::weak_ptr<Burst>(burst)](dori_canvas::gfx::Canvas& canvas, double, double) {
            if (const auto b = weak.lock()) paint(*b, canvas);
          });
  ui.request_paint(burst->canvas);
  dori_ui::anim::FrameTimer timer;
  timer.name = "dori_launcher::easter_eggs::confetti::{{closure}}";
  timer.handler = std::make_shared<const std::function<void(Ui&, std::uint64_t)>>(
      [burst](Ui& u, std::uint64_t time_ns) { step(burst, u, time_ns); });
  // The id is stored before the timer starts because the last step needs it to free the timer.
  burst->timer = ui.add_frame_timer(std::move(timer));
  ui.start_timer(burst->timer);
}

}  // namespace

void confetti(ConfettiKeys& keys, Ui& ui, dori_ui::event::Key pressed) {
  if (pressed == kSequence[keys.progress]) {
    if (++keys.progress < kSequence.size()) return;
    // Resetting here keeps progress a valid index into kSequence for the next press and lets the
    // sequence be entered again.
    keys.progress = 0;
    rain(ui, keys.host);
    return;
  }
  // A wrong key ends the attempt, but an Up already counts as the first key of the next one.
  keys.progress = pressed == key::kUp ? 1 : 0;
}

void install_confetti(Ui& ui, NodeId window_root) {
  // Shared with the handler, since progress has to survive from one key press to the next after
  // this call returns.
  auto keys = std::make_shared<ConfettiKeys>(ConfettiKeys{0, window_root});
  ui.add_event_handler(
      window_root, dori_ui::event::EventType::KeyPressed,
      [keys](Ui& u, dori_ui::event::InputEvent& event) { confetti(*keys, u, event.key); }, true);
}

}  // namespace dori_launcher::easter_eggs
