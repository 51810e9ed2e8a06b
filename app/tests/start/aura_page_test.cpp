// The aura item page and its stage, headless in the main window's shell:
// the card framing, the card of a built-in aura and the figure once the
// account's skin is known, the look panel feeding the stage before any
// save, the texts signed in and out, and the page's picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "dori/core/data/auras.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/aura_stage.hpp"
#include "dori/ui/aura_fx/attach.hpp"
#include "dori/ui/effects/aura.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/item_page_fixture.hpp"
#include "start/locker_open.hpp"

namespace dori_launcher::testing {
namespace {

namespace data = dori_core::data;
using item_pages::AuraStageState;

// The fixture opens an aura's item page in the shell and finds the stage's state for the checks.
// The skin cache is emptied through a free function, so what it holds could outlast one world. It
// is emptied at both ends: no test starts with a figure left by another, and none leaves one
// behind.
struct AuraWorld : ItemWorld {
  explicit AuraWorld(bool worn_read = true) : ItemWorld(5000, worn_read) {
    screens::cosmetic_ui::forget_cached_skin();
  }
  // Settling comes before the second emptying, so that work still under way has ended when the
  // cache is cleared and cannot fill it again afterwards.
  ~AuraWorld() {
    (void)shell.world.settle();
    screens::cosmetic_ui::forget_cached_skin();
  }
  const dori_core::Env& env() { return shell.app->env(); }
  // An id the built-in list does not hold gets a made-up aura under that same id. The last store
  // case uses this to open a page whose aura has no particle kind.
  data::auras::Aura aura(const std::string& id = "orbit") {
    if (auto found = data::auras::find(env(), id)) return *found;
    data::auras::Aura a;
    a.id = id;
    a.name = "Odd Glow";
    a.description = "Not one of ours.";
    a.accent = "#44aaff";
    return a;
  }
  // The page node is noted before the motion settles. A page that is rebuilt while settling gets
  // another node, so the test of that rebuild does not come through here and sets page itself. The
  // closing layout gives the bounds checks their sizes.
  void show(const data::auras::Aura& a) {
    item_pages::show_aura(shell.app, ui(), a);
    page = shell.shown_page();
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
  }
  NodeId stage() { return stage_with<AuraStageState>(); }
  // The state is found through the page shown last, so ask for it again after each show; one kept
  // from before belongs to the earlier page.
  std::shared_ptr<AuraStageState> state() { return ui().data_of<AuraStageState>(stage()); }
};

TEST(AuraStage, KindsAndFramingOfTheCard) {
  const struct {
    const char* id;
    std::optional<std::uint32_t> kind;
  } kinds[] = {{"orbit", 0},   {"ember", 1},  {"pyjama", 27}, {"lucky", 28},
               {"payday", 29}, {"isles", 36}, {"storm_x", {}}};
  // An id with no effect gives an empty optional rather than 0, which is orbit's index.
  for (const auto& k : kinds) EXPECT_EQ(dori_ui::effects::effect_index(k.id), k.kind) << k.id;

  // Half the card's height, 230 of 460, over the tangent of 15 degrees gives about 858.4 pixels.
  // Divided by the distance this is the scale: about 9.04 pixels a scene unit at 95, and about
  // 13.55 at 95 / 1.5.
  const double focal = 230 / std::tan(15 * M_PI / 180);
  const struct {
    std::uint32_t kind;
    double distance;
    double floor_y;
  } cases[] = {{0, 95, 224},
               {28, 95, 224},
               {27, 95, 224 + focal * 5.599999904632568 / 95},
               {29, 95 / 1.5, 220 + focal * 5 / (95 / 1.5)},
               {36, 95 / 1.5, 220 + focal * 5 / (95 / 1.5)}};
  // The stage of 420 by 480 leaves a card 20 smaller each way. For kind 27 the floor lies at 224 +
  // 858.4 * 5.6 / 95, about 274.6; for kinds 29 and 36 at 220 + 858.4 * 5 / 63.33, about 287.8.
  for (const auto& c : cases) {
    const item_pages::AuraFraming f = item_pages::aura_framing(c.kind, 420, 480);
    EXPECT_DOUBLE_EQ(f.width, 400) << c.kind;
    EXPECT_DOUBLE_EQ(f.height, 460) << c.kind;
    EXPECT_DOUBLE_EQ(f.centre_x, 200) << c.kind;
    EXPECT_NEAR(f.distance, c.distance, 1e-9) << c.kind;
    EXPECT_NEAR(f.floor_y, c.floor_y, 1e-9) << c.kind;
    EXPECT_NEAR(f.scale, focal / c.distance, 1e-9) << c.kind;
  }
  // Pyjama's panel stands 5.6 scene units lower than orbit's.
  const auto low = item_pages::aura_framing(27, 420, 480);
  const auto plain = item_pages::aura_framing(0, 420, 480);
  // Dividing by the scale turns pixels back into scene units. The long number is 5.6 as a float
  // widened to double; a plain 5.6 differs by about 1e-7 and would miss the tolerance of 1e-9.
  EXPECT_NEAR((low.floor_y - plain.floor_y) / plain.scale, 5.599999904632568, 1e-9);
}

TEST(AuraPage, SignedOutShowsTheCardForGoodAndTheSignInHint) {
  AuraWorld w;
  // Signing out comes before the page is built, so there is no account whose skin could replace
  // the card.
  w.sign_out();
  w.show(w.aura("pyjama"));
  EXPECT_TRUE(w.find("Sign in to see it on your own skin"));
  EXPECT_TRUE(w.find("Auras"));
  EXPECT_TRUE(w.find("Seen by every Dori Client player"));
  EXPECT_TRUE(w.find("Your colour, size, speed and density"));
  const NodeId stage = w.stage();
  w.expect_unframed(stage, 420, 480);
  const auto state = w.state();
  ASSERT_TRUE(state->card);
  EXPECT_EQ(state->kind, std::optional<std::uint32_t>(27));
  const auto layers = w.ui().children(*state->card);
  ASSERT_EQ(layers.size(), 3u) << "back, panel and front canvases";
  EXPECT_TRUE(w.ui().node(*state->card)->mouse_transparent) << "drags reach the stage";
  ASSERT_TRUE(state->framing);
  EXPECT_DOUBLE_EQ(state->framing->width, 400);
  EXPECT_FALSE(state->viewer);
  EXPECT_EQ(w.shell.app->state().borrow()->page, "store");
  expect_description(describe_subtree(w.ui(), w.page), "aura_page_signed_out");
}

TEST(AuraPage, ACachedSkinPutsTheFigureInPlaceOfTheCard) {
  for (const bool performance : {false, true}) {
    AuraWorld w;
    // The performance setting and the skin are both in place before the page opens, since the page
    // is to show the figure from its start.
    auto settings = dori_core::settings::Settings::load(w.shell.data_dir());
    settings.performance_mode = performance;
    ASSERT_TRUE(dori_core::settings::Settings::save(w.shell.data_dir(), settings));
    w.cache_skin();
    // Counted just before the page opens, so that fetches made by the shell's own start do not
    // matter.
    const std::size_t fetches = w.server().count("GET", "/minecraft/profile");
    w.show(w.aura("orbit"));
    EXPECT_TRUE(w.find("Drag to rotate  \u00b7  scroll to zoom"));
    const auto state = w.state();
    ASSERT_TRUE(state->viewer) << performance;
    EXPECT_FALSE(state->card);
    EXPECT_EQ(w.ui().children(w.stage()), std::vector<NodeId>{*state->viewer}) << "the card went";
    EXPECT_EQ(state->aura_on_figure, !performance) << "the aura around the figure";
    EXPECT_EQ(w.server().count("GET", "/minecraft/profile"), fetches) << "the cached skin, no fetch";
    // In performance mode the figure stands without its aura, so there are no canvases to measure.
    if (performance) continue;
    // The aura's canvases take the place its particles paint on, out to
    // whole steps past the viewer and at most one viewer a side; how far
    // they reach depends on the frames the machine's pace gave the aura.
    const std::vector<NodeId> layers = w.ui().children(*state->viewer);
    ASSERT_GE(layers.size(), 2u) << "the aura's canvases under and over the figure";
    // The first child is painted under the figure and the last over it.
    const std::vector<NodeId> canvases{layers.front(), layers.back()};
    const auto viewer = w.ui().bounds_in_window(*state->viewer);
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.ui().bounds_in_window(canvases[0]).width >= viewer.width; }))
        << "the aura's first frame around the sized viewer never came";
    for (const NodeId canvas : canvases) {
      const auto box = w.ui().bounds_in_window(canvas);
      // The overhang on the left, top, right and bottom. Each must be a whole number of steps:
      // three steps leave a remainder of 0, three and a half leave half a step and fail.
      for (const double past : {viewer.x - box.x, viewer.y - box.y, box.x + box.width - viewer.x - viewer.width,
                                box.y + box.height - viewer.y - viewer.height}) {
        EXPECT_GE(past, 0) << "the canvas holds the viewer";
        EXPECT_LE(past, std::max(viewer.width, viewer.height));
        EXPECT_DOUBLE_EQ(std::fmod(past, dori_ui::aura_fx::kPlaceStep), 0) << past;
      }
    }
    expect_description(describe_subtree(w.ui(), w.page, canvases), "aura_page_signed_in");
  }
}

