// The import page in the started shell over fake launcher trees and the
// loopback catalogue: tiles, chips, the source detail, the mod chips, the
// run and its result card, described and pictured (DORI_UPDATE_GOLDEN=1
// writes both anew).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../src/screens/client_import/detail.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/screens/client_import/mod_lookup.hpp"
#include "dori/launcher/screens/client_import/page.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/import_trees.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::client_import {
namespace {

namespace fs = std::filesystem;
using dori_ui::node::NodeId;
using Texts = std::vector<std::string>;

// The launcher's name goes into label, which decides the tile; name is what the chip shows for the
// source.
Source source(std::string launcher, std::string name = "Main") {
  Source s;
  s.label = std::move(launcher);
  s.name = std::move(name);
  return s;
}

TEST(ImportPageRules, TileOrderPutsFoundLaunchersFirst) {
  const auto names = [](const std::vector<Source>& sources) {
    Texts out;
    for (const std::size_t i : launcher_order(sources)) out.emplace_back(LAUNCHERS[i].name);
    return out;
  };
  // LabyMod stands first among the sources but second in the result, so found launchers don't
  // follow the order of the sources. Its two sources still give one tile. The launchers without a
  // source come after the found ones.
  const Texts order = names({source("LabyMod"), source("Prism / MultiMC"), source("LabyMod", "Other")});
  EXPECT_EQ(Texts(order.begin(), order.begin() + 9),
            (Texts{"Prism / MultiMC", "LabyMod", "Minecraft Launcher", "Lunar Client", "OneClient", "Dawn Client",
                   "DeVovu Client", "Modrinth App", "CurseForge"}));
  EXPECT_EQ(names({source("Not a launcher")}).front(), "Minecraft Launcher") << "unknown names find no tile";
}

TEST(ImportPageRules, ChipTextsVersionsAndTheThrottle) {
  struct ChipCase {
    std::string name;
    std::optional<std::string> version, loader;
    std::size_t mods;
    std::string text;
  };
  // A version already in the name is not repeated, and a count of zero is left out. Rows two and
  // four both have no mods, yet only Quilt is shown, so the count alone doesn't decide whether the
  // loader appears. The count keeps the same noun for 1.
  for (const ChipCase& c : std::vector<ChipCase>{
           {"Survival", "1.21.4", "neoforge", 12, "Survival  \u00b7  1.21.4  \u00b7  NeoForge  \u00b7  12 mods"},
           {"Survival", "1.21.4", "fabric", 0, "Survival  \u00b7  1.21.4"},
           {"Pack 1.21.4", "1.21.4", "forge", 1, "Pack 1.21.4  \u00b7  Forge  \u00b7  1 mods"},
           {"Quilted", std::nullopt, "quilt", 0, "Quilted  \u00b7  Quilt"},
       }) {
    Source s = source("Prism / MultiMC", c.name);
    s.version = c.version;
    s.loader = c.loader;
    EXPECT_EQ(chip_text(s, c.mods), c.text);
  }
  EXPECT_EQ(preselected_version("1.21.4"), "1.21.4");
  // A version that isn't offered ends at the same choice as a source without one.
  EXPECT_EQ(preselected_version("1.20.1"), "26.2");
  EXPECT_EQ(preselected_version(std::nullopt), "26.2");

  // Each value is measured against the last one that passed, not the last one seen. After 0.10,
  // the values 0.102 and 0.104 are too close, while 0.106 is far enough, although it is only 0.002
  // above its neighbour. A step back to 0.05 is held, and 1.0 passes even twice, so the end of a
  // run is not swallowed.
  Throttle throttle;
  std::vector<double> passed;
  for (const double f : {0.10, 0.102, 0.104, 0.106, 0.05, 1.0, 1.0}) {
    if (throttle.pass(f)) passed.push_back(f);
  }
  EXPECT_EQ(passed, (std::vector<double>{0.10, 0.106, 1.0, 1.0}));
  // The typed name is trimmed first; if nothing is left, the default name is used.
  EXPECT_EQ(target_name({.name = "  \t ", .default_name = "From Modrinth App"}), "From Modrinth App");
  EXPECT_EQ(target_name({.name = " Mine ", .default_name = "x"}), "Mine");
}

// Drives the import page through the whole shell. A test lays out the launcher trees and the
// server's replies first, then calls open(), since the page looks for launchers when it is opened.
// The helpers look texts up below content_host, and click() settles before it returns, so a check
// can follow at once.
class ImportPage : public ::testing::Test {
 protected:
  dori_ui::ui::Ui& ui() { return w_.ui(); }
  dori::testsupport::FixtureServer& server() { return w_.world.server; }

