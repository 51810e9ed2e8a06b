#pragma once
// The advent calendar's winter night: a village under a moon and an
// aurora, scrolling snowy hills, a snowman, a street lamp, a decorated
// tree, a string of lights, falling snow, chimney smoke and a sleigh that
// crosses the sky every 42 seconds. It is simulated and drawn on a grid of
// one cell per 3 x 3 view pixels and shown through an ImageView that
// scales it up without smoothing. Everything runs on the UI thread.
//
// The same size always gives the same scene (fixed seed); only the smoke
// draws from the thread's clock-seeded generator (`ui_random`).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/ridgeline_view/view.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::christmas_scene {

// A grid position.
struct Cell {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct LitWindow {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// A light on the tree; its colour index steps round with the time.
struct TreeLight {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t colour = 0;  // 0 to 4
  std::int32_t phase = 0;   // 0 to 6282
};

struct WireBulb {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t colour = 0;  // 0 to 4
};

struct Puff {
  double x = 0;
  double y = 0;
  double age = 0;  // seconds
  double seed = 0;
};

struct Flake {
  double x = 0;
  double y = 0;
  double speed = 0;  // cells a second
  std::int32_t size = 0;  // 0 to 2
  double phase = 0;
};

struct Star {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t brightness = 0;  // 25 to 84
  std::int32_t phase = 0;       // 0 to 627
  bool sparkle = false;
};

// One scene: its grid, the layers drawn once, the frame drawn every tick
// and what moves. Buffers hold width x height 0xAARRGGBB words by rows.
struct Scene {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> base;     // sky and moon, opaque
  std::vector<std::uint32_t> overlay;  // the village and all that stands still; 0 is empty
  std::vector<std::uint32_t> frame;    // what shows
  std::vector<std::int32_t> far_hills;   // the top row of each band, per column
  std::vector<std::int32_t> near_hills;
  std::vector<LitWindow> windows;
  std::vector<TreeLight> garland;
  std::vector<WireBulb> wire_bulbs;
  std::vector<Cell> chimneys;
  std::vector<Puff> puffs;
  std::vector<Flake> flakes;
  std::vector<Star> stars;
  double time = 0;  // seconds since the scene began
  double smoke_timer = 0;
  double sleigh_offset = 9.0;
  Cell lamp;  // the centre of the lamp's glow
  Cell star;  // the tree-top star
};

// What the chart view takes from a scene builder: the animation (added,
// not played), the root, the anchor at 0.735 of the width and the ground
// line in view pixels.
using BuiltScene = ridgeline_view::SceneOut;

// What one animation step holds: the scene, the ImageView showing it and
// the monotonic time of the previous tick (empty before the first).
struct Step {
  std::shared_ptr<Scene> scene;
  node::NodeId view;
  std::shared_ptr<std::optional<dori::clock::SteadyTime>> previous;
};

// The scene for a view of that size, its ImageView in a mouse-transparent
// pane and its endless ~30 Hz animation. Fits `View::set_scene_builder`.
BuiltScene build(ui::Ui& ui, double width, double height);
// The scene of a view of that size with its first frame composed.
Scene paint(double width, double height);
// Composes `frame` for the scene's time.
void render_frame(Scene& scene);
// A picture of `frame`.
std::optional<image::Image> to_image(const Scene& scene);
// Advances by the monotonic time since the previous tick (1/30 s the first
// time, at most 0.1 s, 0 should the clock go back), composes the frame and
// shows it.
void tick(const Step& step, ui::Ui& ui);

}  // namespace dori_ui::christmas_scene