TEST(AuraPage, TheLookPanelFeedsTheStageBeforeAnySaveOwnedOrNot) {
  AuraWorld w;
  w.sign_out();
  w.show(w.aura("orbit"));
  EXPECT_FALSE(data::auras::is_owned("orbit"));
  const auto state = w.state();
  const auto sliders = w.ui().lookup_all(w.page, "Slider");
  ASSERT_EQ(sliders.size(), 3u) << "the panel of an aura not owned";
  // Moving the slider changes the look the stage reads at once; only letting it go starts the
  // save. That is why the file still gives 1.0 in between.
  w.ui().set_slider_value(sliders[0], 0.6);
  EXPECT_FLOAT_EQ(state->look->size, 0.6f) << "the stage's cell moved";
  EXPECT_FLOAT_EQ(data::auras::look(w.env().data_dir, "orbit").size, 1.0f) << "nothing saved yet";
  w.release(sliders[0]);
  ASSERT_TRUE(w.looks_written());
  EXPECT_FLOAT_EQ(data::auras::look(w.env().data_dir, "orbit").size, 0.6f);

  // A reopening starts from the saved look.
  w.show(w.aura("orbit"));
  EXPECT_FLOAT_EQ(w.state()->look->size, 0.6f);
}

// A page opened before any read of the equip files was kept (from the
// search, say) shows the default look, and is built again with the saved
// one once the first read, made off the UI thread, lands.
TEST(AuraPage, OpenedBeforeAnyReadItIsBuiltAgainWithTheSavedLook) {
  AuraWorld w(false);
  w.sign_out();
  ASSERT_TRUE(data::auras::save_look(w.env(), "orbit", data::auras::AuraLook{0.6f, 1.0f, 1.0f, 0}));
  // A page with no slider gives 0.0, which matches neither the default 1.0 nor the saved 0.6, so a
  // missing panel cannot pass.
  const auto size = [&](NodeId page) {
    const auto sliders = w.ui().lookup_all(page, "Slider");
    return sliders.empty() ? 0.0 : w.ui().slider_value(sliders[0]);
  };
  // Opened directly, because show settles the motion and the first read could then land before the
  // default look is checked.
  item_pages::show_aura(w.shell.app, w.ui(), w.aura("orbit"));
  const NodeId first = w.shell.shown_page();
  EXPECT_DOUBLE_EQ(size(first), 1.0) << "nothing read yet";
  EXPECT_TRUE(w.shell.settle_motion());
  const NodeId again = w.shell.shown_page();
  EXPECT_NE(again, first);
  // The stage is searched under page, so it has to name the rebuilt page before state is asked
  // for.
  w.page = again;
  // The slider holds a double. The saved 0.6f widens to about 0.60000002, so the two are compared
  // as floats.
  EXPECT_FLOAT_EQ(static_cast<float>(size(again)), 0.6f);
  EXPECT_FLOAT_EQ(w.state()->look->size, 0.6f) << "the stage too";
}

