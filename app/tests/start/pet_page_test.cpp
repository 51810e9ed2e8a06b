// The pet item page headless in the main window's shell: the pet's sheet
// playing on the stage at the frame of a fixed wall clock (the large sheet
// at this size), its texts, equip and remove, and the page's picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/node/node.hpp"
#include "held_look_writer.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/fixed_wall_clock.hpp"
#include "start/item_page_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace pets = dori_core::data::pets;

// 8 x 6 frames of `frame` pixels: frame f is a block of its own colour with
// a lighter square in the middle whose size grows with f.
std::string numbered_sheet_png(int frame, std::uint32_t tint) {
  const int w = 8 * frame;
  const int h = 6 * frame;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int f = (y / frame) * 8 + x / frame;
      const int cx = x % frame - frame / 2;
      const int cy = y % frame - frame / 2;
      const int half = 2 + f * (frame / 2 - 2) / 47;
      const bool mark = cx >= -half && cx < half && cy >= -half && cy < half;
      pixels[static_cast<std::size_t>(y * w + x)] =
          mark ? 0xFFF4F6FFu : 0xFF000000u | tint | static_cast<std::uint32_t>(f * 5) << 8;
    }
  }
  const auto png = dori_canvas::codec::encode_png(w, h, pixels);
  return std::string(png->begin(), png->end());
}

struct PetWorld : ItemWorld {
  // Frame 0 of the sheet at a whole multiple of 3 s; frame 20 at 1.25 s on.
  FixedWallClock clock{std::chrono::milliseconds(1'700'000'002'250)};
  const std::string sheet_id = std::string(64, 'c');
  const std::string hd_id = std::string(64, 'e');
  const std::string preview_id = std::string(64, 'd');

  PetWorld() {
    screens::store::art::forget_cached_sheets();
    const auto files = shell.data_dir() / "cache" / "cosmetics" / "files";
    dori::testsupport::write_file(files / sheet_id, numbered_sheet_png(16, 0x400000u));
    dori::testsupport::write_file(files / hd_id, numbered_sheet_png(64, 0x200060u));
    dori::testsupport::write_file(files / preview_id, numbered_sheet_png(8, 0x606060u));
  }
  ~PetWorld() {
    (void)shell.world.settle();
    screens::store::art::forget_cached_sheets();
  }
  pets::Pet pet(bool hd = true) {
    pets::Pet p;
    p.id = "pet_ember";
    p.key = "ember";
    p.name = "Ember Drake";
    p.accent = "#ff3a2a";
    p.description = "A small dragon that glows at dusk.";
    p.sheet = sheet_id;
    if (hd) p.sheet_hd = hd_id;
    p.preview = preview_id;
    p.price = 2400;
    p.in_store = true;
    return p;
  }
  void show(const pets::Pet& p) {
    item_pages::show_pet(shell.app, ui(), p);
    EXPECT_TRUE(shell.settle_motion());
    page = shell.shown_page();  // the page left has faded out
    ui().layout();
  }
  NodeId picture() { return ui().lookup_all(page, "ImageView").at(0); }
  const dori_ui::node::ImageViewData* image() {
    const dori_ui::node::Node* n = ui().node(picture());
    return n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
  }
  std::size_t timers_in_use() {
    std::size_t n = 0;
    for (const auto& t : ui().frame_timers()) {
      n += t.slot != dori_ui::anim::kTimerFree && std::string_view(t.name).ends_with("PetSheet::start") ? 1 : 0;
    }
    return n;
  }
  // The sheet shows once it has loaded.
  bool playing() {
    return shell.world.pulse_until([&] { return image() && image()->viewport.has_value(); });
  }
};