  // An ASSERT in here leaves only this helper, not the test that called it; the test goes on with
  // its failure recorded.
  void settle() {
    ASSERT_TRUE(w_.world.pulse_until([&] { return !w_.app->state().borrow()->leaving_page; }));
    // Several rounds, so that work started by a job that ended in one round can finish in the
    // next.
    for (int i = 0; i < 3; ++i) {
      w_.world.pulses(3);
      ASSERT_TRUE(w_.world.settle());
    }
    // Only motion that has an end is waited for; an endless animation would keep this from ever
    // returning.
    ASSERT_TRUE(w_.world.pulse_until([&] { return !testing::finite_motion_under(ui(), w_.handles.window_root); }));
    ui().layout();
  }
  void open() {
    w_.app->navigate(ui(), "client-import");
    settle();
  }
  NodeId find(const std::string& text) {
    // A missing text is reported here and a default id is returned, because ASSERT can't be used
    // in a function that returns a value.
    const auto hit = w_.find_text(w_.handles.content_host, text);
    EXPECT_TRUE(hit) << text;
    return hit.value_or(NodeId{});
  }
  // The button that holds the text (a tile's label sits in its graphic).
  NodeId button_with(const std::string& text) {
    // Climbs from the text towards the root and stops at the nearest Button. The check for a
    // parent must come before the loop's step, which dereferences it.
    for (NodeId at = find(text); ui().node(at); at = *ui().node(at)->parent) {
      if (ui().node(at)->type_name == "Button") return at;
      if (!ui().node(at)->parent) break;
    }
    ADD_FAILURE() << "no button shows " << text;
    return NodeId{};
  }
  void click(const std::string& text) {
    // Settles after every click. A test that needs two actions to overlap has to call fire_action
    // itself.
    ui().fire_action(button_with(text));
    settle();
  }
  Texts texts_of(const std::string& selector) {
    Texts out;
    for (const NodeId n : ui().lookup_all(w_.handles.content_host, selector)) out.push_back(ui().text(n));
    return out;
  }
  // The labels' texts inside the nodes of a class, in tree order.
  Texts labels_in(const std::string& selector) {
    Texts out;
    for (const NodeId n : ui().lookup_all(w_.handles.content_host, selector)) {
      // A count beside a name is a label of its own, so "Mods" with its 2 gives two entries.
      for (const NodeId l : ui().lookup_all(n, "Label")) out.push_back(ui().text(l));
    }
    return out;
  }
  bool shown(const std::string& text) {
    const Texts all = w_.texts();
    // The whole text has to match; a label that merely contains it doesn't count.
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  void expect_picture(const std::string& name) {
    // The page alone: the shell's warm-up nodes come and go with the machine's pace.
    testing::expect_description(testing::describe_subtree(ui(), w_.handles.content_host), name + "_1240x790");
    // Unlike the description, the picture takes in the whole window.
    EXPECT_TRUE(dori_ui::testing::matches_golden(
        dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(), name + "_x1"));
  }

  // Must stay the first member: the trees and both variables take their paths from its home
  // folder. Members are destroyed in reverse order, so those go while the shell still exists.
  testing::BuiltShell w_;
  testing::ImportTrees trees_{w_.world.home.path()};
  dori::testsupport::ScopedEnv data_{"XDG_DATA_HOME", (w_.world.home.path() / ".local/share").string()};
  dori::testsupport::ScopedEnv config_{"XDG_CONFIG_HOME", (w_.world.home.path() / ".config").string()};
};

TEST_F(ImportPage, NothingFoundShowsEightDisabledTilesAndTheHint) {
  open();
  // LabyMod is missing from this list on purpose: unlike these eight, it gets a tile only when it
  // was found.
  const Texts names = {"Minecraft Launcher", "Lunar Client", "OneClient", "Dawn Client",
                       "DeVovu Client",      "Modrinth App", "Prism / MultiMC", "CurseForge"};
  for (const std::string& name : names) {
    const NodeId tile = button_with(name);
    EXPECT_TRUE(ui().node(tile)->disabled) << name;
    EXPECT_DOUBLE_EQ(ui().node(tile)->opacity, 0.45) << name;
  }
  EXPECT_FALSE(shown("LabyMod"));
  const Texts all = w_.texts();
  // One such text for each of the eight tiles, so no other launcher slipped in.
  EXPECT_EQ(std::count(all.begin(), all.end(), "Not on this PC"), 8);
  EXPECT_TRUE(shown("We didn't find another launcher with anything to bring over on this PC."));
  EXPECT_TRUE(shown("Switch to Dori Client"));
  EXPECT_TRUE(shown("Bring your keybinds, servers and mods along in a few clicks."));
}

TEST_F(ImportPage, ThreeLaunchersFoundThenTheDetailWithSevenKinds) {
  trees_.prism(true);
  trees_.minecraft_and_labymod();
  trees_.serve_catalogue(server());
  open();
  const Texts all = w_.texts();
  EXPECT_EQ(std::count(all.begin(), all.end(), "Found"), 3);
  const Texts tiles = labels_in(".import-tile");
  // Must be an ASSERT: the slice of nine below would run past the end of a shorter list.
  ASSERT_GE(tiles.size(), 9u);
  // Each tile gives three labels: its letter, its name and its state. Nine labels are therefore
  // the first three tiles, the found ones.
  EXPECT_EQ(Texts(tiles.begin(), tiles.begin() + 9),
            (Texts{"M", "Minecraft Launcher", "Found", "P", "Prism / MultiMC", "Found", "L", "LabyMod", "Found"}));
  expect_picture("client_import_tiles");

  click("Prism / MultiMC");
  EXPECT_TRUE(shown("What should come along?"));
  EXPECT_TRUE(shown("Where should it go?"));
  const Texts kinds = labels_in(".import-choice");
  // Seven kinds and four counts make eleven labels. Keybinds, servers and mod settings carry no
  // number.
  EXPECT_EQ(kinds, (Texts{"Keybinds & settings", "Servers", "Mods", "2", "Mod settings", "Resource packs", "1",
                          "Shaders", "1", "Worlds", "1"}));
  EXPECT_TRUE(shown("Mods are downloaded again in the right version for your new profile."));
  // The names carry the catalogue's suffix, which shows that they came from its reply and not from
  // the jars.
  EXPECT_EQ(labels_in(".import-mod-chip"), (Texts{"Lithium (catalogue)", "Sodium (catalogue)"}));
  EXPECT_EQ(ui().text(find("From Prism / MultiMC")), "From Prism / MultiMC");
  // Cards 2 and 3 in view.
  ui().set_vvalue(ui().lookup_all(w_.handles.content_host, ".scroll-pane").front(), 1);
  // The new scroll position has to be laid out before it can be painted.
  ui().layout();
  expect_picture("client_import_detail");

  // A tile clicked twice is on again, check mark and all.
  click("Servers");
  // The check mark is the last SVGPath inside the button, after any paths of its icon. It stays in
  // the tree when the tile is off and is only hidden.
  EXPECT_FALSE(ui().node(ui().lookup_all(button_with("Servers"), "SVGPath").back())->visible);
  click("Servers");
  EXPECT_TRUE(ui().node(ui().lookup_all(button_with("Servers"), "SVGPath").back())->visible);
}

TEST_F(ImportPage, BringItOverEndsOnTheResultCardAndOpensTheProfile) {
  trees_.prism(false);
  trees_.serve_catalogue(server());
  for (const char* file : {"sodium-fabric-0.6.jar", "lithium-fabric-0.14.jar"}) {
    server().route("GET", std::string("/files/") + file,
                   dori::testsupport::Reply::text(dori::testsupport::read_file(trees_.prism_game() / "mods" / file)));
  }
  // Kept to compare after the run: the import may read the other launcher's files but must not
  // change them.
  const auto before = dori::testsupport::read_file(trees_.prism_game() / "options.txt");
  open();
  click("Prism / MultiMC");
  // The new profile is made on a worker; a second click meanwhile makes none.
  const NodeId go = button_with("Bring it over");
  ui().fire_action(go);
  ui().fire_action(go);
  // The import takes an unknown number of pulses, so the test waits for the result's text instead
  // of settling.
  ASSERT_TRUE(w_.world.pulse_until([&] { return shown("All set!"); }));
  settle();
  // The loopback services have no Fabric API for the new profile: its
  // message goes first.
  for (const auto layer : ui().windows()[w_.handles.window].layers) {
    // Not every layer holds a message; those without an OK button are passed over.
    if (const auto ok = w_.find_text(layer, "OK")) ui().fire_action(*ok);
  }
  settle();
  EXPECT_TRUE(shown("Imported keybinds & settings, server list, 2 mods, 1 worlds. Into \"From Prism / MultiMC\"."))
      << ::testing::PrintToString(w_.texts());
  const auto profiles = dori_core::instance::load_all(w_.data_dir());
  // Exactly one profile proves that the second click did nothing. The ASSERT also guards the index
  // below.
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].name, "From Prism / MultiMC");
  EXPECT_EQ(profiles[0].mc_version, "1.21.4");
  const fs::path profile = dori_core::instance::dir(w_.data_dir(), *profiles[0].id);
  // Content is compared, not just presence, as a new profile could have a server list of its own.
  EXPECT_EQ(dori::testsupport::read_file(profile / "servers.dat"), "servers of prism");
  EXPECT_TRUE(fs::exists(profile / "mods/sodium-fabric-0.6.jar"));
  EXPECT_TRUE(fs::exists(profile / "saves/Island/level.dat"));
  EXPECT_EQ(dori::testsupport::read_file(trees_.prism_game() / "options.txt"), before);
  expect_picture("client_import_result");

