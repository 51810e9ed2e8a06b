// The profile page's Schematics tab in the started shell over a real data
// folder and a loopback catalogue, service and market: the cards with their
// previews and sizes, described and pictured (DORI_UPDATE_GOLDEN=1 writes
// both anew), the search, the Litematica banner, deleting, failed imports,
// the community list and its Add, the switched-off service, and the
// market's posts opened in the browser.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/launcher/screens/profile/schematics_tab/schematics_tab.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/player_text.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "paint/paint_fixture.hpp"
#include "screens/instance/schematic_files.hpp"
#include "start/describe_fixture.hpp"
#include "start/profile_tab_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::instance {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::Reply;
using dori_ui::node::NodeId;

// A cottage of 5 x 4 x 5 blocks.
testing::Sponge cottage() {
  // The grid is filled by hand: a full floor and roof, a ring of walls between them, and a hollow
  // middle.
  testing::Sponge s;
  s.width = 5;
  s.height = 4;
  s.length = 5;
  // The numbers are what the ids below hold, so an id without an entry here would name no block.
  s.palette = {{"minecraft:air", 0}, {"minecraft:stone_bricks", 1}, {"minecraft:spruce_planks", 2},
               {"minecraft:glass", 3}};
  // Everything starts as air (0). The loops write only floor, roof and walls, so the inner 3 x 3
  // columns stay empty at heights 1 and 2.
  s.ids.assign(5 * 4 * 5, 0);
  for (int x = 0; x < 5; ++x) {
    for (int z = 0; z < 5; ++z) {
      // An index is (y * length + z) * width + x, with x running fastest. The roof block at x 2, y
      // 3, z 1 is (3 * 5 + 1) * 5 + 2 = 82, within the 100 blocks.
      s.ids[(0 * 5 + z) * 5 + x] = 1;
      s.ids[(3 * 5 + z) * 5 + x] = 2;
      if (x == 0 || x == 4 || z == 0 || z == 4) {
        // The && binds before the ?:, so glass needs height 2 and the middle of a side. That gives
        // four panes, one in each wall; at height 2 the corner x 0, z 0 is planks like the rest of
        // the wall.
        for (int y = 1; y < 3; ++y) s.ids[(y * 5 + z) * 5 + x] = (x == 2 || z == 2) && y == 2 ? 3 : 2;
      }
    }
  }
  return s;
}

// Adds the three folders schematics are kept in and the steps these tests share. The tab is opened
// by the base fixture; the helpers that read the tab's state or press its labels need it to be
// showing.
class ProfileSchematics : public testing::ProfileTabTest {
 protected:
  ProfileSchematics() : ProfileTabTest("Schematics") {}

  // Lies inside litematica(), so removing or replacing that folder takes the launcher's own files
  // with it.
  fs::path own() { return profile_dir() / "schematics" / "dori"; }
  fs::path litematica() { return profile_dir() / "schematics"; }
  fs::path worldedit() { return profile_dir() / "config" / "worldedit" / "schematics"; }

  // A WorldEdit cottage, a Litematica tower (no mod for it) and a launcher
  // file, newest first in that order.
  void add_files() {
    // One file goes into each of the three folders, each in another format, so a list of three
    // cards shows that all the folders were read.
    testing::write_schematic(worldedit() / "Cottage.schem", testing::sponge_v2(cottage()));
    testing::Region tower{"Tower", 3, 6, 3, {"minecraft:air", "minecraft:quartz_block", "minecraft:gold_block"}, {}};
    std::vector<std::uint32_t> blocks(3 * 6 * 3, 1);
    // The middle column of the 3 x 3 tower becomes gold, palette index 2, and the rest stays
    // quartz. For y 0 the index is (0 * 3 + 1) * 3 + 1 = 4, the centre of the first nine.
    for (int y = 0; y < 6; ++y) blocks[(y * 3 + 1) * 3 + 1] = 2;
    tower.states = testing::pack_states(blocks, 2);
    testing::write_schematic(litematica() / "Tower.litematic", testing::litematic({tower}));
    testing::Own clock;
    clock.x = 2;
    clock.z = 2;
    clock.palette = {"minecraft:redstone_block", "minecraft:repeater"};
    // Four indices cover the 2 x 2 footprint once, with redstone blocks on one diagonal and
    // repeaters on the other.
    clock.indices = {0, 1, 1, 0};
    testing::write_schematic(own() / "Redstone clock.verezevev", testing::verezevev(clock));
    // The files are written within moments of each other, so their own times could tie. Fixed
    // times of 3000, 2000 and 1000 seconds settle the order the cards are expected in.
    int seconds = 3000;
    for (const fs::path& path :
         {worldedit() / "Cottage.schem", litematica() / "Tower.litematic", own() / "Redstone clock.verezevev"}) {
      const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
      // A failed ASSERT returns from this helper only, and the calling test runs on with the files
      // as they are.
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
      seconds -= 1000;
    }
  }

