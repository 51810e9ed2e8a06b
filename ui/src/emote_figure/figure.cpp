/*
 * Shows a small turning figure that plays an emote on a canvas node. A paced callback decides when
 * to repaint; a repaint samples the pose, fires due events and collects faces, glyphs and spinner
 * into a frame, which is drawn on the render worker or, if that takes no job, at once. The drawing
 * context travels with the job and comes back with the picture, so a figure has one job out at a
 * time and later requests wait. The emote may arrive from a loader at any moment, so its slot is
 * guarded by a mutex. Callbacks hold the figure weakly.
 */
#include "dori/ui/emote_figure/figure.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "dori/ui/image.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_random.hpp"

namespace dori_ui::emote_figure {

namespace {

namespace emotes = dori_core::data::emotes;
namespace gfx = dori_canvas::gfx;
using dori_canvas::context::Context;

constexpr std::uint64_t kFrameNs = 33'000'000;
constexpr double kMovingMs = 33, kStillMs = 100;

const Color kSkin = Color::web("#e3b08e", 1);
const Color kTrousers = Color::web("#3d3f86", 1);

double seconds_since(dori::clock::SteadyTime start) {
  return std::chrono::duration<double>(dori::clock::steady_now() - start).count();
}

// Looks at the node itself, its parent and its grandparent, so pointing at the surrounding card
// two levels up also counts.
bool hovered(const ui::Ui& ui, node::NodeId id) {
  std::optional<node::NodeId> at = id;
  for (int level = 0; level < 3 && at; ++level) {
    const node::Node* n = ui.node(*at);
    if (!n) return false;
    if (n->state & node::kHover) return true;
    at = n->parent;
  }
  return false;
}

// What a figure's picture is drawn from while it is on the worker.
struct Drawing {
  // Moved out of the figure for the length of the job and back in delivered, so two threads don't
  // draw with one context.
  Context context;
  FigureFrame frame;
  gfx::Image picture;
};

// One counter per thread: a picture drawn on the worker doesn't show in the count read on another
// thread.
std::uint64_t& drawn_here() {
  thread_local std::uint64_t drawn = 0;
  return drawn;
}

void show(ui::Ui& ui, node::NodeId node, gfx::Image picture) {
  ui.set_canvas_image(node, picture ? std::optional(image::Image::from_raster(std::move(picture))) : std::nullopt);
}

// The glyphs alive at t where they stand, fading; the dead ones go.
void place_glyphs(std::vector<Particle>& particles, double t, double s, FigureFrame& frame) {
  // Dropping the dead first keeps age / life at 1 or less; a glyph with life 1.2 at age 0.3 is
  // drawn at alpha 0.75.
  std::erase_if(particles, [t](const Particle& p) { return t - p.birth > p.life; });
  frame.glyph_size = std::max(3.2 * s, 9.0);
  frame.glyphs.reserve(particles.size());
  for (const Particle& p : particles) {
    const double age = t - p.birth;
    frame.glyphs.push_back({p.glyph, p.color, std::min(1.0, std::max(0.0, 1 - age / p.life)),
                            p.start_x + p.drift_x * age, p.start_y + p.drift_y * age});
  }
}

// The frame the figure shows now: the emote's pose at the figure time, the
// events due by then fired.
FigureFrame frame_of(Figure& figure, bool still, double scale) {
  FigureFrame frame;
  frame.width = figure.width;
  frame.height = figure.height;
  frame.scale = scale;
  std::shared_ptr<const Emote> emote;
  {
    // Copies the pointer under the lock and works without it; the copy keeps the emote alive if
    // the slot is refilled meanwhile.
    std::lock_guard lock(figure.slot->mutex);
    emote = figure.slot->emote;
  }
  figure.has_emote = emote != nullptr;
  const double t = still ? still_time(emote.get()) : seconds_since(figure.start);
  const Layout layout = Layout::of(figure.width, figure.height);

  Pose pose = rest_pose();
  std::optional<LimbBends> bends;
  if (emote) {
    const double cycle = cycle_length(*emote);
    // A rate of zero makes the cycle infinite; u then stays 0 instead of becoming NaN.
    const double u = cycle > 0 && std::isfinite(cycle) ? std::fmod(t, cycle) : 0;
    // With 21 frames at 20 fps and no loop, play takes 1 s and the cycle 1.9 s: t 2.5 samples
    // frame 12, while t 1.5 falls in the pause and keeps the rest pose.
    if (u <= play_length(*emote)) bends = emote->sample(emote->fps * u, pose);
    // Has to follow the sampling, since particles start from the anchors of this pose.
    figure.state.fire_events(*emote, pose, layout, t);
  }
  const std::array<Color, 6> colors{kSkin, figure.body, kSkin, kSkin, kTrousers, kTrousers};
  build_faces(pose, bends, yaw_at(t), colors, layout, figure.state.faces);
  frame.faces = figure.state.faces;
  place_glyphs(figure.state.particles, t, layout.s, frame);
  if (!emote) {
    frame.spinner = spinner_angle(t);
    frame.spinner_x = layout.cx - 5;
    frame.spinner_y = layout.gy - 38 * layout.s;
  }
  return frame;
}

void delivered(ui::Ui& ui, const std::weak_ptr<Figure>& weak, Drawing& drawing) {
  const std::shared_ptr<Figure> figure = weak.lock();
  if (!figure) return;
  // The context goes back and in_flight is cleared before anything can return or repaint: paint
  // needs the context, and would merely queue itself while in_flight is set.
  figure->state.context = std::move(drawing.context);
  figure->in_flight = false;
  // Taken and cleared in one step, so a waiting request is served once.
  const std::optional<bool> again = std::exchange(figure->again, std::nullopt);
  if (!ui.live(figure->node)) return;
  show(ui, figure->node, std::move(drawing.picture));
  if (again) paint(*figure, ui, *again);
}

// Hands the frame to the render worker with the figure's context; false,
// with both left here, when it takes no job.
bool send_to_worker(Figure& figure, ui::Ui& ui, FigureFrame& frame) {
  // Shared by both lambdas: the first fills the picture on the worker, the second reads it on the
  // way back.
  auto drawing = std::make_shared<Drawing>(Drawing{std::move(figure.state.context), std::move(frame), {}});
  scene3d::view::DrawingJob job{
      ui.waker(), [drawing] { drawing->picture = draw_frame(drawing->context, drawing->frame); },
      [drawing, weak = std::weak_ptr<Figure>(figure_of(ui, figure.node))](ui::Ui& u) { delivered(u, weak, *drawing); }};
  if (scene3d::view::send_drawing_job(std::move(job))) {
    figure.in_flight = true;
    return true;
  }
  // A refused job gives back both parts, because paint goes on to draw with this context and
  // frame.
  figure.state.context = std::move(drawing->context);
  frame = std::move(drawing->frame);
  return false;
}

}  // namespace

void fill_slot(const EmoteSlot& slot, std::shared_ptr<const Emote> emote) {
  // Fonts are looked up before the slot is filled, so a paint can't see an emote whose lookup
  // hasn't been asked for; the lock covers just the assignment.
  if (emote) look_up_glyph_fonts(*emote);
  std::lock_guard lock(slot->mutex);
  slot->emote = std::move(emote);
}

double play_length(const Emote& emote) {
  // 21 frames span 20 steps; a single frame counts as one step, so the length isn't zero.
  return std::max(static_cast<double>(emote.frame_count) - 1, 1.0) / emote.fps;
}

// An emote that doesn't loop rests for 0.9 s before it starts again.
double cycle_length(const Emote& emote) { return play_length(emote) + (emote.loop ? 0 : 0.9); }

double still_time(const Emote* emote) { return emote ? 0.4 * play_length(*emote) : 0; }

// Degrees, swinging between 16 and 40 in about 10.5 s.
double yaw_at(double t) { return 28 + 12 * std::sin(0.6 * t); }

double spinner_angle(double t) { return std::fmod(-360 * t, 360); }

std::uint32_t glyph_count(const emotes::FxEvent& event) {
  // A third of the event's count, between 1 and 6: 2 gives 1, 9 gives 3, 18 and more give 6.
  return event.count < 3 ? 1 : std::min<std::uint32_t>(event.count / 3, 6);
}

// Returns events whose time lies after previous and up to t, so consecutive calls neither repeat
// nor skip one at the border. With a cycle of 2 and an event at 0.5, going from 1.9 to 2.6 fires
// it at 2.5. The pointers refer into emote and are good while it lives.
std::vector<const emotes::FxEvent*> due_events(const Emote& emote, double cycle, double previous, double t) {
  std::vector<const emotes::FxEvent*> due;
  if (emote.events.empty() || !(cycle > 0) || !std::isfinite(cycle)) return due;
  const double last = std::floor(t / cycle);
  // After a long gap only the last kMaxMissedCycles cycles are searched, which bounds the work and
  // the burst of particles.
  for (double k = std::max(std::floor(std::max(previous, 0.0) / cycle), last - kMaxMissedCycles + 1); k <= last; ++k) {
    for (const emotes::FxEvent& event : emote.events) {
      const double at = k * cycle + event.t;
      if (previous < at && at <= t) due.push_back(&event);
    }
  }
  return due;
}

void FigureState::fire_events(const Emote& emote, const Pose& pose, const Layout& layout, double t) {
  // -1 on the first call lets an event at time 0 fire.
  const double prev = previous.value_or(-1);
  previous = t;
  for (const emotes::FxEvent* due : due_events(emote, cycle_length(emote), prev, t)) {
    const emotes::FxEvent& event = *due;
    const Point3 a = anchor_point(anchor_name(event.at), pose);
    const double ax = layout.screen_x(a.x), ay = layout.screen_y(a.y);
    const std::uint32_t m = glyph_count(event);
    for (std::uint32_t i = 0; i < m; ++i) {
      // Asked for each particle, so the glyphs of one rainbow event differ in hue.
      auto [glyph, color] = event_glyph(event);
      const double spread = std::max(event.radius * 16 * layout.s, 2.0);
      const double r1 = ui_random(), r2 = ui_random(), r3 = ui_random(), r4 = ui_random(), r5 = ui_random();
      particles.push_back({std::move(glyph), color, (r1 - 0.5) * spread + ax, (r2 - 0.5) * spread + ay,
                           (r3 - 0.5) * 10, -60 * event.speed - 12 - 8 * r4, t, 0.9 + 0.5 * r5});
    }
  }
  // New particles are appended, so the excess cut from the front is the oldest.
  if (particles.size() > kMaxParticles) {
    particles.erase(particles.begin(), particles.end() - static_cast<std::ptrdiff_t>(kMaxParticles));
  }
}

std::shared_ptr<Figure> figure_of(const ui::Ui& ui, node::NodeId node) { return ui.data_of<Figure>(node); }

gfx::Image draw_frame(Context& ctx, const FigureFrame& frame) {
  gfx::Canvas* canvas = ctx.canvas();
  if (!canvas) return {};
  ++drawn_here();
  ctx.save(*canvas);
  canvas->scale(frame.scale, frame.scale);
  // Comes after the scale, so the size is in the figure's units and covers the whole surface.
  Context::clear_rect(*canvas, 0, 0, frame.width, frame.height);
  ctx.state.line_width = 0.6;
  for (const Face& face : frame.faces) {
    ctx.state.fill = face.color;
    ctx.state.stroke = face.color;
    Context::fill_polygon(*canvas, ctx.state, face.x, face.y, 4);
    // The outline in the face's own colour makes neighbouring faces overlap slightly, hiding the
    // seams of antialiased edges.
    Context::stroke_polygon(*canvas, ctx.state, face.x, face.y, 4);
  }
  ctx.state.font.family = "System";
  ctx.state.font.bold = true;
  ctx.state.font.size = frame.glyph_size;
  for (const FigureFrame::Glyph& glyph : frame.glyphs) {
    ctx.state.global_alpha = glyph.alpha;
    ctx.state.fill = glyph.color;
    Context::fill_text(*canvas, ctx.state, glyph.text, glyph.x, glyph.y);
  }
  // The last glyph's alpha would otherwise fade the spinner.
  ctx.state.global_alpha = 1;
  if (frame.spinner) {
    ctx.state.stroke = Color{1, 1, 1, 0.7f};
    ctx.state.line_width = 1.5;
    Context::stroke_arc(*canvas, ctx.state, frame.spinner_x, frame.spinner_y, 10, 10, *frame.spinner, 260);
  }
  ctx.restore(*canvas);
  return ctx.snapshot();
}

std::uint64_t pictures_drawn_here() { return drawn_here(); }

void paint(Figure& figure, ui::Ui& ui, bool still) {
  if (figure.in_flight) {
    // Keeps one pending request; a newer one replaces it.
    figure.again = still;
    return;
  }
  const double k = ui.window_scale(figure.node);
  figure.scale = k;
  Context& ctx = figure.state.context;
  ctx.resize(figure.width * k, figure.height * k);
  // Returns before paints is raised, so a figure still without a picture is tried again at the
  // next tick.
  if (!ctx.canvas()) {
    ui.set_canvas_image(figure.node, std::nullopt);
    return;
  }
  ++figure.paints;
  // Built here even for the worker, as it changes the figure's particles and event time; the
  // worker gets finished data.
  FigureFrame frame = frame_of(figure, still, k);
  if (figure.on_worker && send_to_worker(figure, ui, frame)) return;
  show(ui, figure.node, draw_frame(ctx, frame));
}

void tick(Figure& figure, ui::Ui& ui, std::uint64_t now) {
  if (figure.paints == 0 && !figure.in_flight) {
    // Its first picture, as it first comes on screen.
    figure.last_paint = now;
    paint(figure, ui, figure.still);
    return;
  }
  auto moving = [&] {
    // Limits moving figures to one picture per 33 ms and skips them while the render gate is
    // active.
    if (now - figure.last_paint < kFrameNs || render_gate::is_active()) return;
    figure.last_paint = now;
    paint(figure, ui, false);
  };
  if (!figure.still) {
    moving();
    return;
  }
  if (hovered(ui, figure.node)) {
    *figure.pacing = kMovingMs;
    figure.was_hovered = true;
    moving();
    return;
  }
  *figure.pacing = kStillMs;
  // The exchange stands first so the flag is cleared whatever the scale says. One still picture is
  // painted after the pointer leaves or the window scale changes.
  bool changed = std::exchange(figure.was_hovered, false) || ui.window_scale(figure.node) != figure.scale;
  // The slot is looked at until a frame has shown an emote; that swaps the spinner for the emote
  // in a still figure.
  if (!changed && !figure.has_emote) {
    std::lock_guard lock(figure.slot->mutex);
    changed = figure.slot->emote != nullptr;
  }
  if (changed) paint(figure, ui, true);
}

node::NodeId create_with(ui::Ui& ui, const std::filesystem::path& data_dir, const emotes::EmoteOffer& entry,
                         bool still, double width, double height) {
  const node::NodeId node = ui.canvas(width, height).node;
  // The surface comes with the first paint.
  auto figure = std::make_shared<Figure>(Figure{.state = {.context = Context(0, 0)}});
  figure->node = node;
  figure->width = width;
  figure->height = height;
  figure->body = Color::web(entry.accent, 1);
  figure->slot = std::make_shared<EmoteCell>();
  figure->start = dori::clock::steady_now();
  figure->still = still;
  figure->pacing = std::make_shared<double>(still ? kStillMs : kMovingMs);
  fill_slot(figure->slot, emotes::cached(entry));
  // Read without the lock because no loader holds the slot yet.
  if (!figure->slot->emote && entry.anim) {
    // Captures the slot rather than the figure, so an emote arriving after the figure is gone
    // still has somewhere to go.
    emotes::request_animation(data_dir, entry, [slot = figure->slot](const std::shared_ptr<const Emote>& emote) {
      fill_slot(slot, emote);
    });
  }
  figure->on_worker = scene3d::view::flat_pictures_on_worker();
  // send_to_worker finds the figure through this node data, and it holds the figure once the local
  // pointer ends.
  ui.set_data(node, figure);
  // With a worker the first picture waits for the first tick, when the node is on screen.
  if (!figure->on_worker) paint(*figure, ui, still);
  std::weak_ptr<Figure> weak = figure;
  scene3d::view::while_shown_paced(
      ui, node, figure->pacing,
      [weak](ui::Ui& u, std::uint64_t now) {
        if (const std::shared_ptr<Figure> f = weak.lock()) tick(*f, u, now);
      },
      "dori_ui::emote_figure::tick");
  return node;
}

}  // namespace dori_ui::emote_figure
