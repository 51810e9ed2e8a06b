/*
 * Runs the profile importer on a made-up Prism instance inside a temporary home and checks the
 * summary it returns, the files in the profile and the progress it reports. A test lays out the
 * source and the profile first, then calls run(), which collects the reported texts and fractions
 * in the fixture. Those lists grow over several runs within one test. Build lookups for mods go to
 * the fixture's server, which answers that nothing has an update. The last test parses an options
 * file without the fixture.
 */
#include "dori/core/world/import_source.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "data/import_fixture.hpp"
#include "dori/core/data/client_import/counts.hpp"
#include "dori/core/data/client_import/options.hpp"
#include "dori/core/data/client_import/scan.hpp"
#include "dori/core/download/detail.hpp"
#include "dori/core/json.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/testsupport/player_text.hpp"
#include "log_capture.hpp"
#include "modrinth/fixture.hpp"

namespace dori_core::world::importer {
namespace {

namespace fs = std::filesystem;
namespace ci = data::client_import;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::Json;

class ImportSource : public modrinth_test::CatalogueTest {
 protected:
  ImportSource() {
    // The record of verified files lives outside the fixture, so it is dropped before and after
    // each test; otherwise one test's files could affect the next.
    download::detail::forget_verified_files_for_tests();
    env_.data_dir = home_.data_dir();
    env_.game_data_dir = home_.path() / "game";
    source_.label = "Prism / MultiMC";
    source_.name = "Survival";
    source_.game_dir = game();
    source_.mods_dir = game() / "mods";
    source_.resourcepacks_dir = game() / "resourcepacks";
    source_.shaderpacks_dir = game() / "shaderpacks";
    // An empty object names no build for any hash, so whether a mod comes in rests on what its jar
    // and the profile say.
    server.route("POST", "/v2/version_files/update", Reply::json("{}"));
  }
  ~ImportSource() override { download::detail::forget_verified_files_for_tests(); }

  fs::path game() const { return home_.path() / "prism/instances/Survival/.minecraft"; }
  fs::path profile() const { return instance::dir(env_.data_dir, "imported"); }

  // Returns the import's summary sentence. Both callbacks append under the lock, so they may be
  // called from several threads; the tests read the lists without it, once the import has
  // returned.
  std::string run(const ci::ImportChoices& choices) {
    return import(
        env_, source_, choices, "imported", "1.21.4",
        [this](std::string_view t) {
          std::lock_guard lock(mutex_);
          // The text is copied because the view need not outlive the call.
          texts_.emplace_back(t);
        },
        [this](double f) {
          std::lock_guard lock(mutex_);
          fractions_.push_back(f);
        });
  }
  // The seven flags are set by position, so a field added after them would keep its default here
  // until this list grows too.
  static ci::ImportChoices all() { return {true, true, true, true, true, true, true}; }