  // Past the search field's pause, and whatever it started.
  void type(const std::string& text) {
    ui().set_input_text(field(), text);
    // Sixty pulses make a second here, so twenty let about a third of a second pass. Without them
    // the list would still be the one from before the typing.
    w_.world.pulses(20);
    settle();
  }
  // The state hangs on the tab's root node, so it is looked up anew on each call. Without a root
  // the result is null and the test is marked failed; field() reads through it unchecked and so
  // needs the tab in place.
  schematics_tab::TabPtr state() {
    const std::vector<NodeId> roots = ui().lookup_all(w_.handles.content_host, ".schematics-tab");
    EXPECT_EQ(roots.size(), 1u);
    return roots.empty() ? nullptr : ui().data_of<schematics_tab::TabState>(roots.front());
  }
  NodeId field() { return state()->search; }
  NodeId button(const std::string& text) { return find(text); }
  // Pressing the segment that is already on is useful too: the tests do so to have its list loaded
  // again.
  void segment(const std::string& name) {
    ui().fire_action(button(name));
    settle();
  }
  // False both for a text that isn't there and for one whose node is hidden. Only the node's own
  // flag is read, not those of its parents.
  bool visible(const std::string& text) {
    const auto hit = w_.find_text(w_.handles.content_host, text);
    return hit && ui().node(*hit)->visible;
  }

  // The base fixture is built before this member, so the server already has its address here. The
  // variable is set before the test body opens the tab, and this member is destroyed while the
  // server still exists.
  dori::testsupport::ScopedEnv service_{"DORI_SERVER_URL", w_.world.server.base_url()};
};

TEST_F(ProfileSchematics, TheTabWithItsCardsAndPreviews) {
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w_.warm_up_over());
  add_files();
  open();
  // The order is by time, newest first. By name, Redstone clock would come before Tower.
  EXPECT_EQ(texts_of(".mod-card-title"), (std::vector<std::string>{"Cottage", "Tower", "Redstone clock"}));
  const std::vector<std::string> stats = texts_of(".mod-stat");
  ASSERT_EQ(stats.size(), 3u);
  EXPECT_EQ(stats[0], "WorldEdit  \u00b7  1 KB");
  EXPECT_EQ(stats[1], "Litematica  \u00b7  1 KB");
  EXPECT_EQ(stats[2], "Dori  \u00b7  1 KB");
  // Just one banner, although three files are listed: it speaks of the .litematic file, for which
  // the profile has no mod.
  EXPECT_EQ(texts_of(".mod-card-text"),
            std::vector<std::string>{
                "Litematica isn't in this profile yet, so the game can't place these .litematic files."});
  EXPECT_TRUE(ui().has_class(button("My schematics"), "segment-on"));
  EXPECT_TRUE(visible("Add file"));
  EXPECT_FALSE(visible("Import download"));
  for (const NodeId view : ui().lookup_all(w_.handles.content_host, ".schem-picture ImageView")) {
    const auto& image = ui().node(view)->kind.get<dori_ui::node::ImageViewData>()->image;
    ASSERT_TRUE(image) << "every file has its preview";
    EXPECT_LE(image->width(), schematics_tab::kPictureFitWidth) << "kept at the size the card shows it";
    EXPECT_LE(image->height(), schematics_tab::kPictureFitHeight);
  }
  // The rail's icons glide to their colours through a setter, which no
  // node's motion shows: a second of fixed-step frames ends the glide.
  w_.world.pulses(60);
  // Both the description and the picture read the nodes' bounds, so the layout has to follow the
  // last of the frames.
  ui().layout();
  testing::expect_description(ui().window_info(w_.handles.window), "profile_schematics_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(),
                                               "profile_schematics_x1"));
}

