// One frame of the world game: the view fields, the first-frame camera,
// the backdrop of the area and the passes in their fixed order.

#include <optional>
#include <span>

#include "dori/world/shared/backdrop.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/world_game/atmosphere.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game {

// Sets the view's size, scale and tile size on the world first, because the camera clamp, the
// visible range and the passes work from them. The kept terrain is prepared before the backdrop,
// whose clip is worked out from it, and the same pointer then goes to draw_tiles. Each later pass
// paints over the earlier ones, so the order of the calls decides what covers what.
void WorldGame::render(shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                       double w, double h, double time) {
  const shared::Saved kept(canvas, state);
  state.image_smoothing = false;
  view_w = w;
  view_h = h;
  scale = draw::view_scale(h);
  // A tile is 16 picture pixels wide, so a scale of 3 gives 48.
  tile_px = scale * 16;
  if (level.dungeon) ensure_dungeon(*level.dungeon);
  if (!camera_placed) {
    cam_x = px + 1.2;
    cam_y = py - 1.6;
    camera_placed = true;
    clamp_camera(*this);
  }
  const draw::Range range = draw::visible_range(*this, area().height());
  const draw::TerrainPicture* terrain = draw::keep_terrain(*this, canvas, state, range);
  {
    // What the kept terrain covers with opaque pixels hides the backdrop:
    // it is drawn only where it shows.
    const int saved = canvas.save();
    // Without kept terrain, or when it hides nothing, no clip is set and the whole backdrop is
    // drawn.
    if (terrain) {
      if (const std::optional<dori_canvas::gfx::Rect> shows = draw::behind_terrain(*this, canvas, *terrain, range)) {
        canvas.clip_boxes(std::span<const dori_canvas::gfx::Rect>(&*shows, 1));
      }
    }
    if (level.dungeon) {
      draw::draw_dungeon_backdrop(*this, canvas, state, w, h, time);
    } else {
      shared::draw_backdrop(shared.palette, canvas, state, w, h, tile_px * cam_x, tile_px * (cam_y - 40), time);
    }
    // Lifts the backdrop's clip, which would otherwise cut the tiles too.
    canvas.restore_to_count(saved);
  }
  draw::draw_tiles(*this, canvas, state, range, time, terrain);
  if (!level.dungeon) draw::draw_canopies(*this, canvas, state, range, time);
  draw::draw_gates(*this, shared, canvas, state, range, time);
  if (level.dungeon) draw::draw_inscription(*this, canvas, state);
  draw::draw_cracks(*this, canvas, state);
  if (shared.active) draw::draw_cursor(*this, canvas, state);
  draw::draw_creatures(*this, canvas, state, time);
  draw::draw_players(*this, shared, canvas, state, time);
  draw::draw_projectiles(*this, canvas, state, time);
  // Ambient and weather run twice: layer 0 before light_frame, which then works over it, and layer
  // 1 after, untouched by it.
  draw::draw_ambient(*this, canvas, state, 0);
  draw::draw_weather(*this, shared, canvas, state, 0, time);
  atmosphere::light_frame(*this, canvas, state, range, time);
  draw::draw_weather(*this, shared, canvas, state, 1, time);
  draw::draw_ambient(*this, canvas, state, 1);
  if (!level.dungeon) atmosphere::draw_light_shafts(*this, canvas, state, time);
  if (shared.active) draw::draw_hud(*this, canvas, state);
}

}  // namespace dori_world::world_game
