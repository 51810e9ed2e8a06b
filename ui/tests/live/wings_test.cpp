// A wings viewer on a live page: it animates while the page is shown and
// stops once the page is left. Run under Xvfb by CTest (xvfb-run).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dori/ui/anim/step.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/on_ui.hpp"
#include "live/open_at.hpp"
#include "live/x_screen.hpp"
#include "wings3d/wing_scene.hpp"

namespace dori_ui::app {
namespace {

using node::NodeId;
using scene3d::view::SubScene;

// The viewer is built on this thread, and a second thread plays the user. That thread does its
// reads and the page swap in functions handed over through the waker, so the UI and the wing state
// are not touched from two threads at once.
TEST(LiveWindow, AWingsViewerAnimatesWhileItsPageIsShownOnly) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  // The gate is global state: a value left by an earlier test could satisfy the wait on effective
  // below.
  render_gate::gate() = render_gate::Gate{};
  wings3d_test::WingFolders folders{{"neon"}};
  folders.write_wing("neon", {wings3d_test::square_part(1), wings3d_test::square_part(-1)});
  ui::Ui ui;
  scene3d::Scene3D scene;
  const scene3d::SceneNodeId top = scene.add_node(scene3d::Group{});
  const scene3d::SceneNodeId camera = scene.add_node(scene3d::Camera{});
  scene.node(camera).translate = {0, -8, -60};
  scene.attach(top, camera);
  scene3d::add_viewer_lights(scene, top);
  auto [sub, wings] = wings3d::create(ui, folders.env, SubScene::create(ui, std::move(scene), top, camera), top);
  wings->borrow()->mode = 2;
  wings3d::set_look(sub, wings, ui, "neon");
  ui.set_pref_size(sub->host, 160, 120);
  const NodeId page = ui.create({}, "VBox", {}, {sub->host});
  // Built now but left out of the tree, so that the swap below only has to exchange the children
  // of root.
  const NodeId other = ui.region();
  const NodeId root = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {page});
  const std::size_t window = testing::open_window_at(ui, root, "dori-wings", 200, 160, 100, 100);
  render_gate::install(ui, window);

  testing::XSideChecks checks;  // the X side's thread only
  std::thread x_side([&, wake = ui.waker(), w = wings] {
    // The tick of the last wing frame, or 0 as long as there was none; two equal readings mean
    // that no frame ran between them.
    const auto frames = [&wake, &w] {
      std::uint64_t at = 0;
      testing::on_ui(wake, [&at, &w](ui::Ui&) { at = w->borrow()->last_tick.value_or(0); });
      return at;
    };
    const auto pulses = [&wake] {
      std::uint64_t n = 0;
      testing::on_ui(wake, [&n](ui::Ui& u) { n = u.anim_clock().pulses; });
      return n;
    };
    checks.expect(testing::first_frame_painted(wake), "a first frame");
    testing::xdotool({"search", "--name", "^dori-wings$", "windowfocus"});
    // Wings that never moved would pass the standstill check below as well, so movement has to be
    // proved first.
    checks.expect(testing::until_on_ui(
                      wake, [&w](ui::Ui&) { return render_gate::gate().effective && w->borrow()->clocks.wall > 0.1; }),
                  "the wings move while the page is shown");
    testing::on_ui(wake, [root, other](ui::Ui& u) { u.replace_children(root, {other}); });
    // Two pulses of grace let a frame already under way at the swap finish before the tick is
    // noted. With the count at 40, the wait ends at 42 or later.
    const std::uint64_t after = pulses() + 2;
    checks.expect(testing::until_on_ui(wake, [after](ui::Ui& u) { return u.anim_clock().pulses >= after; }),
                  "pulses after the page was left");
    const std::uint64_t left = frames();
    // The pulse count must go on rising here: an unchanged tick proves nothing if the whole
    // animation clock has stopped.
    const std::uint64_t later = pulses() + 3;
    checks.expect(testing::until_on_ui(wake, [later](ui::Ui& u) { return u.anim_clock().pulses >= later; }),
                  "pulses while the page is away");
    checks.expect(frames() == left, "no wing frame once the page is left");
    // Comes last, since the readings above need a UI that still answers.
    wake.post([](ui::Ui& u) { u.close_window(0); });
  });
  testing::run_with_x_side(ui, x_side, checks);
}

}  // namespace
}  // namespace dori_ui::app
