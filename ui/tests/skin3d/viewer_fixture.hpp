#pragma once
// A player viewer shown in a window of its own with a fake clock, the
// render gate open, and skins and capes made in code.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"
#include "scene3d/scene_fixture.hpp"
#include "skin3d/wear_fixture.hpp"

namespace dori_ui::testing {

// A classic skin: a skin-coloured head with a brown fringe, a cyan shirt,
// blue trousers; the outer layer a dark hat band and a jacket stripe.
inline std::string test_skin_png() {
  std::vector<std::uint32_t> p(64 * 64, 0);
  const auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) p[static_cast<std::size_t>(y * 64 + x)] = c;
    }
  };
  fill(0, 0, 32, 16, 0xFFC89A78);   // head
  fill(8, 0, 16, 8, 0xFF5A3A22);    // the top of the head: hair
  fill(0, 8, 32, 10, 0xFF5A3A22);   // fringe all round
  fill(9, 12, 10, 13, 0xFF2040A0);  // eyes
  fill(13, 12, 14, 13, 0xFF2040A0);
  fill(16, 16, 40, 32, 0xFF30A0B0);  // body
  fill(40, 16, 56, 32, 0xFFC89A78);  // right arm
  fill(40, 20, 56, 24, 0xFF30A0B0);  // its sleeve
  fill(32, 48, 48, 64, 0xFFC89A78);  // left arm
  fill(32, 52, 48, 56, 0xFF30A0B0);
  fill(0, 16, 16, 32, 0xFF2A3A7A);   // right leg
  fill(16, 48, 32, 64, 0xFF2A3A7A);  // left leg
  fill(32, 8, 64, 10, 0xFF202020);   // hat band, outer layer
  fill(16, 40, 40, 42, 0xFFE0E0E0);  // jacket stripe, outer layer
  return png_of(64, 64, p);
}

// A cape frame: red with a gold border, or one flat colour.
inline skin3d::CapeFrame cape_frame(std::uint32_t delay_ms, std::uint8_t red = 0xC0) {
  skin3d::CapeFrame f;
  f.image.width = 64;
  f.image.height = 32;
  f.image.pixels.resize(64 * 32 * 4);
  for (std::uint32_t y = 0; y < 32; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const bool edge = x == 1 || x == 10 || y == 1 || y == 16;
      std::uint8_t* px = &f.image.pixels[(y * 64 + x) * 4];
      px[0] = edge ? 0xE0 : red;
      px[1] = edge ? 0xB0 : 0x20;
      px[2] = edge ? 0x30 : 0x30;
      px[3] = 0xFF;
    }
  }
  f.delay_ms = delay_ms;
  return f;
}

struct ShownViewer {
  RenderSwitches in_place{false};
  dori::testsupport::FakeClock clock;
  Laid t;
  node::NodeId pane = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {});
  std::optional<node::NodeId> viewer;

  // Any viewer that the maker puts into the pane.
  using Make = std::function<std::optional<node::NodeId>(ui::Ui&, node::NodeId pane)>;
  explicit ShownViewer(const Make& make, double width = 200, double height = 300) {
    render_gate::gate() = render_gate::Gate{};
    t.show(pane, width, height);
    viewer = make(t.ui, pane);
    t.ui.layout();
    t.ui.run_posted_tasks();
  }
  explicit ShownViewer(skin3d::ViewerOptions options, std::string skin = test_skin_png(), bool slim = false,
                       double width = 200, double height = 300)
      : ShownViewer(
            [&](ui::Ui& ui, node::NodeId into) {
              std::optional<node::NodeId> made = skin3d::create_viewer_with(ui, bytes_of(skin), slim, std::move(options));
              if (made) ui.insert_child(into, ui::Ui::kEnd, *made);
              return made;
            },
            width, height) {}
  ~ShownViewer() { render_gate::gate() = render_gate::Gate{}; }
  ShownViewer(const ShownViewer&) = delete;
  ShownViewer& operator=(const ShownViewer&) = delete;

  skin3d::ViewerHandle& handle() { return *t.ui.data_of<skin3d::ViewerHandle>(*viewer); }
  template <class T>
  T& state() {
    return *t.ui.data_of<T>(*viewer);
  }
  double turn() { return handle().sub_scene->borrow()->scene.transform(handle().turn).values[0]; }
  double camera_z() { return handle().sub_scene->borrow()->scene.node(handle().camera).translate[2]; }
  // One frame pulse after the clock moves on.
  void pulse(std::chrono::nanoseconds step) {
    clock.advance(step);
    anim::pulse(t.ui, true);
    t.ui.run_posted_tasks();
  }
  // The SubScene's current picture, rendered on the CPU.
  std::optional<image::Image> picture(double width, double height) {
    const scene3d::view::SubScene::Borrow state = handle().sub_scene->borrow();
    scene3d::ViewParams view;
    view.width = width;
    view.height = height;
    view.camera = state->camera;
    view.antialias = true;
    return scene3d::render_scene_picture(state->scene, state->root, view);
  }
};

}  // namespace dori_ui::testing
