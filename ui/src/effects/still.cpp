/*
 * Makes a still picture of a kill effect by running it for a fixed number of steps from a new
 * state and drawing the frame it has reached. A picture is looked up by a key of effect, look and
 * size first, and one that was drawn goes into the same cache. Failures return nullopt before the
 * insert, so a later call tries again.
 */
#include "dori/ui/effects/still.hpp"

#include <cstdio>

#include "dori/canvas/context.hpp"
#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/draw_list.hpp"

namespace dori_ui::effects {

namespace {

constexpr float kStep = 0.033333335f;
// kFaceX and kFaceZ are sin(0.45) and -cos(0.45) written out, so a new yaw needs new values in
// both.
constexpr double kYaw = 0.45;
// The facing pair towards a camera at yaw 0.45.
constexpr float kFaceX = 0.43496552f;
constexpr float kFaceZ = -0.90044713f;

}  // namespace

namespace kill {

// Steps of kStep, 1/30 of a second, to run before the still: 30 ticks reach 1 second, 17 about
// 0.57. A kind past the table gets the first entry.
int preroll_ticks(Kind kind) {
  static constexpr int kTicks[kKinds] = {8, 17, 30, 48, 18, 30, 20, 30, 20, 30,
                                         36, 4, 30, 8, 30, 14, 20, 29, 27, 29};
  return kind < kKinds ? kTicks[kind] : kTicks[0];
}

}  // namespace kill

std::string still_key(kill::Kind kind, const aura_fx::Settings& look, double width, double height) {
  std::string name;
  kill::kind_name(kind, name);
  // An effect without a name is keyed by its number, so two such effects don't share a picture.
  return "killfx:" + picture_key(name.empty() ? std::to_string(kind) : name, look, width, height);
}

std::optional<CachedPicture> render_frame_cached(const dori_core::Env& atlas, kill::Kind kind,
                                                 const aura_fx::Settings& look, double width, double height) {
  const std::string key = still_key(kind, look, width, height);
  if (auto hit = cache_get(key)) return hit;
  std::vector<DrawCmd> cmds;
  try {
    const kill::FxRef fx = kill::new_state(kind);
    fx->face_x = kFaceX;
    fx->face_z = kFaceZ;
    for (int i = 0; i < kill::preroll_ticks(kind); ++i) kill::advance(*fx, kStep);
    cmds = kill::draw_frame(*fx, look.color, width, height, kYaw);
  } catch (const java::EffectFault& e) {
    // Only an EffectFault is turned into an empty result; other exceptions pass to the caller.
    std::fprintf(stderr, "[ui] kill effect %d failed in its still: %s\n", static_cast<int>(kind), e.what());
    return std::nullopt;
  }
  dori_canvas::context::Context ctx(width, height);
  auto* canvas = ctx.canvas();
  if (!canvas) return std::nullopt;
  aura_fx::render_draw_list(&atlas, *canvas, ctx.state, cmds, false, true);
  aura_fx::render_draw_list(&atlas, *canvas, ctx.state, cmds, true, true);
  auto raster = ctx.snapshot();
  if (raster.width() <= 0 || raster.height() <= 0) return std::nullopt;
  CachedPicture record{image::Image::from_raster(std::move(raster)), 0, 0, next_picture_serial()};
  record.width = static_cast<std::int64_t>(record.picture.width());
  record.height = static_cast<std::int64_t>(record.picture.height());
  cache_insert(key, record);
  return record;
}

}  // namespace dori_ui::effects