TEST_F(ProfileSchematics, TypingFiltersWithoutDrawingAgain) {
  add_files();
  open();
  const auto before = schematics_tab::preview_counts();
  // Blanks around the text and its case don't matter, so this still finds Tower.
  type("  TOW ");
  EXPECT_EQ(texts_of(".mod-card-title"), std::vector<std::string>{"Tower"});
  // The title Tower has no "tic" in it, so the search looks further than the title the card shows.
  type("tic");
  EXPECT_EQ(texts_of(".mod-card-title"), std::vector<std::string>{"Tower"});
  type("nothing here");
  EXPECT_EQ(texts_of(".empty-state"), std::vector<std::string>{"Nothing with that name."});
  type("");
  EXPECT_EQ(texts_of(".mod-card-title").size(), 3u);
  const auto after = schematics_tab::preview_counts();
  EXPECT_EQ(after.renders, before.renders) << "every preview came from the cache";
  // One hit for each card shown: Tower for the first text, Tower for the second, none for the
  // third and three once the field is empty, 1 + 1 + 0 + 3 = 5.
  EXPECT_EQ(after.hits - before.hits, 5u);
}

// The profile's folders are the game's: neither the tab's opening nor a
// refresh lists them on the UI thread, the cards come through a worker's
// completion.
TEST_F(ProfileSchematics, TheFilesAreListedOnAWorker) {
  // The files exist before the tab is built, so an empty list right after the call means they are
  // not read yet, not that there are none.
  add_files();
  // Marks the newest completion so far. Only work begun after this point is counted below, so
  // earlier work of the shell can't pass for the listing.
  std::uint64_t before = widgets::completions::last_id();
  // Built directly and never put into the page, so no frame runs between the call and the checks.
  const NodeId root = schematics_tab::build(ui(), testing::survival_profile(), {});
  const auto tab = ui().data_of<schematics_tab::TabState>(root);
  ASSERT_TRUE(tab);
  EXPECT_TRUE(ui().lookup_all(root, ".mod-card-title").empty()) << "nothing listed inside the call";
  EXPECT_GE(widgets::completions::waiting_after(before), 1u) << "the listing is a worker's";
  ui().remove(root);
  open();
  // Removing a file makes the old list and the new one differ: three cards before the worker's
  // answer, two after it.
  fs::remove(worldedit() / "Cottage.schem");
  before = widgets::completions::last_id();
  schematics_tab::refresh(ui(), state());
  EXPECT_EQ(texts_of(".mod-card-title"), (std::vector<std::string>{"Cottage", "Tower", "Redstone clock"}))
      << "the cards stay until the listing is in";
  EXPECT_GE(widgets::completions::waiting_after(before), 1u) << "the listing is a worker's";
  settle();
  EXPECT_EQ(texts_of(".mod-card-title"), (std::vector<std::string>{"Tower", "Redstone clock"}));
}

// The search's pause ending after the tab was left lists nothing, builds no
// card and draws no preview: the tab it would refresh is gone.
TEST_F(ProfileSchematics, ASearchPauseEndingAfterTheTabIsGoneRefreshesNothing) {
  add_files();
  open();
  // Taken while the tab is still in the page, because state() finds it through the root node that
  // is removed below.
  const schematics_tab::TabPtr tab = state();
  ASSERT_TRUE(tab);
  const NodeId root = ui().lookup_all(w_.handles.content_host, ".schematics-tab").front();
  ui().set_input_text(tab->search, "tow");
  // The root goes before any pulse runs, so the pause begun by the typing is still pending when
  // the tab disappears.
  ui().detach(root);
  ui().remove(root);
  ASSERT_FALSE(ui().live(tab->list));
  const auto before = schematics_tab::preview_counts();
  // Counted after the removal, so the nodes that went with the tab are already left out and any
  // new one would show as a difference.
  const std::size_t nodes = ui().live_count();
  w_.world.pulses(20);
  settle();
  const auto after = schematics_tab::preview_counts();
  EXPECT_EQ(after.hits, before.hits) << "no card was drawn for the gone tab";
  EXPECT_EQ(after.renders, before.renders);
  EXPECT_EQ(ui().live_count(), nodes) << "no node made for the gone tab";
}