  click("Open profile");
  EXPECT_TRUE(shown("2 mods")) << "the profile's page, its Mods tab: " << ::testing::PrintToString(w_.texts());
  // Leaving for the profile takes the result card off the page.
  EXPECT_TRUE(ui().lookup_all(w_.handles.content_host, ".import-result").empty());
}

TEST_F(ImportPage, SeventyFiveModsGiveSixtyChipsAndOneLookupOfSixty) {
  // 73 jars and the tree's two make 75 mods, of which 60 get a chip and 15 go into the "more"
  // text.
  for (int i = 0; i < 73; ++i) {  // and the tree's two
    char name[16];
    std::snprintf(name, sizeof name, "m%02d", i);
    testing::fabric_jar(trees_.prism_game() / "mods" / (std::string(name) + ".jar"), name, name);
  }
  trees_.prism(false);
  trees_.serve_catalogue(server());
  open();
  click("Prism / MultiMC");
  EXPECT_EQ(ui().lookup_all(w_.handles.content_host, ".import-mod-chip").size(), 60u);
  EXPECT_TRUE(shown("+ 15 more"));
  // The limit holds for the request too: one lookup with 60 hashes, not 75 and not several.
  ASSERT_EQ(server().count("POST", "/v2/version_files"), 1u);
  for (const auto& r : server().requests()) {
    if (r.path == "/v2/version_files") {
      EXPECT_EQ(dori_core::Json::parse(r.body)["hashes"].size(), 60u);
    }
  }
}

