// The profile page's Worlds tab in the started shell over a real saves
// folder: its cards described and pictured (DORI_UPDATE_GOLDEN=1 writes both
// anew), and a card's delete asking first.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/ui/node/kind.hpp"
#include "paint/paint_fixture.hpp"
#include "start/profile_tab_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::instance {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::write_level;
using dori_ui::node::NodeId;

// The base class adds the "survival" profile and marks Worlds as its last tab, so the page comes
// up there by itself. Worlds have to be written to saves() before open(), which waits until they
// are read and shown.
class ProfileWorlds : public testing::ProfileTabTest {
 protected:
  ProfileWorlds() : ProfileTabTest("Worlds") {}

  fs::path saves() { return dori_core::instance::saves_dir(w_.data_dir(), "survival"); }

  // Four worlds: a hardcore one with the game's icon, a creative one, one
  // with formatting codes in its long name, and one never played.
  void add_worlds() {
    write_level(saves() / "gold-rush", {.name = "\u00a76Gold \u00a7lRush\u00a7", .last_played = 1'709'647'620'000});
    const auto icon = res::asset_bytes("icons/diamond.png");
    ASSERT_TRUE(icon);
    dori::testsupport::write_file(saves() / "gold-rush" / "icon.png",
                                  std::string(reinterpret_cast<const char*>(icon->data()), icon->size()));
    // Game type 1 together with the hardcore flag gives the tag "Creative (Hardcore)".
    write_level(saves() / "builds",
                {.name = "Creative builds", .game_type = 1, .hardcore = true, .last_played = 1'700'000'000'000});
    write_level(saves() / "long",
                {.name = "\u00a7bA very long world name that does not fit on its card at all",
                 .game_type = 2,
                 .last_played = 1'690'000'000'000});
    // With no time and no game type given, the card reads "Never played" and "Survival".
    write_level(saves() / "fresh", {.name = "Fresh start"});
  }

  // The page on its Worlds tab, the worlds read and every icon shown.
  void open() {
    // Hides the base class's open() with a stricter wait: the old page gone, background work
    // ended, pictures in place, then motion over. Stopping sooner could picture a half-filled tab.
    w_.app->navigate(ui(), "profile");
    ASSERT_TRUE(w_.world.pulse_until([&] { return !w_.app->state().borrow()->leaving_page; }));
    ASSERT_TRUE(w_.world.settle());
    w_.world.pulses(3);
    ASSERT_TRUE(w_.world.settle());
    ASSERT_TRUE(w_.world.pulse_until([&] {
      for (const NodeId view : ui().lookup_all(w_.handles.content_host, "ImageView")) {
        const auto* data = ui().node(view)->kind.get<dori_ui::node::ImageViewData>();
        // One view without its picture keeps the wait going, so a card whose icon never resolves
        // fails here and not in a later comparison.
        if (data && !data->image) return false;
      }
      return true;
    }));
    ASSERT_TRUE(w_.world.pulse_until([&] { return !testing::finite_motion_under(ui(), w_.handles.window_root); }));
    // The rail's icons glide to their new colours through a setter: waited for too.
    ASSERT_TRUE(w_.world.pulse_until([&] { return !testing::any_finite_motion(ui()); }));
    ui().layout();
  }
  // The "Played" times are shown in local time, so a fixed zone keeps texts and pictures equal on
  // every machine.
  testing::ZoneGuard zone_{"UTC0"};
};