TEST_F(ProfileSchematics, WithoutFilesTheTabOpensOnCommunity) {
  // The route is set before open(), because with no files the tab asks for the community list
  // while it opens.
  server().route("GET", "/v1/schematics", Reply::json(R"({"items":[]})"));
  open();
  EXPECT_TRUE(ui().has_class(button("Community"), "segment-on"));
  EXPECT_FALSE(ui().has_class(button("My schematics"), "segment-on"));
  EXPECT_FALSE(visible("Add file"));
  EXPECT_FALSE(visible("Import download"));
  EXPECT_EQ(texts_of(".empty-state"), std::vector<std::string>{"Nothing found."});
  // Each segment has its own import button or none: My schematics has "Add file", this one "Import
  // download", and Community neither.
  segment("RavedizOviziz");
  EXPECT_TRUE(visible("Import download"));
  EXPECT_FALSE(visible("Add file"));
  segment("My schematics");
  EXPECT_TRUE(visible("Add file"));
  EXPECT_EQ(texts_of(".empty-state"),
            std::vector<std::string>{
                "No schematics yet. Save one in Redstone Mode, add a file, or get one from Community."});
}

TEST_F(ProfileSchematics, DeleteAsksFirstAndOnlyOkRemoves) {
  add_files();
  open();
  // The first remove button belongs to the newest file, Cottage. It is looked up on each press,
  // since the list may have been built again in between.
  const auto remove = [&] { ui().fire_action(ui().lookup_all(w_.handles.content_host, ".row-remove").front()); };
  remove();
  w_.world.pulses(2);
  EXPECT_TRUE(shown("Delete \"Cottage\"?"));
  EXPECT_TRUE(shown("The file is removed from this profile."));
  ASSERT_TRUE(layer_text("Cancel"));
  ui().fire_action(*layer_text("Cancel"));
  settle();
  // Checked before the second question, so the file's later absence can only come from OK.
  EXPECT_TRUE(fs::exists(worldedit() / "Cottage.schem"));
  remove();
  w_.world.pulses(2);
  ASSERT_TRUE(layer_text("OK"));
  ui().fire_action(*layer_text("OK"));
  settle();
  EXPECT_FALSE(fs::exists(worldedit() / "Cottage.schem"));
  EXPECT_EQ(texts_of(".mod-card-title"), (std::vector<std::string>{"Tower", "Redstone clock"}));
}

// The game may change its folder while the question is open: a folder on the
// way turned into a link to one outside the profile keeps what it holds.
TEST_F(ProfileSchematics, ADeleteNeverReachesThroughALinkTheGameMade) {
  add_files();
  open();
  ui().fire_action(ui().lookup_all(w_.handles.content_host, ".row-remove").front());
  w_.world.pulses(2);
  ASSERT_TRUE(shown("Delete \"Cottage\"?"));
  const fs::path outside = w_.world.home.path() / "elsewhere";
  fs::create_directories(outside);
  // The real folder moves out and a link takes its place, so the path the question was asked about
  // still leads to Cottage.schem. A check made only when the question opened would miss this; the
  // path has to be examined at the removal.
  fs::rename(worldedit(), outside / "schematics");
  fs::create_directory_symlink(outside / "schematics", worldedit());
  ASSERT_TRUE(layer_text("OK"));
  ui().fire_action(*layer_text("OK"));
  settle();
  EXPECT_TRUE(shown("schematics is a symbolic link, which is not followed here")) << "the alert with the reason";
  EXPECT_TRUE(fs::exists(outside / "schematics" / "Cottage.schem"));
}

// Only a file below the profile is ever removed, whatever path comes.
TEST_F(ProfileSchematics, ADeleteOfAPathOutsideTheProfileRemovesNothing) {
  add_files();
  open();
  const fs::path outside = w_.world.home.path() / "Cottage.schem";
  dori::testsupport::write_file(outside, "the player's own");
  // The second path starts with the profile's own folder and then climbs out through "..", so
  // comparing the beginnings of the two paths would let it pass.
  for (const fs::path& path : {outside, profile_dir() / ".." / "Cottage.schem"}) {
    SCOPED_TRACE(path.string());
    // Called as if OK had been pressed, because the tab's cards offer only files from the
    // profile's folders and could not bring such a path here.
    schematics_tab::delete_confirmed(ui(), path, state(), dori_ui::dialog::DialogButton{"OK", 'O'});
    settle();
    EXPECT_TRUE(shown("It isn't in this profile."));
  }
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(worldedit() / "Cottage.schem"));
}

