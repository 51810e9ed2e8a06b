// The wings item page headless in the main window's shell: the style lines
// and the kicker, the still picture and the motion bar while signed out,
// the figure wearing the flying wings once the cached skin is known, the
// motion bar moving them, and the store's price, equip and take-off.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/wings_page.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/item_page_fixture.hpp"
#include "start/locker_open.hpp"
#include "start/wing_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace data = dori_core::data;
using item_pages::WingsStage;

// A catalogue of three wings with model files: a tentacle pair in the "duo"
// collection, a bat pair in a collection the catalogue does not list and a
// crystal pair in none.
struct WingsWorld : ItemWorld {
  WingsWorld() {
    screens::cosmetic_ui::forget_cached_skin();
    const auto [mesh, texture] = write_wing_files(shell.data_dir());
    const dori_core::Json files = {{"mesh", mesh}, {"texture", texture}};
    dori_core::Json catalogue = {
        {"collections", {{{"id", "duo"}, {"name", "Deep Sea"}}}},
        {"items",
         {{{"id", "wings_squid"}, {"type", "wings"}, {"name", "Squid"}, {"style", "tentacle"}, {"collection", "duo"},
           {"description", "Eight arms, two wings."}, {"accent", "#7a5cff"}, {"price", 1500}, {"inStore", true},
           {"files", files}},
          {{"id", "wings_night"}, {"type", "wings"}, {"name", "Night"}, {"style", "bat"}, {"collection", "gone"},
           {"price", 900}, {"inStore", true}, {"files", files}},
          {{"id", "wings_prism"}, {"type", "wings"}, {"name", "Prism"}, {"style", "crystal"}, {"price", 1200},
           {"inStore", true}, {"files", files}}}}};
    data::catalog::install(env(), std::move(catalogue));
  }
  ~WingsWorld() {
    (void)shell.world.settle();
    screens::cosmetic_ui::forget_cached_skin();
  }
  const dori_core::Env& env() { return shell.app->env(); }
  data::wings::Wing wing(const std::string& id) {
    auto found = data::wings::find(env(), id);
    EXPECT_TRUE(found) << id;
    return found.value_or(data::wings::Wing{});
  }
  void show(const data::wings::Wing& w) {
    item_pages::show_wings(shell.app, ui(), w);
    page = shell.shown_page();
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
  }
  NodeId stage() { return stage_with<WingsStage>(); }
  std::shared_ptr<WingsStage> state() { return ui().data_of<WingsStage>(stage()); }
  NodeId motion(const std::string& text) { return find(text).value_or(NodeId{}); }
  std::vector<std::string> lit() {
    std::vector<std::string> out;
    for (const NodeId b : state()->buttons) {
      if (ui().has_class(b, "segmented-button-active")) out.push_back(ui().text(b));
    }
    return out;
  }
  std::uint8_t mode() { return state()->wings->second->borrow()->mode; }
  bool flying() {
    const auto s = state();
    return s && s->wings && s->wings->second->borrow()->wing.has_value();
  }
};

TEST(WingsPage, StyleLinesByExactWordAndTheKicker) {
  const struct {
    const char* style;
    const char* line;
  } lines[] = {{"tentacle", "Writhing tentacles that curl and whip one by one"},
               {"crystal", "Stiff, slow and heavy wingbeats"},
               {"bat", "Leathery, snappy wingbeats"},
               {"Tentacle", "Soft, flowing feathers"},
               {"BAT", "Soft, flowing feathers"},
               {"feathered", "Soft, flowing feathers"},
               {"", "Soft, flowing feathers"}};
  for (const auto& l : lines) EXPECT_EQ(item_pages::wing_style_line(l.style), l.line) << l.style;

  WingsWorld w;
  EXPECT_EQ(item_pages::wings_kicker(w.env(), w.wing("squid")), "Wings  \u00b7  Deep Sea");
  EXPECT_EQ(item_pages::wings_kicker(w.env(), w.wing("night")), "Wings") << "a collection the catalogue lacks";
  EXPECT_EQ(item_pages::wings_kicker(w.env(), w.wing("prism")), "Wings") << "no collection";
}