TEST(PetPage, PlaysTheLargeSheetAtTheFrameOfTheWallClock) {
  PetWorld w;
  w.show(w.pet());
  EXPECT_EQ(item_pages::last_shown(), (item_pages::Shown{"pet", "pet_ember"}));
  for (const char* text : {"Pets", "Ember Drake", "Follows you in every game",
                           "Walks and flies with you, does tricks when you stand still",
                           "Rides on your shoulder, celebrates your kills", "Every Dori player around you sees it"}) {
    EXPECT_TRUE(w.find(text)) << text;
  }
  const NodeId stage = w.ui().lookup_all(w.page, ".cape-stage").at(0);
  EXPECT_DOUBLE_EQ(w.ui().node(stage)->width, 420);
  EXPECT_DOUBLE_EQ(w.ui().node(stage)->height, 480);
  ASSERT_TRUE(w.playing());
  EXPECT_DOUBLE_EQ(w.image()->image->width(), 8 * 352) << "the sheet fitted to frames of 352";
  EXPECT_EQ(w.image()->viewport, (dori_ui::node::Viewport{4 * 352, 2 * 352, 352, 352})) << "frame 20";
  EXPECT_EQ(w.image()->image->to_argb()[(2 * 352 + 30) * 8 * 352 + 4 * 352 + 30] & 0xFFFFFFu, 0x200060u | 100u << 8)
      << "the large sheet's colour of frame 20";
  EXPECT_EQ(screens::store::art::cached_sheet_keys(), std::vector<std::string>{"ember@352"});
  EXPECT_EQ(w.shell.app->state().borrow()->page, "store");

  // Without a large sheet the page plays the pet's own.
  screens::store::art::forget_cached_sheets();
  w.show(w.pet(false));
  ASSERT_TRUE(w.playing());
  EXPECT_EQ(w.image()->image->to_argb()[(2 * 352 + 30) * 8 * 352 + 4 * 352 + 30] & 0xFFFFFFu, 0x400000u | 100u << 8);
}

// The pick goes to the pet's writer thread: the card shows it at once, a
// page built before it is written reads it with the files, and the file
// has it once written.
TEST(PetPage, EquipAndRemoveTheOwnedPet) {
  PetWorld w;
  w.set_wallet(5000, {"pet_ember"});
  const std::filesystem::path dir = w.shell.data_dir();
  w.show(w.pet());
  EXPECT_TRUE(w.find("Equip pet"));
  const struct {
    const char* shown;
    std::optional<std::string> stored;
  } cases[] = {{"Take it off", "ember"}, {"Equip pet", std::nullopt}};
  for (const auto& c : cases) {
    {
      HeldWriter held([&dir](std::function<void()> hold) {
        screens::locker::view::worn_writes().queue(dir, [](screens::locker::view::WornFiles&) {}, std::move(hold));
      });
      {
        const dori::thread::RefuseAllowances strict;
        const auto on_ui = dori::thread::mark_ui_thread();
        w.ui().fire_action(w.main_button());
      }
      EXPECT_TRUE(w.find(c.shown)) << c.shown << ": at once";
      EXPECT_NE(pets::equipped(dir), c.stored) << c.shown << ": written only by the writer";
      w.show(w.pet());
      w.settle();
      EXPECT_TRUE(w.find(c.shown)) << c.shown << ": once the page's read is in";
    }
    screens::locker::view::worn_writes().flush();
    EXPECT_EQ(pets::equipped(dir), c.stored) << c.shown;
  }
}

TEST(PetPage, LeavingAndComingBackPlaysFromTheCacheAndFreesTheOldTimers) {
  PetWorld w;
  w.show(w.pet());
  ASSERT_TRUE(w.playing());
  item_pages::back_to_store(w.ui());
  (void)w.shell.world.settle();
  const std::size_t timers = w.timers_in_use();
  std::vector<NodeId> views;
  for (int i = 0; i < 20; ++i) {
    w.show(w.pet());
    views.push_back(w.picture());
    EXPECT_TRUE(w.image()->viewport) << "from the cache at once";
    item_pages::back_to_store(w.ui());
    (void)w.shell.world.settle();
    EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.timers_in_use() <= timers + 1; }))
        << "only the page fading out holds one: " << w.timers_in_use();
  }
  // The last page left goes once the next page comes.
  w.shell.app->set_content(w.ui(), w.ui().stack_pane({}));
  for (const NodeId view : views) EXPECT_FALSE(w.ui().live(view));
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.timers_in_use() <= timers; }))
      << "the timers of the views gone are freed: " << w.timers_in_use();
}

TEST(PetPage, DescriptionAndPicture) {
  PetWorld w;
  w.show(w.pet());
  ASSERT_TRUE(w.playing());
  // The rail's icons glide to their colours: a second of frames ends it.
  w.shell.world.pulses(60);
  w.ui().set_fixed_clock(0);
  w.ui().layout();
  expect_description(describe_subtree(w.ui(), w.page), "pet_page");
  const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "pet_page_x1"));
}

}  // namespace
}  // namespace dori_launcher::testing
