// The shield item page, headless in the main window's shell with a
// signed-in player: its texts, its turning model made from served files,
// the sprite path of a shield without a model or texture, and stages that
// step no frame off screen.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/download/download.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/shield_viewer.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/shield3d/shield.hpp"
#include "start/describe_fixture.hpp"
#include "start/item_page_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace data = dori_core::data;
namespace art = screens::store::art;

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
    const auto shield = [](const char* id, const char* name, dori_core::Json files, std::optional<dori_core::Json> m) {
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
             {shield("shield_oak", "Oak Guard", {{"texture", texture_id}, {"glow", glow_id}}, model_4),
              shield("shield_ash", "Ash Guard", {{"texture", texture_id}, {"glow", glow_id}}, model(1)),
              shield("shield_reed", "Reed Guard",
                   {{"texture", dori_core::download::sha256_hex("never served")}, {"glow", glow_id}}, model_4),
              shield("shield_fern", "Fern Guard", {{"preview", glow_id}, {"sheet", glow_id}}, std::nullopt)}}}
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
  // The viewer's turning model, none while the placeholder or a sheet shows.
  std::shared_ptr<dori_ui::shield3d::ShieldSpin> spin(NodeId viewer) {
    const auto children = ui().children(viewer);
    return children.size() == 1 ? ui().data_of<dori_ui::shield3d::ShieldSpin>(children[0]) : nullptr;
  }
  std::uint64_t frames(NodeId viewer) {
    const auto s = spin(viewer);
    return s ? s->frames : 0;
  }
  const dori_ui::node::ImageViewData* sheet(NodeId viewer) {
    const auto children = ui().children(viewer);
    const dori_ui::node::Node* n = children.size() == 1 ? ui().node(children[0]) : nullptr;
    return n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
  }
  // The sheet's frame shown, none while no sheet plays.
  std::optional<dori_ui::node::Viewport> sheet_frame(NodeId viewer) {
    const auto* image = sheet(viewer);
    return image ? image->viewport : std::nullopt;
  }
  const dori_ui::image::Image* sheet_image(NodeId viewer) {
    const auto* image = sheet(viewer);
    return image && image->image ? &*image->image : nullptr;
  }
  // The model turning or the sheet playing.
  bool stage_running(NodeId viewer) { return spin(viewer) || sheet_frame(viewer); }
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

// The frame timer of the stage's model or sheet, by its handler; none when
// no slot holds it.
const dori_ui::anim::FrameTimer* timer_of(Ui& ui, const void* handler) {
  for (const auto& t : ui.frame_timers()) {
    if (t.slot != dori_ui::anim::kTimerFree && t.handler.get() == handler) return &t;
  }
  return nullptr;
}

// The stage's one frame timer (the model's loop or the sheet's steps).
const void* stage_timer(Ui& ui, const char* name) {
  const void* found = nullptr;
  for (const auto& t : ui.frame_timers()) {
    if (t.slot == dori_ui::anim::kTimerFree || std::string_view(t.name) != name) continue;
    EXPECT_FALSE(found) << "one " << name;
    found = t.handler.get();
  }
  return found;
}

constexpr const char* kModelLoop = "dori_ui::shield3d::create";
constexpr const char* kSheetSteps = "dori_launcher::screens::store::art::PetSheet::start";

