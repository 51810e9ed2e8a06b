#include "dori/ui/emote_figure/figure.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "dori/ui/image.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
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

void draw_particles(Context& ctx, gfx::Canvas& canvas, std::vector<Particle>& particles, double t, double s) {
  std::erase_if(particles, [t](const Particle& p) { return t - p.birth > p.life; });
  ctx.state.font.family = "System";
  ctx.state.font.bold = true;
  ctx.state.font.size = std::max(3.2 * s, 9.0);
  for (const Particle& p : particles) {
    const double age = t - p.birth;
    ctx.state.global_alpha = std::min(1.0, std::max(0.0, 1 - age / p.life));
    ctx.state.fill = p.color;
    Context::fill_text(canvas, ctx.state, p.glyph, p.start_x + p.drift_x * age, p.start_y + p.drift_y * age);
  }
  ctx.state.global_alpha = 1;
}

}  // namespace

void fill_slot(const EmoteSlot& slot, std::shared_ptr<const Emote> emote) {
  std::lock_guard lock(slot->mutex);
  slot->emote = std::move(emote);
}

double play_length(const Emote& emote) {
  return std::max(static_cast<double>(emote.frame_count) - 1, 1.0) / emote.fps;
}

double cycle_length(const Emote& emote) { return play_length(emote) + (emote.loop ? 0 : 0.9); }

double still_time(const Emote* emote) { return emote ? 0.4 * play_length(*emote) : 0; }

double yaw_at(double t) { return 28 + 12 * std::sin(0.6 * t); }

double spinner_angle(double t) { return std::fmod(-360 * t, 360); }

std::uint32_t glyph_count(const emotes::FxEvent& event) {
  return event.count < 3 ? 1 : std::min<std::uint32_t>(event.count / 3, 6);
}

std::vector<const emotes::FxEvent*> due_events(const Emote& emote, double cycle, double previous, double t) {
  std::vector<const emotes::FxEvent*> due;
  if (emote.events.empty() || !(cycle > 0) || !std::isfinite(cycle)) return due;
  const double last = std::floor(t / cycle);
  for (double k = std::max(std::floor(std::max(previous, 0.0) / cycle), last - kMaxMissedCycles + 1); k <= last; ++k) {
    for (const emotes::FxEvent& event : emote.events) {
      const double at = k * cycle + event.t;
      if (previous < at && at <= t) due.push_back(&event);
    }
  }
  return due;
}

void FigureState::fire_events(const Emote& emote, const Pose& pose, const Layout& layout, double t) {
  const double prev = previous.value_or(-1);
  previous = t;
  for (const emotes::FxEvent* due : due_events(emote, cycle_length(emote), prev, t)) {
    const emotes::FxEvent& event = *due;
    const Point3 a = anchor_point(anchor_name(event.at), pose);
    const double ax = layout.screen_x(a.x), ay = layout.screen_y(a.y);
    const std::uint32_t m = glyph_count(event);
    for (std::uint32_t i = 0; i < m; ++i) {
      auto [glyph, color] = event_glyph(event);
      const double spread = std::max(event.radius * 16 * layout.s, 2.0);
      const double r1 = ui_random(), r2 = ui_random(), r3 = ui_random(), r4 = ui_random(), r5 = ui_random();
      particles.push_back({std::move(glyph), color, (r1 - 0.5) * spread + ax, (r2 - 0.5) * spread + ay,
                           (r3 - 0.5) * 10, -60 * event.speed - 12 - 8 * r4, t, 0.9 + 0.5 * r5});
    }
  }
  if (particles.size() > kMaxParticles) {
    particles.erase(particles.begin(), particles.end() - static_cast<std::ptrdiff_t>(kMaxParticles));
  }
}

std::shared_ptr<Figure> figure_of(const ui::Ui& ui, node::NodeId node) { return ui.data_of<Figure>(node); }

