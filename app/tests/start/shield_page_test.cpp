// The shield item page, headless in the main window's shell with a
// signed-in player: its texts, its turning model made from served files and
// the sprite path of a shield without a model or texture.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/data/shields.hpp"
#include "dori/core/download/download.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/image.hpp"
#include "start/describe_fixture.hpp"
#include "start/item_page_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace data = dori_core::data;

// A picture file of the size, row y of 0xFF0000yy.
std::string png_of(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint32_t> argb;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) argb.push_back(0xff000000u | y);
  const auto bytes = dori_ui::image::Image::from_argb(width, height, argb)->encode_png();
  return {bytes->begin(), bytes->end()};
}

// The catalogue's shields: "oak" a model with a 64 x 32 texture and a glow
// of 4 frames, "ash" the same with 1 frame, "reed" a model whose texture is
// never served, "fern" only a preview and a sheet.
struct ShieldWorld : ItemWorld {
  std::string texture = png_of(64, 32);
  std::string glow = png_of(16, 64);
  std::string texture_id = dori_core::download::sha256_hex(texture);
  std::string glow_id = dori_core::download::sha256_hex(glow);

  ShieldWorld() {
    const dori_core::Json model_4 = model(4);
    const auto item = [](const char* id, const char* name, dori_core::Json files, std::optional<dori_core::Json> m) {
      dori_core::Json j{{"id", id},       {"type", "shield"},  {"name", name}, {"accent", "#c08040"},
                        {"price", 1200}, {"inStore", true},   {"files", std::move(files)},
                        {"description", "Carved from an old oak."}};
      if (m) j["model"] = *m;
      return j;
    };
    dori::testsupport::write_file(
        shell.data_dir() / "cache/cosmetics/launcher-catalog.json",
        dori_core::Json{
            {"items",
             {item("shield_oak", "Oak Guard", {{"texture", texture_id}, {"glow", glow_id}}, model_4),
              item("shield_ash", "Ash Guard", {{"texture", texture_id}, {"glow", glow_id}}, model(1)),
              item("shield_reed", "Reed Guard",
                   {{"texture", dori_core::download::sha256_hex("never served")}, {"glow", glow_id}}, model_4),
              item("shield_fern", "Fern Guard", {{"preview", glow_id}, {"sheet", glow_id}}, std::nullopt)}}}
            .dump());
    dori::testsupport::write_file(shell.data_dir() / "config/network.json",
                                  R"({"serverUrl": ")" + server().base_url() + "\"}");
    server().route("GET", "/v1/assets/file/" + texture_id, Reply::text(texture));
    server().route("GET", "/v1/assets/file/" + glow_id, Reply::text(glow));
  }

  static dori_core::Json model(int frames) {
    return {{"tex", {64, 32}},
            {"frames", frames},
            {"frameMs", 80},
            {"boxes",
             {{{"from", {0, 0, 0}}, {"to", {12, 22, 1}}, {"faces", {{"south", {0, 0, 16, 16}}, {"north", {16, 0, 32, 16}}}}}}}};
  }

  data::shields::Shield shield(const std::string& id) {
    auto found = data::shields::find(shell.app->env(), id);
    EXPECT_TRUE(found) << id;
    return found.value_or(data::shields::Shield{});
  }
  void show(const std::string& id) {
    item_pages::show_shield(shell.app, ui(), shield(id));
    page = shell.shown_page();
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
  }
  NodeId stage() { return ui().lookup_all(page, ".cape-stage").at(0); }
  NodeId viewer() { return ui().children(stage()).at(0); }
  // The viewer's only child is the placeholder picture until the model's
  // view takes its place.
  bool shows_placeholder() {
    const auto children = ui().children(viewer());
    return children.size() == 1 && ui().lookup_all(viewer(), "ImageView") == children;
  }
  bool turning() {
    const auto children = ui().children(viewer());
    return children.size() == 1 && ui().lookup_all(viewer(), "ImageView").empty();
  }
};

TEST(ShieldPage, TreeTextsAndTheModelTakesThePlaceholdersPlace) {
  ShieldWorld w;
  w.store().change_fields([](social_store::StoreState::Fields& f) { f.prices["shield_oak"] = 900; });
  item_pages::last_shown().reset();
  w.show("oak");
  EXPECT_EQ(item_pages::last_shown(), std::optional<item_pages::Shown>(item_pages::Shown{"shield", "oak"}));
  EXPECT_EQ(w.shell.app->state().borrow()->page, "store");
  EXPECT_TRUE(w.shell.app->state().borrow()->page_action != nullptr);
  EXPECT_TRUE(w.find("Buy for 900")) << "the store's price replaces the item's";
  EXPECT_TRUE(w.find("Front and back are both designed, with an animated glow"));
  const auto viewer_box = w.ui().bounds_in_scene(w.viewer());
  EXPECT_EQ(viewer_box.width, 400);
  EXPECT_EQ(viewer_box.height, 440);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.turning(); }));
  w.ui().layout();
  expect_description(describe_subtree(w.ui(), w.page), "shield_page_oak");
}

TEST(ShieldPage, OneGlowFrameIsNoAnimationAndAMissingTextureKeepsThePlaceholder) {
  ShieldWorld w;
  w.show("ash");
  EXPECT_TRUE(w.find("Front and back are both designed"));
  EXPECT_FALSE(w.find("Front and back are both designed, with an animated glow"));
  EXPECT_TRUE(w.find("A skin for the shield in your hand - held, blocking, first and third person"));
  EXPECT_TRUE(w.find("Every Dori player around you sees it"));
  EXPECT_TRUE(w.find("Buy for 1,200"));

  w.show("reed");
  w.settle();
  EXPECT_TRUE(w.shows_placeholder()) << "no texture, the placeholder stays";
}

TEST(ShieldPage, AShieldWithoutAModelPlaysItsSheet) {
  ShieldWorld w;
  w.show("fern");
  const auto children = w.ui().children(w.viewer());
  ASSERT_EQ(children.size(), 1u);
  EXPECT_TRUE(w.ui().has_class(children[0], "sheet-playing")) << "the sheet plays while shown";
  EXPECT_TRUE(w.find("Drag to turn"));
}

TEST(ShieldPage, EquipAndTakeOffSetTheEquippedShield) {
  ShieldWorld w;
  w.set_wallet(5000, {"shield_oak"});
  w.show("oak");
  const auto equip = w.find("Equip shield");
  ASSERT_TRUE(equip);
  w.ui().fire_action(*equip);
  w.settle();
  EXPECT_EQ(data::shields::equipped(w.shell.app->env().data_dir), std::optional<std::string>("oak"));
  const auto off = w.find("Take it off");
  ASSERT_TRUE(off);
  w.ui().fire_action(*off);
  w.settle();
  EXPECT_EQ(data::shields::equipped(w.shell.app->env().data_dir), std::nullopt);
}

}  // namespace
}  // namespace dori_launcher::testing