TEST_F(ProfileSchematics, AFailedImportSaysSoAndTheNextFileStillComes) {
  add_files();
  open();
  const fs::path outside = w_.world.home.path() / "downloads";
  dori::testsupport::write_file(outside / "b.litematic", "litematic");
  dori::testsupport::write_file(outside / "c.schem", "sponge");
  // A plain file where the folder belongs makes every write below it fail. The launcher's own
  // folder lies inside and goes too.
  fs::remove_all(litematica());
  dori::testsupport::write_file(litematica(), "a file in the folder's place");
  dori_ui::event::InputEvent drop;
  drop.type = dori_ui::event::EventType::FilesDropped;
  // The failing file comes first, so c.schem arriving shows that the import goes on after an
  // error. The ending picks the folder: .litematic goes to litematica(), .schem to worldedit().
  drop.paths = {outside / "b.litematic", outside / "c.schem"};
  schematics_tab::on_files_dropped(ui(), state(), drop);
  settle();
  EXPECT_TRUE(shown("Not a directory")) << "the alert with the system's reason";
  EXPECT_EQ(dori::testsupport::read_file(worldedit() / "c.schem"), "sponge");
  EXPECT_EQ(dori::testsupport::read_file(litematica()), "a file in the folder's place");
}

TEST_F(ProfileSchematics, TheBannerLooksUpLitematicaForThisGameVersion) {
  add_files();
  // An empty list is a successful answer without any version, so the message is about the game
  // version and not about the connection.
  server().route("GET", "/v2/project/bEpr0Arc/version", Reply::json("[]"));
  open();
  ui().fire_action(button("Add Litematica"));
  settle();
  EXPECT_TRUE(shown("Litematica has no version published for Minecraft 1.21.4 on Fabric."));
  const auto asked = server().requests();
  const auto lookup = std::find_if(asked.begin(), asked.end(), [](const auto& r) {
    return r.path == "/v2/project/bEpr0Arc/version";
  });
  ASSERT_NE(lookup, asked.end());
  // The values are JSON lists in URL encoding: %5B%22fabric%22%5D is ["fabric"].
  EXPECT_NE(lookup->query.find("loaders=%5B%22fabric%22%5D"), std::string::npos) << lookup->query;
  EXPECT_NE(lookup->query.find("game_versions=%5B%221.21.4%22%5D"), std::string::npos) << lookup->query;
  EXPECT_FALSE(ui().node(button("Add Litematica"))->disabled) << "usable again";

  // A record of the mod hides the banner on the next refresh.
  dori_core::instance::InstalledAsset mod;
  mod.project_id = "bEpr0Arc";
  mod.filename = "litematica.jar";
  dori::testsupport::write_file(dori_core::instance::mods_dir(w_.data_dir(), "survival") / "litematica.jar", "jar");
  ASSERT_TRUE(dori_core::instance::write_installed_assets(w_.data_dir(), "survival",
                                                         dori_core::instance::ContentKind::Mod, {mod}));
  segment("My schematics");
  EXPECT_TRUE(texts_of(".mod-card-text").empty());
}

TEST_F(ProfileSchematics, CommunityListAndAdd) {
  // The third record has neither author nor downloads, which must still make a card: its author is
  // left blank and its count is 0.
  server().route("GET", "/v1/schematics", Reply::json(R"({"items":[
      {"id":"s1","title":"Oak tree","description":"A big oak","tags":["nature"],"format":"schem","author":"Ada",
       "downloads":1500},
      {"id":"s2","title":"Farm","format":"litematic","author":"Bo","downloads":999},
      {"id":"s3","title":"Odd","format":"nbt"}]})"));
  Reply file = Reply::text("sponge bytes");
  // The header's name differs from the title by one capital, so the saved file shows which was
  // used: the header's "Oak Tree", with the ending taken from the record's format.
  file.headers.emplace_back("X-Dori-File-Name", "Oak Tree");
  server().route("GET", "/v1/schematics/s1/file", file);
  open();
  // With no files the tab is on Community, so the typed text goes to the service as a query, its
  // blank encoded as a plus sign.
  type("oak tree");
  const auto lists = [&] {
    std::vector<std::string> queries;
    for (const auto& r : server().requests()) {
      if (r.path == "/v1/schematics") queries.push_back(r.query);
    }
    return queries;
  };
  ASSERT_FALSE(lists().empty());
  // The last query is compared, because opening the tab had already asked for a list of its own.
  EXPECT_EQ(lists().back(), "sort=hot&page=0&q=oak+tree");
  // The server gives the same answer to every query. Farm and Odd staying shows that the tab
  // leaves the filtering to the service.
  EXPECT_EQ(texts_of(".mod-card-title"), (std::vector<std::string>{"Oak tree", "Farm", "Odd"}));
  EXPECT_EQ(texts_of(".mod-stat"),
            (std::vector<std::string>{"by Ada  \u00b7  1.5K downloads", "by Bo  \u00b7  999 downloads",
                                      "by   \u00b7  0 downloads"}));
  const std::vector<NodeId> adds = ui().lookup_all(w_.handles.content_host, ".button-sm");
  ASSERT_EQ(adds.size(), 3u);
  ui().fire_action(adds[2]);
  settle();
  EXPECT_FALSE(ui().node(adds[2])->disabled) << "a format of no kind: nothing happens";
  ui().fire_action(adds[0]);
  // Checked with no pulse in between, so the button must be disabled within the press itself and a
  // second press can't start another download.
  EXPECT_TRUE(ui().node(adds[0])->disabled) << "while it downloads";
  ASSERT_TRUE(w_.world.pulse_until([&] { return ui().text(adds[0]) == "Added"; }));
  EXPECT_TRUE(shown("Added. In game: Redstone Mode, then Ctrl+L to load it"));
  EXPECT_TRUE(ui().node(adds[0])->disabled);
  EXPECT_EQ(dori::testsupport::read_file(worldedit() / "Oak Tree.schem"), "sponge bytes")
      << "a WorldEdit record is saved where the WorldEdit list sees it";
}

