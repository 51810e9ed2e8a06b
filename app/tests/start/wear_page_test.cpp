// The wear item page headless in the main window's shell: head and body
// items, the try-on and its end when the page is left, the editors an item
// allows, glove and boot effects, the figure's turn and the saved slots.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dori/core/data/wear.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/wear_figure.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/limb_fx.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "start/describe_fixture.hpp"
#include "start/item_page_fixture.hpp"
#include "start/locker_open.hpp"

namespace dori_launcher::testing {
namespace {

namespace wear = dori_core::data::wear;

wear::WearItem item(const std::string& key, const std::string& slot, bool mask_file = false) {
  wear::WearItem i;
  i.key = key;
  i.slot = slot;
  i.name = "Test " + key;
  i.description = "Made for the test.";
  i.accent = "#ff4d4d";
  if (mask_file) i.files.emplace_back("mask", std::string(64, 'a'));
  i.files.emplace_back("preview", std::string(64, 'b'));
  i.price = 800;
  i.in_store = true;
  return i;
}

struct WearWorld : ItemWorld {
  WearWorld() {
    screens::cosmetic_ui::forget_cached_skin();
    wear::clear_try_on();
  }
  ~WearWorld() {
    (void)shell.world.settle();
    wear::clear_try_on();
    screens::cosmetic_ui::forget_cached_skin();
  }
  const dori_core::Env& env() { return shell.app->env(); }
  void cache_skin() {
    const std::string png = skin_png();
    screens::figure::Skin skin;
    skin.png = std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end());
    screens::cosmetic_ui::set_cached_skin(shell.app->account()->uuid, skin);
  }
  void sign_out() { shell.app->state().borrow_mut()->account.reset(); }
  void show(const wear::WearItem& i) {
    item_pages::show_wear(shell.app, ui(), i);
    EXPECT_TRUE(shell.settle_motion());
    page = shell.shown_page();  // the page left has faded out
    ui().layout();
  }
  NodeId stage() { return ui().lookup_all(page, ".showcase-stage").at(0); }
  // The figure once its worker has built it.
  std::optional<NodeId> figure() {
    if (!shell.world.pulse_until([&] { return !ui().children(stage()).empty(); })) return std::nullopt;
    return ui().children(stage()).front();
  }
  std::vector<std::string> features() {
    std::vector<std::string> out;
    for (const char* line : {"Drawn live by the game - it moves with you, recolour it to any colour",
                             "Recolour it to any colour", "Modelled in full 3D"}) {
      if (find(line)) out.emplace_back(line);
    }
    return out;
  }
};

TEST(WearPage, SlotsKindsEditorsAndTheSecondLine) {
  const struct {
    wear::WearItem item;
    const char* category;
    const char* kind;  // the owned card's button
    bool colour;
    bool height;
    const char* line;
  } cases[] = {
      {item("cape_pack", "back"), "Bodywear \u00b7 Back", "Equip bodywear", false, true, "Modelled in full 3D"},
      {item("plain_mask", "mask"), "Headwear \u00b7 Masks", "Equip headwear", false, true, "Modelled in full 3D"},
      {item("tint_mask", "mask", true), "Headwear \u00b7 Masks", "Equip headwear", true, true, "Recolour it to any colour"},
      {item("top_hat", "head"), "Headwear \u00b7 Hats", "Equip headwear", false, false, "Modelled in full 3D"},
      {item("fx_flamegloves", "wrist"), "Bodywear \u00b7 Hand FX", "Equip bodywear", true, false,
       "Drawn live by the game - it moves with you, recolour it to any colour"},
      {item("fx_sparkboots", "ankle"), "Bodywear \u00b7 Foot FX", "Equip bodywear", true, false,
       "Drawn live by the game - it moves with you, recolour it to any colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.key);
    WearWorld w;
    w.set_wallet(5000, {"wear_" + c.item.key});
    w.show(c.item);
    EXPECT_EQ(item_pages::last_shown(), (item_pages::Shown{"wear", c.item.key}));
    EXPECT_TRUE(w.find(c.category)) << "category";
    EXPECT_TRUE(w.find(c.kind));
    EXPECT_TRUE(w.find("Drag to turn it"));
    EXPECT_TRUE(w.find("One per slot - wear a hat, glasses, a chain, a watch, shoes and a backpack at once"));
    EXPECT_TRUE(w.find("Seen by every Dori Client player"));
    EXPECT_EQ(w.features(), std::vector<std::string>{c.line});
    EXPECT_EQ(w.find("Any colour from the picker works too. Saved for the game right away - you can pick it before buying.")
                  .has_value(),
              c.colour)
        << "recolour panel";
    EXPECT_EQ(!w.ui().lookup_all(w.page, "Slider").empty(), c.height) << "height panel";
    const auto stage = w.ui().node(w.stage());
    EXPECT_DOUBLE_EQ(stage->width, 420);
    EXPECT_DOUBLE_EQ(stage->height, 480);
    EXPECT_EQ(w.shell.app->state().borrow()->page, "store");
  }
}

TEST(WearPage, TriesTheItemOnUntilThePageIsLeftEffectsNever) {
  WearWorld w;
  wear::set_try_on("ears", std::string("cat_ears"));  // another page's
  w.show(item("top_hat", "head"));
  auto tried = wear::try_on();
  ASSERT_TRUE(tried);
  EXPECT_EQ(wear::TryOn::value_type("head", std::string("top_hat")), tried->back());
  EXPECT_FALSE(wear::slot_value(w.env().data_dir, "head")) << "shown, not saved";

  // A rebuild keeps it on.
  const auto rebuild = w.shell.app->state().borrow()->page_action;
  (*rebuild)(w.ui());
  w.page = w.shell.shown_page();
  tried = wear::try_on();
  ASSERT_TRUE(tried);
  EXPECT_EQ(tried->size(), 1u) << "the old page's stage took every try-on off, the new one put its own on";
  EXPECT_EQ(tried->front().first, "head");
  EXPECT_TRUE(w.shell.settle_motion());
  tried = wear::try_on();
  ASSERT_TRUE(tried);
  EXPECT_EQ(tried->size(), 1u) << "still on once the old page has faded out";

  // Leaving the page ends every try-on.
  item_pages::back_to_store(w.ui());
  tried = wear::try_on();
  EXPECT_TRUE(!tried || tried->empty());

  // A glove effect is never tried on.
  w.show(item("fx_frostgloves", "wrist"));
  tried = wear::try_on();
  EXPECT_TRUE(!tried || tried->empty());
}

TEST(WearPage, TheFigureTurnsToTheItemAndCarriesItsEffect) {
  EXPECT_EQ(item_pages::limb_effect_of("fx_flamegloves"), std::optional<std::string>("flamegloves"));
  EXPECT_EQ(item_pages::limb_effect_of("fx_fx_galeboots"), std::optional<std::string>("galeboots"));
  EXPECT_EQ(item_pages::limb_effect_of("fx_sparkboots"), std::nullopt);
  EXPECT_EQ(item_pages::limb_effect_of("flamegloves"), std::nullopt);

  const struct {
    wear::WearItem item;
    double yaw;
    bool effect;
  } cases[] = {{item("cape_pack", "back"), 160, false},
               {item("top_hat", "head"), 25, false},
               {item("fx_voidboots", "ankle"), 25, true},
               {item("fx_sparkboots", "ankle"), 25, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.key);
    WearWorld w;
    w.ui().set_fixed_clock(0);  // the figure holds its first turn
    w.cache_skin();
    const std::size_t fetches = w.server().count("GET", "/minecraft/profile");
    w.show(c.item);
    const auto figure = w.figure();
    ASSERT_TRUE(figure);
    const auto handle = dori_ui::scene3d::view::viewer_handle_of(w.ui(), *figure);
    ASSERT_TRUE(handle);
    EXPECT_NEAR(*handle->yaw, c.yaw, 10) << "the turn it started at, turning on by itself";
    EXPECT_EQ(w.ui().data_of<dori_ui::skin3d::limb_fx::Attached>(*figure) != nullptr, c.effect);
    EXPECT_EQ(w.server().count("GET", "/minecraft/profile"), fetches) << "the cached skin";
  }

  // Signed out: no figure, the stage stays empty.
  WearWorld w;
  w.sign_out();
  w.show(item("top_hat", "head"));
  EXPECT_TRUE(w.ui().children(w.stage()).empty());
}

TEST(WearPage, EquipStoresTheSlotAndRemoveKeepsTheOthersInOrder) {
  WearWorld w;
  w.set_wallet(5000, {"wear_a", "wear_top_hat", "wear_c"});
  ASSERT_TRUE(wear::equip(w.env().data_dir, "neck", std::string("a")));
  ASSERT_TRUE(wear::equip(w.env().data_dir, "head", std::string("old_hat")));  // not owned: left alone
  ASSERT_TRUE(wear::equip(w.env().data_dir, "wrist", std::string("c")));
  w.show(item("top_hat", "head"));
  w.ui().fire_action(w.main_button());
  w.worn_written();
  EXPECT_EQ(wear::slot_value(w.env().data_dir, "head"), std::optional<std::string>("top_hat"));
  w.show(item("top_hat", "head"));
  EXPECT_TRUE(w.find("Take it off"));
  w.ui().fire_action(w.main_button());
  w.worn_written();
  const wear::WearSettings settings = wear::load_settings(w.env().data_dir);
  ASSERT_EQ(settings.slots.size(), 2u);
  EXPECT_EQ(settings.slots[0].first, "neck");
  EXPECT_EQ(settings.slots[1].first, "wrist");
}

TEST(WearPage, Descriptions) {
  WearWorld w;
  w.sign_out();
  w.show(item("tint_mask", "mask", true));
  expect_description(describe_subtree(w.ui(), w.page), "wear_page_mask");
  w.show(item("fx_flamegloves", "wrist"));
  expect_description(describe_subtree(w.ui(), w.page), "wear_page_gloves");
}

}  // namespace
}  // namespace dori_launcher::testing