  dori::testsupport::TempHome home_;
  Env env_;
  ci::Source source_;
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::vector<double> fractions_;
};

TEST_F(ImportSource, SettingsMergeOverTheProfilesWithABackup) {
  write_file(game() / "options.txt", "fov:0.8\r\ngamma:1.0\n# a comment\n:nokey\n");
  write_file(profile() / "options.txt", "fov:0.5\nlang:de_de\n");
  EXPECT_EQ(run({.settings = true}), "Imported keybinds & settings.");
  // The source's value wins but the profile's order stays: fov is changed in its place, lang is
  // kept and the new gamma goes last. The carriage return, the comment and the line with an empty
  // key are gone.
  EXPECT_EQ(read_file(profile() / "options.txt"), "fov:0.8\nlang:de_de\ngamma:1.0\n");
  EXPECT_EQ(read_file(profile() / "options.txt.before-import"), "fov:0.5\nlang:de_de\n");
  EXPECT_EQ(texts_, (std::vector<std::string>{"Keybinds & settings..."}));
  // Checked before the next run, which appends to the same list.
  EXPECT_EQ(fractions_, (std::vector<double>{1.0, 1.0}));

  // A second import replaces the older backup; a profile without options
  // gets the source's, duplicates collapsed onto their first place.
  write_file(game() / "options.txt", "a:1\nb:2\na:3\n");
  run({.settings = true});
  // The backup holds the profile as the first import left it, not the settings from before any
  // import.
  EXPECT_EQ(read_file(profile() / "options.txt.before-import"), "fov:0.8\nlang:de_de\ngamma:1.0\n");
  // Both files go, so a backup found afterwards could only have been made by the third run.
  fs::remove(profile() / "options.txt");
  fs::remove(profile() / "options.txt.before-import");
  run({.settings = true});
  // The key a keeps its first place and takes its last value: a:1, b:2, a:3 gives a:3, then b:2.
  EXPECT_EQ(read_file(profile() / "options.txt"), "a:3\nb:2\n");
  EXPECT_FALSE(fs::exists(profile() / "options.txt.before-import"));
}

// The profile folder belongs to the game: a link it left there is neither
// read nor written through.
TEST_F(ImportSource, ALinkInTheProfileIsNotFollowed) {
  const struct {
    const char* what;
    const char* linked;  // the profile's file that is a link to "elsewhere.txt"
    // True when the link makes the import stop and stays where it is; false when a regular file
    // takes the link's place and the import goes on.
    bool stops;
  } cases[] = {
      {"options.txt", "options.txt", true},
      {"the backup's name", "options.txt.before-import", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(profile());
    write_file(game() / "options.txt", "fov:0.8\n");
    write_file(home_.path() / "elsewhere.txt", "secret:1\n");
    // Where options.txt is itself the link, its name must stay free, or making the link would
    // fail.
    if (std::string_view(c.linked) != "options.txt") write_file(profile() / "options.txt", "fov:0.5\n");
    // In the first case nothing has been written to the profile yet, so its folder has to be made
    // before the link.
    fs::create_directories(profile());
    fs::create_symlink(home_.path() / "elsewhere.txt", profile() / c.linked);
    const std::string summary = run({.settings = true});
    EXPECT_EQ(read_file(home_.path() / "elsewhere.txt"), "secret:1\n") << "the link's target unchanged";
    if (c.stops) {
      EXPECT_TRUE(summary.starts_with("Imported stopped: ")) << summary;
      EXPECT_TRUE(fs::is_symlink(profile() / c.linked));
    } else {
      EXPECT_EQ(summary, "Imported keybinds & settings.");
      EXPECT_EQ(read_file(profile() / "options.txt"), "fov:0.8\n");
      // The name gives the old settings while elsewhere.txt still holds its own text, so the
      // backup no longer leads through the link.
      EXPECT_EQ(read_file(profile() / "options.txt.before-import"), "fov:0.5\n");
    }
  }
}

TEST_F(ImportSource, SummariesAndStops) {
  struct Case {
    const char* what;
    std::string options;  // the source's options.txt; empty: none
    bool linked = false;  // options.txt is a link to a real file
    ci::ImportChoices choices;
    // The whole sentence expected; empty when the import must stop, since only the start and end
    // of that message are checked.
    std::string summary;
  };
  // The oversized file passes the limit by six bytes, the length of its first line with the
  // newline.
  const std::vector<Case> cases = {
      {"nothing chosen", "fov:1", false, {}, "Nothing to import"},
      {"nothing there", "", false, all(), "Nothing to import"},
      {"not UTF-8", "fov:\xff\xfe", false, {.settings = true}, ""},
      {"too big", "fov:1\n" + std::string(ci::kMaxOptionsBytes, 'x'), false, {.settings = true}, ""},
      {"a link brings nothing", "fov:1", true, {.settings = true}, "Nothing to import"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole source goes, so that a file or link left by the previous case cannot bring
    // anything into the next.
    fs::remove_all(home_.path() / "prism");
    fs::remove_all(profile());
    // Without this, the last fraction could be one left by an earlier case.
    fractions_.clear();
    if (!c.options.empty()) {
      if (c.linked) {
        write_file(home_.path() / "elsewhere.txt", c.options);
        fs::create_directories(game());
        fs::create_symlink(home_.path() / "elsewhere.txt", game() / "options.txt");
      } else {
        write_file(game() / "options.txt", c.options);
      }
    }
    // Each case starts with settings in the profile, so a stopped import can be shown to have left
    // them alone.
    write_file(profile() / "options.txt", "fov:0.5\n");
    const std::string summary = run(c.choices);
    if (c.summary.empty()) {
      EXPECT_TRUE(summary.starts_with("Imported stopped: ")) << summary;
      EXPECT_TRUE(summary.ends_with(".")) << summary;
      EXPECT_EQ(read_file(profile() / "options.txt"), "fov:0.5\n") << "left as it was";
    } else {
      EXPECT_EQ(summary, c.summary);
    }
    // Ends the test here if nothing was reported, because back() on an empty vector is undefined.
    ASSERT_FALSE(fractions_.empty());
    // Progress ends at 1.0 even when the import stopped or found nothing.
    EXPECT_EQ(fractions_.back(), 1.0);
  }
}

TEST_F(ImportSource, ServersReplaceWithABackupAndContentIsCopiedWithoutReplacing) {
  write_file(game() / "servers.dat", "their servers");
  write_file(profile() / "servers.dat", "my servers");
  write_file(game() / "config/sodium.json", "{\"theirs\":1}");
  write_file(profile() / "config/sodium.json", "{\"mine\":1}");
  write_file(game() / "resourcepacks/Faithful.zip", "zip");
  write_file(game() / "shaderpacks/BSL.zip", "zip");
  dori::testsupport::write_level(game() / "saves/Home", {.name = "Home"});
  // Taken after the last source file is written and before the run, so any difference later is the
  // import's doing.
  const auto before = import_test::tree_state(home_.path() / "prism");

  // Mod configs are named although the only config file was kept as the profile had it. Settings
  // and mods are not named, as the source has neither an options.txt nor a mods folder.
  EXPECT_EQ(run(all()),
            "Imported server list, mod configs, 1 resource packs, 1 shader packs, 1 worlds.");
  EXPECT_EQ(read_file(profile() / "servers.dat"), "their servers");
  EXPECT_EQ(read_file(profile() / "servers.dat.before-import"), "my servers");
  EXPECT_EQ(read_file(profile() / "config/sodium.json"), "{\"mine\":1}");
  EXPECT_TRUE(fs::is_regular_file(profile() / "resourcepacks/Faithful.zip"));
  EXPECT_TRUE(fs::is_regular_file(profile() / "shaderpacks/BSL.zip"));
  EXPECT_TRUE(fs::is_regular_file(profile() / "saves/Home/level.dat"));
  EXPECT_EQ(import_test::tree_state(home_.path() / "prism"), before) << "the source is never changed";
  EXPECT_NE(std::find(texts_.begin(), texts_.end(), "Worlds  \u00b7  100%"), texts_.end());
  EXPECT_EQ(fractions_.back(), 1.0);
  // Compares each fraction with the one before it: progress may stand still but never goes back,
  // also from one kind of content to the next.
  for (std::size_t i = 1; i < fractions_.size(); ++i) EXPECT_LE(fractions_[i - 1], fractions_[i]);
}

// A config folder that is a link names another program's folder: none of
// it lands in the profile.
TEST_F(ImportSource, ALinkedConfigFolderBringsNothing) {
  write_file(home_.path() / "elsewhere/stolen.cfg", "secret");
  // Nothing else has made the game folder yet, and a link needs its parent folder.
  fs::create_directories(game());
  fs::create_directory_symlink(home_.path() / "elsewhere", game() / "config");
  EXPECT_EQ(run({.mod_configs = true}), "Nothing to import");
  EXPECT_FALSE(fs::exists(profile() / "config/stolen.cfg"));
  // Not even an empty config folder is made.
  EXPECT_FALSE(fs::exists(profile() / "config"));
}

// Mixes every outcome a jar can have in one run, so that the counts in the summary have to keep
// them apart.
TEST_F(ImportSource, ModsCountWhatCameAndWhatHasNoBuild) {
  for (int i = 0; i < 12; ++i) {
    const std::string id = "good" + std::to_string(i);
    import_test::write_jar(game() / "mods" / (id + ".jar"), import_test::Loader::Fabric,
                           R"({"id":")" + id + R"(","depends":{"minecraft":">=1.21"}})");
  }
  for (int i = 0; i < 3; ++i) {
    const std::string id = "old" + std::to_string(i);
    import_test::write_jar(game() / "mods" / (id + ".jar"), import_test::Loader::Fabric,
                           R"({"id":")" + id + R"(","depends":{"minecraft":"1.20.1"}})");
  }
  // Left out without counting: the launcher's own, another client's.
  import_test::write_jar(game() / "mods/Dado-Divovu-1.21.4.jar");
  import_test::write_jar(game() / "mods/lunar-thing.jar");
  // A loader library by its id: not imported.
  import_test::write_jar(game() / "mods/api-bits.jar", import_test::Loader::Fabric,
                         R"({"id":"fabric-networking-api-v1"})");
  // A taken name in the profile is never replaced; a mod the profile has
  // under another name is left out without counting.
  write_file(instance::mods_dir(env_.data_dir, "imported") / "good0.jar", "mine");
  import_test::write_jar(instance::mods_dir(env_.data_dir, "imported") / "renamed.jar", import_test::Loader::Fabric,
                         R"({"id":"good1"})");

  const std::string summary = run({.mods = true});
  // Of the twelve good jars, good0 meets a taken name and good1 is already there as renamed.jar,
  // which leaves 10. The 4 skipped are the three old ones and the loader library; the 1 is good0.
  EXPECT_EQ(summary,
            "Imported 10 mods (4 skipped - no Fabric build for 1.21.4; 1 skipped - a file of that name is already in "
            "the profile).");
  EXPECT_EQ(read_file(instance::mods_dir(env_.data_dir, "imported") / "good0.jar"), "mine");
  EXPECT_FALSE(fs::exists(instance::mods_dir(env_.data_dir, "imported") / "old0.jar"));
  EXPECT_FALSE(fs::exists(instance::mods_dir(env_.data_dir, "imported") / "good1.jar"));
  EXPECT_TRUE(fs::exists(instance::mods_dir(env_.data_dir, "imported") / "good2.jar"));
  EXPECT_FALSE(fs::exists(instance::mods_dir(env_.data_dir, "imported") / "Dado-Divovu-1.21.4.jar"));
  EXPECT_EQ(server.count("POST", "/v2/version_files/update"), 1u) << "one request for every hash";
  const auto bodies = server.requests();
  const auto update = std::find_if(bodies.begin(), bodies.end(), [](const auto& r) { return r.path == "/v2/version_files/update"; });
  // Must hold before the iterator is read below; the end iterator has no body to parse.
  ASSERT_NE(update, bodies.end());
  const Json body = Json::parse(update->body);
  EXPECT_EQ(body["algorithm"], "sha1");
  EXPECT_EQ(body["loaders"], Json::array({"fabric"}));
  EXPECT_EQ(body["game_versions"], Json::array({"1.21.4"}));
  EXPECT_EQ(body["hashes"].size(), 18u);
}

// A jar's id is its own text, of any length: the loader's modules among
// them are counted as not imported, every other one comes in.
TEST_F(ImportSource, ModIdsOfAnyLengthAreWeighed) {
  // The fixed parts take 10 characters, 7 in front and 3 behind, so module(64) has 54 letters
  // between them. A size under 10 would wrap around, as it is unsigned.
  const auto module = [](std::size_t size) { return "fabric-" + std::string(size - 10, 'a') + "-v1"; };
  // A module id here is fabric-, lower-case parts joined by hyphens, then -v and digits;
  // fabric-api-base counts without a version, while fabric-base does not. The long id with a
  // hyphen added differs only in its last character, so the end of a long text has to be weighed
  // too.
  const struct {
    std::string id;
    bool loader_module;
  } cases[] = {
      {"fabric-api-base", true},
      {"fabric-rendering-v12", true},
      {"fabric-a-b-v1", true},
      {"fabric-rendering-v", false},
      {"fabric--v1", false},
      {"fabric-Rendering-v1", false},
      {"fabric-rendering-v1a", false},
      {"fabric-rendering_v1", false},
      {"fabric-base", false},
      {module(64), true},
      {module(65), true},
      {module(200'000), true},
      {module(200'000) + "-", false},
      {std::string(200'000, 'a'), false},
  };
  std::size_t modules = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Jars are named by their index, as an id of 200,000 characters is too long for a file name.
    import_test::write_jar(game() / "mods" / ("mod" + std::to_string(i) + ".jar"), import_test::Loader::Fabric,
                           R"({"id":")" + cases[i].id + R"(","depends":{"minecraft":">=1.21"}})");
    modules += cases[i].loader_module ? 1 : 0;
  }
  // Six of the fourteen ids are modules, so this expects 8 mods and 6 skipped.
  EXPECT_EQ(run({.mods = true}), "Imported " + std::to_string(std::size(cases) - modules) + " mods (" +
                                     std::to_string(modules) + " skipped - no Fabric build for 1.21.4).");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Exactly one of the two must be true: the jar is in the profile, or its id is a loader
    // module.
    EXPECT_NE(fs::exists(instance::mods_dir(env_.data_dir, "imported") / ("mod" + std::to_string(i) + ".jar")),
              cases[i].loader_module)
        << cases[i].id.substr(0, 80) << " of " << cases[i].id.size() << " characters";
  }
}

// Jars whose names the profile holds already are not copied over its own
// files, and the summary says so rather than blaming the game version.
TEST_F(ImportSource, AClashOfNamesIsSaidInTheSummary) {
  // Two jars are offered each time. With both names taken the summary still speaks of 0 mods
  // instead of saying there was nothing to import, and its wording turns to the plural.
  const struct {
    int clashes;
    const char* summary;
  } cases[] = {
      {1, "Imported 1 mods (1 skipped - a file of that name is already in the profile)."},
      {2, "Imported 0 mods (2 skipped - files of those names are already in the profile)."},
  };
  const fs::path mods = instance::mods_dir(env_.data_dir, "imported");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clashes);
    fs::remove_all(game() / "mods");
    fs::remove_all(profile());
    for (int i = 0; i < 2; ++i) {
      const std::string id = "mod" + std::to_string(i);
      import_test::write_jar(game() / "mods" / (id + ".jar"), import_test::Loader::Fabric,
                             R"({"id":")" + id + R"(","depends":{"minecraft":">=1.21"}})");
      // Takes the first names only: one clash blocks mod0, two block mod0 and mod1. So mod0 is the
      // profile's own file in both cases.
      if (i < c.clashes) write_file(mods / (id + ".jar"), "mine");
    }
    const std::string summary = run({.mods = true});
    EXPECT_EQ(summary, c.summary);
    EXPECT_FALSE(dori::testsupport::internal_word(summary)) << summary;
    EXPECT_EQ(read_file(mods / "mod0.jar"), "mine");
  }
}

// Prism instances whose mods folder is a file, or a link to a folder shared
// from elsewhere: both are offered beside their settings and servers and
// import them; the linked folder's jars are counted and copied, and nothing
// is written through the link.
TEST_F(ImportSource, AModsFolderThatIsAFileOrALink) {
  const fs::path instances = home_.path() / "data/PrismLauncher/instances";
  for (const std::string name : {"Filed", "Linked"}) {
    write_file(instances / name / "instance.cfg", "InstanceType=OneSix\nname=" + name + "\n");
    write_file(instances / name / ".minecraft/options.txt", "fov:0.8\n");
    write_file(instances / name / ".minecraft/servers.dat", "their servers");
  }
  write_file(instances / "Filed/.minecraft/mods", "not a folder");
  const fs::path shared = home_.path() / "shared-mods";
  import_test::write_jar(shared / "sodium.jar", import_test::Loader::Fabric,
                         R"({"id":"sodium","depends":{"minecraft":">=1.21"}})");
  fs::create_directory_symlink(shared, instances / "Linked/.minecraft/mods");
  // Taken before the scan, so the check at the end covers scanning and counting as well as
  // importing.
  const auto before = import_test::tree_state(shared);

  // The data folder given here is the one that holds PrismLauncher/instances, which is how the
  // scan comes upon both instances.
  const ci::Places places{home_.path(), {{home_.path(), home_.path() / "data", home_.path() / "config"}}, {}};
  const std::vector<ci::Source> sources = ci::scan_with(env_, places, ci::launcher_steps());
  std::vector<std::string> offered;
  for (const ci::Source& s : sources) {
    offered.push_back(s.label + " | " + s.name + " | " + std::to_string(ci::count_mods(s, env_.data_dir)) + " mods");
  }
  // Comparing the whole list also fixes the order and shows that nothing else under the home is
  // offered.
  EXPECT_EQ(offered, (std::vector<std::string>{"Prism / MultiMC | Filed | 0 mods", "Prism / MultiMC | Linked | 1 mods"}));

  for (const ci::Source& s : sources) {
    SCOPED_TRACE(s.name);
    // The scanned source replaces the fixture's made-up one, so run() imports what the scan really
    // found.
    source_ = s;
    // Each source starts with an empty profile. Linked comes last, so its jar is still there for
    // the check after the loop.
    fs::remove_all(profile());
    EXPECT_EQ(run(all()), s.name == "Linked" ? "Imported keybinds & settings, server list, 1 mods."
                                             : "Imported keybinds & settings, server list.");
    EXPECT_EQ(read_file(profile() / "options.txt"), "fov:0.8\n");
    EXPECT_EQ(read_file(profile() / "servers.dat"), "their servers");
  }
  EXPECT_TRUE(fs::is_regular_file(instance::mods_dir(env_.data_dir, "imported") / "sodium.jar"));
  EXPECT_EQ(import_test::tree_state(shared), before) << "nothing written through the link";
}

TEST(SettingsMap, ReadsKeysBeforeTheFirstColon) {
  dori::testsupport::TempDir dir;
  // Vertical tab, form feed and the two-byte next line character end a line just as a newline
  // does, and empty lines vanish. Only the first colon splits, so key:a:b has the value a:b, and a
  // key with an empty value is kept. In the literal, \fff:2 is a form feed followed by ff:2.
  write_file(dir / "o.txt", "key:a:b\nempty:\n\x0bvt:1\fff:2\xc2\x85nel:3\n\n\n");
  ci::SettingsMap map;
  ASSERT_TRUE(ci::read_options_into(dir / "o.txt", map));
  EXPECT_EQ(map.text(), "key:a:b\nempty:\nvt:1\nff:2\nnel:3\n");
}

}  // namespace
}  // namespace dori_core::world::importer