// A record taken down after the list came, or the service down: the alert
// says so in a sentence, and Add can be pressed again.
TEST_F(ProfileSchematics, AFailedAddReadsAsASentence) {
  server().route("GET", "/v1/schematics",
                 Reply::json(R"({"items":[{"id":"s1","title":"Oak tree","format":"schem"}]})"));
  const struct {
    std::uint16_t status;
    const char* shown;
  } cases[] = {{404, "That schematic isn't available any more"}, {503, "The Dori server is unavailable right now"}};
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // Replaces the answer for the same record, so the second case runs on the tab as the first one
    // left it.
    server().route("GET", "/v1/schematics/s1/file", Reply::text("", c.status));
    const NodeId add = ui().lookup_all(w_.handles.content_host, ".button-sm").at(0);
    ui().fire_action(add);
    // Waits for the button itself to come back; a button left disabled after a failure ends the
    // test here.
    ASSERT_TRUE(w_.world.pulse_until([&] { return !ui().node(add)->disabled; }));
    settle();
    EXPECT_TRUE(shown(c.shown));
    for (const std::string& t : w_.texts()) EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
    // The alert has to be closed before the next case, or it would still lie over the page when
    // Add is pressed again.
    ASSERT_TRUE(layer_text("OK"));
    ui().fire_action(*layer_text("OK"));
    settle();
  }
  EXPECT_FALSE(fs::exists(worldedit() / "Oak tree.schem")) << "nothing saved";
}

TEST_F(ProfileSchematics, ACommunityPageAndBackToTheList) {
  server().route("GET", "/v1/schematics", Reply::json(R"({"items":[{"id":"s1","title":"Oak tree",
      "description":"A big oak","tags":["nature","tree"],"format":"litematic","author":"Ada","downloads":12}]})"));
  // Without a file name header the title names the file, so this one is saved as "Oak
  // tree.litematic".
  server().route("GET", "/v1/schematics/s1/file", Reply::text("litematic bytes"));
  open();
  const NodeId tile = ui().lookup_all(w_.handles.content_host, ".mod-card").front();
  dori_ui::event::InputEvent click;
  click.type = dori_ui::event::EventType::Clicked;
  click.target = tile;
  // Delivered to the card itself, with no pointer position that could land on the Add button
  // within it.
  dori_ui::event::deliver_direct(ui(), tile, click);
  settle();
  EXPECT_EQ(texts_of(".md-title"), std::vector<std::string>{"Oak tree"});
  EXPECT_EQ(texts_of(".mod-tag"), (std::vector<std::string>{"nature", "tree"}));
  EXPECT_EQ(texts_of(".md-text"), std::vector<std::string>{"A big oak"});
  EXPECT_TRUE(shown("by Ada  \u00b7  12 downloads  \u00b7  litematic"));
  ui().fire_action(button("Add to this profile"));
  settle();
  EXPECT_EQ(dori::testsupport::read_file(litematica() / "Oak tree.litematic"), "litematic bytes");
  ui().fire_action(ui().lookup_all(w_.handles.content_host, ".back-icon-button").front());
  settle();
  EXPECT_EQ(texts_of(".mod-card-title"), std::vector<std::string>{"Oak tree"});
}