TEST(AuraPage, StorePriceEquipAndAnAuraWithoutAKind) {
  AuraWorld w;
  w.store().change_fields([](social_store::StoreState::Fields& f) { f.prices["aura_orbit"] = 900; });
  w.show(w.aura("orbit"));
  EXPECT_TRUE(w.find("Buy for 900")) << "the store's price replaces the item's";

  // The wallet and the prices name the item aura_orbit, while the equip file holds the bare orbit.
  w.set_wallet(5000, {"aura_orbit"});
  w.show(w.aura("orbit"));
  // The main button of an owned aura puts it on, and on the page opened again it takes it off. The
  // file is read only after the write has been waited for.
  w.ui().fire_action(w.main_button());
  w.worn_written();
  EXPECT_EQ(data::auras::equipped(w.env().data_dir), std::optional<std::string>("orbit"));
  w.show(w.aura("orbit"));
  w.ui().fire_action(w.main_button());
  w.worn_written();
  EXPECT_EQ(data::auras::equipped(w.env().data_dir), std::nullopt);

  w.sign_out();
  w.show(w.aura("made_up"));
  const auto state = w.state();
  EXPECT_FALSE(state->kind);
  EXPECT_FALSE(state->card) << "no kind, no card";
  EXPECT_TRUE(w.ui().children(w.stage()).empty());
  // The look panel does not depend on the kind: its three sliders are there with an empty stage.
  EXPECT_EQ(w.ui().lookup_all(w.page, "Slider").size(), 3u);
}

// The page signed out at scale 1.
TEST(AuraPage, Picture) {
  AuraWorld w;
  w.sign_out();
  // The aura's particles follow the clock from the page's first frame on.
  w.ui().set_fixed_clock(0);
  w.show(w.aura("pyjama"));
  w.ui().layout();
  const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "aura_page_signed_out_x1"));
}

}  // namespace
}  // namespace dori_launcher::testing