// A viewer below the part in view of a scrolling page, or taken out of its
// window, steps no frame and asks for no pulse; scrolled into view it steps
// again.
TEST(ShieldPage, OffScreenTheStagesStepNoFrame) {
  for (const char* id : {"oak", "fern"}) {
    SCOPED_TRACE(id);
    ShieldWorld w;
    const bool model = std::string_view(id) == "oak";
    const NodeId spacer = w.ui().region();
    w.ui().set_pref_size(spacer, 400, 3000);
    const NodeId viewer = art::shield_viewer(w.ui(), w.shield(id), 400, 440);
    const NodeId scroll = w.ui().scroll_pane(w.ui().vbox({spacer, viewer}, 0));
    w.shell.app->set_content(w.ui(), scroll);
    ASSERT_TRUE(w.shell.settle_motion());
    w.ui().layout();
    // The model is made and the sheet loaded out of view too.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.stage_running(viewer); }));
    w.shell.world.pulses(2);
    const void* handler = stage_timer(w.ui(), model ? kModelLoop : kSheetSteps);
    ASSERT_TRUE(timer_of(w.ui(), handler));
    EXPECT_TRUE(timer_of(w.ui(), handler)->idle) << "out of view no pulse is asked for";
    const std::uint64_t frames = w.frames(viewer);
    const auto frame = w.sheet_frame(viewer);
    if (model) {
      w.shell.world.pulses(30);
    } else {
      // Until the sheet's own clock has moved three frames on: a sheet
      // that stepped would show another by then.
      std::optional<dori_ui::node::Viewport> clock = frame;
      int moved = 0;
      ASSERT_TRUE(w.shell.world.pulse_until([&] {
        const auto now = art::sheet_frame(*w.sheet_image(viewer), dori::clock::now_millis());
        if (now != clock) {
          ++moved;
          clock = now;
        }
        return moved >= 3;
      }));
    }
    EXPECT_EQ(w.frames(viewer), frames) << "no frame out of view";
    EXPECT_EQ(w.sheet_frame(viewer), frame) << "the frame stays out of view";

    w.ui().set_vvalue(scroll, 1);
    w.ui().layout();
    EXPECT_TRUE(w.shell.world.pulse_until(
        [&] { return model ? w.frames(viewer) > frames + 3 : w.sheet_frame(viewer) != frame; }))
        << "it steps once in view";
    EXPECT_FALSE(timer_of(w.ui(), handler)->idle);

    // Taken out of the window it stops.
    w.ui().detach(viewer);
    w.shell.world.pulses(2);
    const std::uint64_t out = w.frames(viewer);
    w.shell.world.pulses(30);
    EXPECT_EQ(w.frames(viewer), out) << "no frame out of the window";
    EXPECT_FALSE(timer_of(w.ui(), handler)->active);
    w.ui().destroy(viewer);
  }
}

// The page left for the Store takes its stage's frame timer with it.
TEST(ShieldPage, LeftForTheStoreTheStageLeavesNoFrameTimer) {
  for (const char* id : {"oak", "fern"}) {
    SCOPED_TRACE(id);
    ShieldWorld w;
    w.show(id);
    const bool model = std::string_view(id) == "oak";
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.stage_running(w.viewer()); }));
    const auto spin = w.spin(w.viewer());
    const void* handler = stage_timer(w.ui(), model ? kModelLoop : kSheetSteps);
    ASSERT_TRUE(handler);
    w.shell.app->navigate(w.ui(), "store");
    ASSERT_TRUE(w.shell.settle_motion());
    w.ui().run_posted_tasks();
    EXPECT_FALSE(timer_of(w.ui(), handler)) << "the timer went with the page";
    if (!spin) continue;
    const std::uint64_t frames = spin->frames;
    w.shell.world.pulses(30);
    EXPECT_EQ(spin->frames, frames);
  }
}

TEST(ShieldPage, EquipAndTakeOffSetTheEquippedShield) {
  ShieldWorld w;
  w.set_wallet(5000, {"shield_oak"});
  w.show("oak");
  const auto equip = w.find("Equip shield");
  ASSERT_TRUE(equip);
  w.ui().fire_action(*equip);
  w.settle();
  w.worn_written();
  EXPECT_EQ(data::shields::equipped(w.shell.app->env().data_dir), std::optional<std::string>("oak"));
  const auto off = w.find("Take it off");
  ASSERT_TRUE(off);
  w.ui().fire_action(*off);
  w.settle();
  w.worn_written();
  EXPECT_EQ(data::shields::equipped(w.shell.app->env().data_dir), std::nullopt);
}

}  // namespace
}  // namespace dori_launcher::testing