void paint(Figure& figure, ui::Ui& ui, bool still) {
  const double k = ui.window_scale(figure.node);
  figure.scale = k;
  Context& ctx = figure.state.context;
  ctx.resize(figure.width * k, figure.height * k);
  gfx::Canvas* canvas = ctx.canvas();
  if (!canvas) {
    ui.set_canvas_image(figure.node, std::nullopt);
    return;
  }
  ++figure.paints;
  ctx.save(*canvas);
  canvas->scale(k, k);
  std::shared_ptr<const Emote> emote;
  {
    std::lock_guard lock(figure.slot->mutex);
    emote = figure.slot->emote;
  }
  figure.has_emote = emote != nullptr;
  const double t = still ? still_time(emote.get()) : seconds_since(figure.start);
  Context::clear_rect(*canvas, 0, 0, figure.width, figure.height);
  const Layout layout = Layout::of(figure.width, figure.height);

  Pose pose = rest_pose();
  std::optional<LimbBends> bends;
  if (emote) {
    const double cycle = cycle_length(*emote);
    const double u = cycle > 0 && std::isfinite(cycle) ? std::fmod(t, cycle) : 0;
    if (u <= play_length(*emote)) bends = emote->sample(emote->fps * u, pose);
    figure.state.fire_events(*emote, pose, layout, t);
  }

  const std::array<Color, 6> colors{kSkin, figure.body, kSkin, kSkin, kTrousers, kTrousers};
  build_faces(pose, bends, yaw_at(t), colors, layout, figure.state.faces);
  ctx.state.line_width = 0.6;
  for (const Face& face : figure.state.faces) {
    ctx.state.fill = face.color;
    ctx.state.stroke = face.color;
    Context::fill_polygon(*canvas, ctx.state, face.x, face.y, 4);
    Context::stroke_polygon(*canvas, ctx.state, face.x, face.y, 4);
  }
  draw_particles(ctx, *canvas, figure.state.particles, t, layout.s);
  if (!emote) {
    ctx.state.stroke = Color{1, 1, 1, 0.7f};
    ctx.state.line_width = 1.5;
    Context::stroke_arc(*canvas, ctx.state, layout.cx - 5, layout.gy - 38 * layout.s, 10, 10, spinner_angle(t), 260);
  }
  ctx.restore(*canvas);
  gfx::Image picture = ctx.snapshot();
  ui.set_canvas_image(figure.node, picture ? std::optional(image::Image::from_raster(std::move(picture))) : std::nullopt);
}

void tick(Figure& figure, ui::Ui& ui, std::uint64_t now) {
  auto moving = [&] {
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
  bool changed = std::exchange(figure.was_hovered, false) || ui.window_scale(figure.node) != figure.scale;
  if (!changed && !figure.has_emote) {
    std::lock_guard lock(figure.slot->mutex);
    changed = figure.slot->emote != nullptr;
  }
  if (changed) paint(figure, ui, true);
}

node::NodeId create_with(ui::Ui& ui, const std::filesystem::path& data_dir, const emotes::EmoteOffer& entry,
                         bool still, double width, double height) {
  const node::NodeId node = ui.canvas(width, height).node;
  auto figure = std::make_shared<Figure>(Figure{.state = {.context = Context(width, height)}});
  figure->node = node;
  figure->width = width;
  figure->height = height;
  figure->body = Color::web(entry.accent, 1);
  figure->slot = std::make_shared<EmoteCell>();
  figure->start = dori::clock::steady_now();
  figure->still = still;
  figure->pacing = std::make_shared<double>(still ? kStillMs : kMovingMs);
  figure->slot->emote = emotes::cached(entry);
  if (!figure->slot->emote && entry.anim) {
    emotes::request_animation(data_dir, entry, [slot = figure->slot](const std::shared_ptr<const Emote>& emote) {
      fill_slot(slot, emote);
    });
  }
  ui.set_data(node, figure);
  paint(*figure, ui, still);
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
