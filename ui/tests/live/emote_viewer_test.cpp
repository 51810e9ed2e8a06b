// An emote viewer on a live page: it plays while the page is shown and
// stops once the page is left, while the window goes on painting another.
// Run under Xvfb by CTest (xvfb-run).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dori/ui/image.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/on_ui.hpp"
#include "live/open_at.hpp"
#include "live/x_screen.hpp"

namespace dori_ui::app {
namespace {

using node::NodeId;

std::vector<std::uint8_t> plain_skin_png() {
  std::vector<std::uint32_t> pixels(64 * 64, 0xFFB07040);
  return *image::Image::from_argb(64, 64, pixels)->encode_png();
}

// Half a second of arms going up and down, a note at its start.
std::shared_ptr<const dori_core::data::emotes::Emote> waving_emote() {
  auto e = std::make_shared<dori_core::data::emotes::Emote>();
  e->frame_count = 16;
  e->fps = 30;
  e->loop = true;
  for (std::uint32_t f = 0; f < e->frame_count; ++f) {
    dori_core::data::emotes::Pose pose{};
    pose[2 * 6 + 0] = -5, pose[2 * 6 + 1] = 2, pose[3 * 6 + 0] = 5, pose[3 * 6 + 1] = 2;
    pose[4 * 6 + 0] = -1.9f, pose[4 * 6 + 1] = 12, pose[5 * 6 + 0] = 1.9f, pose[5 * 6 + 1] = 12;
    pose[2 * 6 + 5] = 0.15f * static_cast<float>(f);
    e->frames.insert(e->frames.end(), pose.begin(), pose.end());
  }
  dori_core::data::emotes::FxEvent note;
  note.shape = "note";
  note.count = 1;
  e->events.push_back(note);
  return e;
}

TEST(LiveWindow, AnEmoteViewerPlaysOnItsPageAndStopsWhenThePageIsLeft) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  render_gate::gate() = render_gate::Gate{};
  ui::Ui ui;
  const NodeId stage = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {});
  ui.set_pref_size(stage, 200, 300);
  const NodeId root = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {stage});
  const auto slot = std::make_shared<emote_figure::EmoteCell>();
  emote_figure::fill_slot(slot, waving_emote());
  const std::vector<std::uint8_t> skin = plain_skin_png();
  const std::optional<NodeId> viewer = skin3d::emote::create_emote_viewer(
      stage, slot, [](ui::Ui& u, NodeId target, NodeId v) { u.replace_children(target, {v}); })(ui, skin, false);
  ASSERT_TRUE(viewer);
  const auto state = ui.data_of<skin3d::emote::EmoteViewerState>(*viewer);
  // The page the player goes to: a turning player viewer keeps the window painting.
  const NodeId other = *skin3d::create_viewer_with(ui, skin, false, {});
  ui.set_pref_size(other, 200, 300);
  const std::size_t window = testing::open_window_at(ui, root, "dori-emote", 240, 320, 100, 100);
  render_gate::install(ui, window);
  render_gate::open(ui);  // the player at work in the window: the turning viewer keeps going

  testing::XSideChecks checks;  // the X side's thread only
  std::thread x_side([&, wake = ui.waker()] {
    checks.expect(testing::first_frame_painted(wake), "a first frame");
    checks.expect(testing::until_on_ui(wake, [&](ui::Ui&) { return state->frames > 20 && !state->particles.empty(); }),
                  "the emote plays and throws its notes");
    std::uint64_t left_at = 0;
    testing::on_ui(wake, [&](ui::Ui& u) {
      u.detach(stage);
      u.replace_children(root, {other});
      left_at = state->frames;
    });
    for (int i = 0; i < 10; ++i) {
      std::uint64_t painted = 0;
      testing::on_ui(wake, [&](ui::Ui& u) { painted = u.paint_frames(); });
      checks.expect(testing::until_on_ui(wake, [painted](ui::Ui& u) { return u.paint_frames() > painted; }), "paints");
    }
    bool stopped = false;
    testing::on_ui(wake, [&](ui::Ui&) { stopped = state->frames == left_at; });
    checks.expect(stopped, "no emote frame once the page is left");
    wake.post([](ui::Ui& u) { u.close_window(0); });
  });
  testing::run_with_x_side(ui, x_side, checks);
  ui.remove(stage);
}

}  // namespace
}  // namespace dori_ui::app
