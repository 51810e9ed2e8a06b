#include "dori/launcher/widgets/toast.hpp"
#include "dori/launcher/widgets/fade_out.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::widgets {
namespace {

using namespace std::chrono_literals;
using dori_ui::node::NodeId;

TEST(Toast, CueByIconInAnyCase) {
  const struct {
    const char* icon;
    const char* cue;
  } cases[] = {{"warning", "notify"}, {"Check", "confirm"}, {"X", "error"},  {"done", "confirm"},
               {"warn", "error"},     {"ALERT", "error"},   {"close", "error"}, {"info", "notify"},
               {"gift", "notify"}};
  for (const auto& c : cases) EXPECT_EQ(toast_cue(c.icon), c.cue) << c.icon;
}

struct Window {
  dori::testsupport::FakeClock clock;
  dori_ui::ui::Ui ui;
  NodeId page = ui.region();
  NodeId root = ui.stack_pane({page});
  Window() { dori_ui::testing::add_window(ui, root); }
  void run_ms(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock.advance(10ms);
      dori_ui::anim::pulse(ui, false);
    }
  }
};

TEST(Toast, LivesOnTheWindowRootFor3120Ms) {
  Window w;
  toast(w.ui, w.page, "check", "#3DDC97", "Saved");
  ASSERT_EQ(w.ui.children(w.root).size(), 2u);
  const NodeId row = w.ui.children(w.root).back();
  const dori_ui::node::Node* n = w.ui.node(row);
  EXPECT_TRUE(n->mouse_transparent);
  EXPECT_EQ(n->opacity, 0);
  EXPECT_EQ(n->translate_y, 16);
  const NodeId badge = w.ui.children(row).front();
  ASSERT_TRUE(w.ui.node(badge)->inline_style);
  EXPECT_EQ(*w.ui.node(badge)->inline_style, "-fx-background-color: #3DDC9724; -fx-background-radius: 8;");
  EXPECT_EQ(w.ui.text(w.ui.children(row).back()), "Saved");
  w.run_ms(3050);
  EXPECT_TRUE(w.ui.live(row));
  w.run_ms(200);
  EXPECT_FALSE(w.ui.live(row));
  EXPECT_EQ(w.ui.children(w.root).size(), 1u);
}

// Every later animation searches the records for a free slot: a toast
// that has gone leaves none of its own behind.
TEST(Toast, AFinishedToastLeavesNoAnimationRecord) {
  Window w;
  const auto live_records = [&] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < w.ui.animation_count(); ++i) n += w.ui.animation(i) != nullptr;
    return n;
  };
  const std::size_t before = live_records();
  for (int i = 0; i < 50; ++i) toast(w.ui, w.page, "info", "#5aa9ff", "Toast " + std::to_string(i));
  EXPECT_GE(live_records(), before + 50);
  w.run_ms(3300);
  EXPECT_EQ(w.ui.children(w.root).size(), 1u);
  EXPECT_EQ(live_records(), before);
}

TEST(Toast, AnAnchorInNoWindowShowsNothing) {
  Window w;
  const NodeId loose = w.ui.region();
  toast(w.ui, loose, "info", "#5aa9ff", "Nothing");
  EXPECT_EQ(w.ui.children(w.root).size(), 1u);
}

TEST(FadeOut, TheNodeGoesAfter160MsAndAGoneNodeIsLeftAlone) {
  Window w;
  const NodeId extra = w.ui.region();
  w.ui.insert_child(w.root, dori_ui::ui::Ui::kEnd, extra);
  fade_out_and_remove(w.ui, extra);
  w.run_ms(140);
  EXPECT_TRUE(w.ui.live(extra));
  w.run_ms(60);
  EXPECT_FALSE(w.ui.live(extra));
  EXPECT_EQ(w.ui.children(w.root).size(), 1u);
  const std::size_t animations = w.ui.animation_count();
  fade_out_and_remove(w.ui, extra);
  EXPECT_EQ(w.ui.animation_count(), animations);
}

TEST(FadeOut, ANodeDestroyedDuringTheFadeIsLeftAloneAtItsEnd) {
  Window w;
  const NodeId doomed = w.ui.region();
  w.ui.insert_child(w.root, dori_ui::ui::Ui::kEnd, doomed);
  int ends = 0;
  fade_out_and_remove(w.ui, doomed, 220, [&ends](dori_ui::ui::Ui&) { ++ends; });
  w.run_ms(100);
  w.ui.destroy(doomed);
  // Its slot serves a new node before the fade ends: the new one stays.
  const NodeId next = w.ui.region();
  w.ui.insert_child(w.root, dori_ui::ui::Ui::kEnd, next);
  w.run_ms(200);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(w.ui.live(next));
  EXPECT_EQ(w.ui.children(w.root).size(), 2u);
}

}  // namespace
}  // namespace dori_launcher::widgets