TEST_F(ProfileWorlds, TheTabWithItsWorldCards) {
  add_worlds();
  open();
  // Cards run from the last played to the oldest, with the world never played at the end.
  // Formatting codes are stripped from the titles.
  EXPECT_EQ(texts_of(".mod-card-title"),
            (std::vector<std::string>{"Gold Rush", "Creative builds",
                                      "A very long world name that does not fit on its card at all", "Fresh start"}));
  EXPECT_EQ(texts_of(".mod-tag"),
            (std::vector<std::string>{"Survival", "Creative (Hardcore)", "Adventure", "Survival"}));
  EXPECT_EQ(texts_of(".mod-stat"), (std::vector<std::string>{"Played 5 Mar 2024, 14:07", "Played 14 Nov 2023, 22:13",
                                                             "Played 22 Jul 2023, 04:26", "Never played"}));
  EXPECT_EQ(texts_of(".pack-count"), (std::vector<std::string>{"4 worlds"}));
  testing::expect_description(ui().window_info(w_.handles.window), "profile_worlds_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(), "profile_worlds_x1"));
}

TEST_F(ProfileWorlds, AnIconThatGivesNoPictureShowsTheLogo) {
  write_level(saves() / "empty-icon", {.name = "Empty icon"});
  // The file exists but holds no bytes, which is a different case from a world with no icon file.
  dori::testsupport::write_file(saves() / "empty-icon" / "icon.png", "");
  open();  // waits for every card's picture
  std::vector<NodeId> views = ui().lookup_all(w_.handles.content_host, "ImageView");
  // The glass behind the card is an ImageView as well; once it is dropped, the single view left is
  // the icon.
  std::erase_if(views, [&](NodeId v) { return ui().has_class(v, "glass-frost"); });  // the card's glass
  ASSERT_EQ(views.size(), 1u);
  const auto* shown = ui().node(views[0])->kind.get<dori_ui::node::ImageViewData>();
  const auto logo = res::image("logo.png", 64, 64);
  ASSERT_TRUE(shown && shown->image && logo);
  // Only the sizes are compared, against the logo loaded with the same 64 by 64 request, not the
  // pixels.
  EXPECT_EQ(shown->image->width(), logo->width());
  EXPECT_EQ(shown->image->height(), logo->height());
}

TEST_F(ProfileWorlds, DeleteAsksFirstAndOnlyOkDeletes) {
  add_worlds();
  open();
  const std::vector<NodeId> deletes = ui().lookup_all(w_.handles.content_host, ".icon-button-flat");
  ASSERT_EQ(deletes.size(), 8u) << "a folder and a delete button per card";
  // Each card has its folder button first and its delete button second, so index 1 is the delete
  // of the first card, "Gold Rush".
  ui().fire_action(deletes[1]);
  w_.world.pulses(2);
  const std::vector<std::string> shown = w_.texts();
  // The question keeps the formatting codes that the card's title leaves out, so the text searched
  // for differs from the one on the card.
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Delete \"\u00a76Gold \u00a7lRush\u00a7\"?"), shown.end())
      << "the name as stored";
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      "The world is deleted from this profile for good. This can't be undone."),
            shown.end());
  const std::optional<NodeId> cancel = layer_text("Cancel");
  ASSERT_TRUE(cancel);
  ui().fire_action(*cancel);
  ASSERT_TRUE(w_.world.settle());
  EXPECT_TRUE(fs::exists(saves() / "gold-rush"));

  // The button is looked up again instead of reusing deletes[1], so the test does not rely on the
  // earlier nodes outliving the cancelled dialog.
  ui().fire_action(ui().lookup_all(w_.handles.content_host, ".icon-button-flat")[1]);
  w_.world.pulses(2);
  const std::optional<NodeId> ok = layer_text("OK");
  ASSERT_TRUE(ok);
  ui().fire_action(*ok);
  ASSERT_TRUE(w_.world.settle());
  EXPECT_FALSE(fs::exists(saves() / "gold-rush"));
  EXPECT_EQ(texts_of(".settings-row-hint"), (std::vector<std::string>{"Deleted \"\u00a76Gold \u00a7lRush\u00a7\""}));
  EXPECT_EQ(texts_of(".pack-count"), (std::vector<std::string>{"3 worlds"}));
  // With the newest world gone, the next by time moves to the front, showing that the list was
  // refreshed and not just the count.
  EXPECT_EQ(texts_of(".mod-card-title").front(), "Creative builds");
}

}  // namespace
}  // namespace dori_launcher::screens::instance
