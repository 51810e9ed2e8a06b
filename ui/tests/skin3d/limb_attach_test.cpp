/*
 * Puts the skin viewer of a store, skin or outfit page into a pane and checks which limb effects
 * it shows and in which colours. A Wardrobe writes the player's settings to a data folder; an
 * OnPage calls attach on it, and a worker reads the worn items and answers through posted tasks.
 * Because of that, tests pulse until the answer has been taken in before they look at the figure.
 * The last test follows the repeated reading of the settings while the page stays open.
 */
#include <gtest/gtest.h>

#include "dori/testsupport/wait.hpp"
#include "dori/ui/skin3d/limb_fx.hpp"
#include "skin3d/viewer_fixture.hpp"

namespace dori_ui::skin3d::limb_fx {
namespace {

using namespace std::chrono_literals;
namespace wear = dori_core::data::wear;

// A data folder whose player wears bolts on the wrists in red and wind at
// the ankles in hue 121, with the shipped atlas.
struct Wardrobe : testing::WearWorld {
  dori_core::Env env = context();
  // The colours cover three forms: 0x01FF0000 is a direct colour whose low three bytes are the
  // tint, 121 is a hue, and 500 lies beyond the hues and is held at the last one.
  Wardrobe() {
    env.resources_dir = DORI_UI_RESOURCES_DIR;
    wear::WearSettings worn;
    worn.slots = {{"wrist", "fx_voltgloves"}, {"ankle", "fx_galeboots"}, {"hat", "crown"}};
    worn.colors = {{"fx_voltgloves", 0x01FF0000}, {"fx_galeboots", 121}, {"fx_flameboots", 500}};
    settings(worn);
  }
  // Has to be called before the page is built, as attach takes the setting into account.
  void performance_mode() const {
    dori::testsupport::write_file(env.data_dir / "config" / "launcher-settings.json", R"({"performanceMode": true})");
  }
};

// The page's viewer in the pane, once attach has read what it needs.
struct OnPage : testing::ShownViewer {
  // The page is moved out of the parameter inside the callback, so the callback is good for one
  // call.
  explicit OnPage(const Wardrobe& w, Page page, bool slim = false)
      : ShownViewer([&](ui::Ui& ui, node::NodeId host) {
          return attach(ui, host, testing::bytes_of(testing::test_skin_png()), slim, w.env, std::move(page));
        }) {}
  // Null on a page without an effect, so settled checks it before looking further.
  std::shared_ptr<Attached> attached() { return t.ui.data_of<Attached>(*viewer); }
  // Pulses until the worker's answer has been taken in, then one frame more:
  // an answer that lands after a pulse's frame timers ran is taken in by the
  // tasks run at its end, and the limb step puts it on the figure only in
  // the next frame.
  bool settled() {
    const bool decided = dori::testsupport::eventually([&] {
      pulse(30ms);
      return attached() && attached()->decided;
    });
    if (decided) pulse(30ms);
    return decided;
  }
  // Call it only once attached is there. An effect node may exist and still be hidden, so both are
  // asked.
  bool effect_shown() {
    const auto& node = attached()->effect_node;
    return node && handle().sub_scene->borrow()->scene.node(*node).visible;
  }
};

TEST(LimbFxAttach, PagesReadTheirEffectsWithTheLimbEffectColours) {
  Wardrobe w;
  const std::vector<WornEffect> worn = equipped_effects(w.env.data_dir);
  ASSERT_EQ(worn.size(), 2u) << "wrist, then ankle; the hat has no effect";
  EXPECT_EQ(worn[0].name, "voltgloves");
  EXPECT_EQ(worn[0].tint, 0xFF0000);
  EXPECT_EQ(worn[1].name, "galeboots");
  // A stored hue is one above the real one: 121 gives hue 120, a green with equal red and blue. In
  // the same way 360 below gives 359.
  EXPECT_EQ(worn[1].tint, 0x26FF26);
  const std::vector<WornEffect> store = page_effects(StorePage{"fx_flameboots", "flameboots"}, w.env.data_dir);
  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store[0].tint, tint_of_colour(360)) << "500 reads as hue 359";
  EXPECT_TRUE(page_effects(StorePage{"fx_flameboots", std::nullopt}, w.env.data_dir).empty());
  Wardrobe outfit;
  wear::WearSettings bare;
  bare.slots = {{"wrist", "fx_frostgloves"}};
  outfit.settings(bare);
  // The outfit page carries its own folder, and the player's folder given beside it must not win:
  // voltgloves would show up otherwise.
  const std::vector<WornEffect> theirs = page_effects(OutfitPage{90, outfit.env.data_dir}, w.env.data_dir);
  ASSERT_EQ(theirs.size(), 1u) << "the outfit's own folder";
  EXPECT_EQ(theirs[0].name, "frostgloves");
  // No colour is stored for these gloves, and -1 says so.
  EXPECT_EQ(theirs[0].tint, -1);
}

TEST(LimbFxAttach, EachPageShowsItsViewerAndItsEffectsUnlessThePerformanceModeIsOn) {
  for (const bool performance : {false, true}) {
    SCOPED_TRACE(performance);
    Wardrobe w;
    if (performance) w.performance_mode();
    for (const Page& page : {Page{StorePage{"fx_voltgloves", "voltgloves", true}}, Page{SkinPage{40}},
                             Page{OutfitPage{70, w.env.data_dir}}}) {
      SCOPED_TRACE(page.index());
      OnPage v(w, page);
      ASSERT_TRUE(v.viewer);
      EXPECT_EQ(v.t.ui.node(v.pane)->children, std::vector{*v.viewer});
      ASSERT_TRUE(v.settled());
      // In performance mode the decision is still reached, only without an effect node; settled
      // therefore works in both rounds.
      EXPECT_EQ(v.attached()->effect_node.has_value(), !performance);
      EXPECT_EQ(v.effect_shown(), !performance);
    }
  }
  Wardrobe w;
  OnPage behind(w, StorePage{"fx_voltgloves", "voltgloves", true});
  EXPECT_EQ(*behind.handle().yaw, 160) << "back items are seen from behind";
  OnPage front(w, StorePage{"fx_voltgloves", "voltgloves", false});
  EXPECT_EQ(*front.handle().yaw, 25);
}

TEST(LimbFxAttach, AStorePageWithoutAnEffectShowsTheViewerAloneAndNoSkinNothing) {
  Wardrobe w;
  // The crown brings no effect name, so nothing is attached and settled would never come true
  // here.
  OnPage plain(w, StorePage{"crown", std::nullopt});
  ASSERT_TRUE(plain.viewer);
  EXPECT_FALSE(plain.attached()) << "no settings read, no effect";
  const scene3d::view::SubScene::Borrow state = plain.handle().sub_scene->borrow();
  EXPECT_EQ(state->scene.node(plain.handle().model_root).children.size(), 7u) << "six boxes and the relief";

  testing::ShownViewer none([&](ui::Ui& ui, node::NodeId pane) {
    return attach(ui, pane, std::nullopt, false, w.env, SkinPage{});
  });
  EXPECT_FALSE(none.viewer);
  EXPECT_TRUE(none.t.ui.node(none.pane)->children.empty());
}

TEST(LimbFxAttach, ListsAreReadAgainBehindEverySixthProcessedFrame) {
  Wardrobe w;
  OnPage v(w, SkinPage{});
  ASSERT_TRUE(v.settled());
  Attached& a = *v.attached();
  EXPECT_EQ(a.lists, 1u) << "the list read at attach";
  // Waits by running posted tasks alone. A pulse would process a frame and upset the count of six.
  const auto landed = [&](std::uint64_t lists) {
    return dori::testsupport::eventually([&] {
      v.t.ui.run_posted_tasks();
      return a.lists == lists;
    });
  };
  // settled has used up an unknown number of frames, so the first request may come at any of the
  // next seven pulses. From there on the count is exact: five frames without a request, then one
  // with it.
  for (int pulses = 0; pulses < 7 && a.requests == 0; ++pulses) v.pulse(30ms);
  ASSERT_EQ(a.requests, 1u) << "by the seventh processed frame";
  ASSERT_TRUE(landed(2));
  for (int frame = 1; frame < 6; ++frame) {
    v.pulse(30ms);
    EXPECT_EQ(a.requests, 1u) << frame;
  }
  v.pulse(30ms);
  EXPECT_EQ(a.requests, 2u) << "six processed frames later";
  ASSERT_TRUE(landed(3));
  // Taken off in the locker: the effect hides within the next rounds.
  EXPECT_TRUE(v.effect_shown());
  // Only the file changes; the page learns of it by its next reading, hence the pulsing until the
  // effect is hidden.
  w.settings(wear::WearSettings{});
  EXPECT_TRUE(dori::testsupport::eventually([&] {
    v.pulse(30ms);
    return !v.effect_shown();
  }));
}

}  // namespace
}  // namespace dori_ui::skin3d::limb_fx