TEST(WingsPage, SignedOutKeepsThePictureAndTheMotionClicksOnlyMoveTheHighlight) {
  WingsWorld w;
  w.sign_out();
  w.show(w.wing("squid"));
  EXPECT_EQ(item_pages::last_shown(), (item_pages::Shown{"wings", "squid"}));
  EXPECT_EQ(w.shell.app->state().borrow()->page, "store");
  EXPECT_TRUE(w.find("Sign in to see them on your own skin"));
  EXPECT_FALSE(w.find("Drag to rotate  \u00b7  scroll to zoom"));
  EXPECT_TRUE(w.find("Wings  \u00b7  Deep Sea"));
  EXPECT_TRUE(w.find("Writhing tentacles that curl and whip one by one, animated with how you move"));
  EXPECT_TRUE(w.find("Size, height, spread and flap speed adjustable in-game"));
  const NodeId stage = w.stage();
  const auto* node = w.ui().node(stage);
  EXPECT_GE(node->width, 320);
  EXPECT_GE(node->height, 380);
  ASSERT_EQ(w.ui().children(stage).size(), 1u) << "the picture";
  EXPECT_EQ(w.ui().node(w.ui().children(stage).front())->type_name, "ImageView");

  const auto state = w.state();
  ASSERT_EQ(state->buttons.size(), 6u);
  std::vector<std::string> texts;
  for (const NodeId b : state->buttons) {
    texts.push_back(w.ui().text(b));
    EXPECT_TRUE(w.ui().has_class(b, "segmented-button"));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Idle", "Walk", "Fly", "Glide", "Sneak", "Swim"}));
  EXPECT_EQ(w.lit(), std::vector<std::string>{"Fly"});
  expect_description(describe_subtree(w.ui(), w.page), "wings_page_signed_out");

  for (const char* press : {"Swim", "Idle", "Idle"}) {
    w.ui().fire_action(w.motion(press));
    EXPECT_EQ(w.lit(), std::vector<std::string>{press});
  }
  EXPECT_FALSE(state->wings) << "no figure, no wings";
  w.settle();
  EXPECT_EQ(w.ui().children(stage).size(), 1u) << "the picture stays for good";
  EXPECT_FALSE(state->viewer);
}

TEST(WingsPage, ACachedSkinPutsTheFigureWithFlyingWingsInPlaceOfThePicture) {
  WingsWorld w;
  w.cache_skin();
  const std::size_t fetches = w.server().count("GET", "/minecraft/profile");
  w.show(w.wing("night"));
  EXPECT_TRUE(w.find("Drag to rotate  \u00b7  scroll to zoom"));
  EXPECT_TRUE(w.find("Leathery, snappy wingbeats, animated with how you move"));
  EXPECT_TRUE(w.find("Wings"));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.flying(); })) << "the wings never came onto the figure";
  const auto state = w.state();
  ASSERT_TRUE(state->viewer);
  EXPECT_EQ(w.ui().children(w.stage()), std::vector<NodeId>{*state->viewer}) << "the picture went";
  EXPECT_EQ(w.mode(), item_pages::kFlyMotion);
  EXPECT_EQ(w.server().count("GET", "/minecraft/profile"), fetches) << "the cached skin, no fetch";

  const struct {
    const char* press;
    std::uint8_t mode;
  } presses[] = {{"Glide", 3}, {"Idle", 0}, {"Swim", 5}, {"Walk", 1}, {"Sneak", 4}, {"Fly", 2}};
  for (const auto& p : presses) {
    w.ui().fire_action(w.motion(p.press));
    EXPECT_EQ(w.mode(), p.mode) << p.press;
    EXPECT_EQ(w.lit(), std::vector<std::string>{p.press});
  }
  w.ui().fire_action(w.motion("Glide"));
  w.settle();
  expect_description(describe_subtree(w.ui(), w.page), "wings_page_signed_in");

  // A rebuild starts again from the picture and "Fly".
  w.shell.app->reload_page(w.ui());
  w.page = w.shell.shown_page();
  EXPECT_EQ(w.lit(), std::vector<std::string>{"Fly"});
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.flying(); }));
  EXPECT_EQ(w.mode(), item_pages::kFlyMotion);

  // Leaving the page drops the stage and its wings.
  std::weak_ptr<WingsStage> stage = w.state();
  std::weak_ptr<dori_ui::wings3d::WingsCell> cell = w.state()->wings->second;
  w.shell.app->navigate(w.ui(), "home");
  EXPECT_TRUE(w.shell.settle_motion());
  w.settle();
  EXPECT_FALSE(w.ui().live(w.page)) << "the page went";
  EXPECT_TRUE(stage.expired());
  EXPECT_TRUE(cell.expired());
}