TEST_F(ImportPage, ChipsMatchBySlugKeepTheirLogosOnAFailedLookupAndAnOlderDetailIsDropped) {
  trees_.prism(false);
  trees_.minecraft_and_labymod();
  // Sodium is known by its file; Lithium only by its fabric.mod.json id,
  // which is the slug of a project.
  const std::string sodium = *dori_core::download::sha1_file(trees_.prism_game() / "mods/sodium-fabric-0.6.jar");
  // The reply is keyed by the jar's SHA-1 and names only Sodium's project. Lithium's hash is
  // absent, which leaves its slug as the way to match it.
  server().route("POST", "/v2/version_files",
                 dori::testsupport::Reply::json(
                     dori_core::Json{{sodium, {{"id", "v1"}, {"project_id", "AANobbMI"}, {"files", dori_core::Json::array()}}}}
                         .dump()));
  // Both titles come from this reply: Sodium's is joined by the project id found above, Lithium's
  // by its slug.
  server().route("GET", "/v2/projects", dori::testsupport::Reply::json(R"js([
    {"id":"AANobbMI","slug":"sodium","title":"Sodium (catalogue)","description":"s","downloads":1,"followers":1},
    {"id":"gvQqBUqZ","slug":"lithium","title":"Lithium (catalogue)","description":"l","downloads":1,"followers":1}])js"));
  open();
  click("Prism / MultiMC");
  EXPECT_EQ(labels_in(".import-mod-chip"), (Texts{"Lithium (catalogue)", "Sodium (catalogue)"}));

  // The catalogue fails: names from the jars, the launcher's logo.
  server().route("POST", "/v2/version_files", dori::testsupport::Reply::json("{}", 500));
  click("Minecraft Launcher");
  click("Prism / MultiMC");
  EXPECT_EQ(labels_in(".import-mod-chip"), (Texts{"Lithium", "Sodium"}));
  EXPECT_TRUE(ui().lookup_all(w_.handles.content_host, "ProgressIndicator").empty()) << "no spinner left";

  // A detail opened while the one before still loads: only the last shows.
  ui().fire_action(button_with("Minecraft Launcher"));
  // No settling between the two actions, so the first detail is still loading when the second is
  // asked for. Results of the first must not land in the page afterwards.
  ui().fire_action(button_with("Prism / MultiMC"));
  settle();
  EXPECT_EQ(ui().lookup_all(w_.handles.content_host, ".import-choice").size(), 4u) << "Prism's four kinds only";
  EXPECT_EQ(labels_in(".import-mod-chip"), (Texts{"Lithium", "Sodium"}));
}

}  // namespace
}  // namespace dori_launcher::screens::client_import