TEST_F(ProfileSchematics, TheServiceTurnedOffOrUnreachable) {
  // The request succeeds, but null is not a list, and the tab reports that like a service that
  // can't be reached.
  server().route("GET", "/v1/schematics", Reply::json(R"({"items":null})"));
  open();
  EXPECT_EQ(texts_of(".empty-state"), std::vector<std::string>{"Dori can't be reached right now."});
  // Hides the address the fixture set for as long as this test runs, so the settings file below
  // decides. Its address is only blanks, which counts as turned off.
  dori::testsupport::ScopedEnv off("DORI_SERVER_URL", std::nullopt);
  dori::testsupport::write_file(w_.data_dir() / "config" / "network.json", R"({"serverUrl": "  "})");
  // Forgets the requests made while opening, so the empty log at the end speaks only for the time
  // after the service was turned off.
  server().clear_log();
  segment("Community");
  EXPECT_EQ(texts_of(".empty-state"),
            std::vector<std::string>{"The Dori Network is turned off, so there is nothing to show here."});
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(ProfileSchematics, MarketPostsOpenTheirPageInTheBrowser) {
  dori::testsupport::TempDir bin;
  const auto args = bin / "args";
  // Writes each argument it is given on a line of its own and opens nothing. Appending keeps every
  // call, so an unwanted second one would show in the file.
  dori::testsupport::write_script(bin.path(), "xdg-open",
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args.string() + "'; done");
  // The folder comes first in PATH, so this script is found before a real xdg-open; the system
  // folders stay for what the script itself needs.
  const dori::testsupport::ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
  // Starts from the current addresses and changes only the market's three, so the other services
  // keep theirs. Installed before open(), so that no request of the tab goes to the real market.
  auto endpoints = dori_core::endpoints::current();
  endpoints.market_api = server().url("/api");
  endpoints.market_site = server().url("/site");
  endpoints.market_pictures = server().url("/pictures");
  dori_core::endpoints::install(endpoints);
  server().route("GET", "/api/posts/search", Reply::json(R"({"posts":[
      {"title":"Castle","slug":"castle-1","thumbnail":"t/castle.png","authorUsername":"Ada","downloadCount":1500},
      {"title":"Spaced","slug":"bad slug","thumbnail":"   "}]})"));
  server().route("GET", "/v1/schematics", Reply::json(R"({"items":[]})"));
  open();
  segment("RavedizOviziz");
  EXPECT_EQ(texts_of(".mod-stat").front(),
            "Downloads happen on RavedizOviziz's own page (it is ad supported). Then press Import to file it here.");
  EXPECT_EQ(texts_of(".mod-card-title"), (std::vector<std::string>{"Castle", "Spaced"}));
  const std::vector<NodeId> gets = ui().lookup_all(w_.handles.content_host, ".button-sm");
  ASSERT_EQ(gets.size(), 2u);
  // The post with the blank in its slug is pressed first. Had it opened anything, the file would
  // hold a second line beside the castle's.
  ui().fire_action(gets[1]);
  ui().fire_action(gets[0]);
  // The stand-in makes its file before it writes the line into it.
  ASSERT_TRUE(dori::testsupport::eventually(
      [&] { return fs::exists(args) && !dori::testsupport::recorded_args(args).empty(); }));
  EXPECT_EQ(dori::testsupport::recorded_args(args), std::vector<std::string>{server().url("/site/post/castle-1")})
      << "a slug with a blank opens nothing";
  // The relative thumbnail path is joined to the pictures address with one slash, and the picture
  // is fetched once.
  EXPECT_EQ(server().count("GET", "/pictures/t/castle.png"), 1u);
  for (const auto& r : server().requests()) {
    if (r.path == "/api/posts/search") {
      EXPECT_EQ(r.header("User-Agent"), dori_core::modrinth::kUserAgent);
    }
  }

  // An object where the list of posts belongs is treated like a market that gave no answer.
  server().route("GET", "/api/posts/search", Reply::json(R"({"posts":{}})"));
  type("x");
  EXPECT_EQ(texts_of(".empty-state"), std::vector<std::string>{"RavedizOviziz can't be reached right now."});
}

}  // namespace
}  // namespace dori_launcher::screens::instance