TEST(WingsPage, TheStageDrawsOnlyWhileOnScreen) {
  WingsWorld w;
  w.cache_skin();
  w.show(w.wing("squid"));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.flying(); }));
  const auto state = w.state();
  const auto tick = [&] { return state->wings->second->borrow()->last_tick; };
  const auto moved_on = [&] {
    const auto before = tick();
    return w.shell.world.pulse_until([&] { return tick() && tick() != before; });
  };
  ASSERT_TRUE(moved_on()) << "the wings move while shown";
  w.ui().set_visible(*state->viewer, false);
  w.shell.world.pulses(2);
  const auto hidden = tick();
  w.shell.world.pulses(20);
  EXPECT_EQ(tick(), hidden) << "off screen the stage is not stepped";
  w.ui().set_visible(*state->viewer, true);
  EXPECT_TRUE(moved_on()) << "back on screen it goes on";
}

TEST(WingsPage, AnUnreadableSkinKeepsThePicture) {
  WingsWorld w;
  screens::figure::Skin skin;
  skin.png = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
  screens::cosmetic_ui::set_cached_skin(w.shell.app->account()->uuid, skin);
  w.show(w.wing("prism"));
  w.settle();
  const auto state = w.state();
  EXPECT_FALSE(state->viewer);
  ASSERT_EQ(w.ui().children(w.stage()).size(), 1u);
  EXPECT_EQ(w.ui().node(w.ui().children(w.stage()).front())->type_name, "ImageView");
  w.ui().fire_action(w.motion("Walk"));
  EXPECT_EQ(w.lit(), std::vector<std::string>{"Walk"});
}

TEST(WingsPage, TheStorePriceEquipAndTakeOff) {
  WingsWorld w;
  w.sign_out();
  w.store().change_fields([](social_store::StoreState::Fields& f) { f.prices["wings_prism"] = 700; });
  w.show(w.wing("prism"));
  EXPECT_TRUE(w.find("Buy for 700")) << "the store's price replaces the item's";

  w.set_wallet(5000, {"wings_prism"});
  w.show(w.wing("prism"));
  w.ui().fire_action(w.main_button());
  w.worn_written();
  EXPECT_EQ(data::wings::equipped(w.env().data_dir), std::optional<std::string>("prism"));
  w.show(w.wing("prism"));
  w.ui().fire_action(w.main_button());
  w.worn_written();
  EXPECT_EQ(data::wings::equipped(w.env().data_dir), std::nullopt);
}

// The page signed out at scale 1: the picture's place, the motion bar over
// the hint, the texts and the card.
TEST(WingsPage, Picture) {
  WingsWorld w;
  w.sign_out();
  w.show(w.wing("squid"));
  w.ui().fire_action(w.motion("Glide"));
  w.ui().set_fixed_clock(0);
  w.shell.world.pulses(60);
  w.ui().layout();
  const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "wings_page_signed_out_x1"));
  w.ui().set_fixed_clock(std::nullopt);
}

}  // namespace
}  // namespace dori_launcher::testing
