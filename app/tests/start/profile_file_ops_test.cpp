// A content row's file operations on a real profile folder: on and off,
// remove, the shader pack choice and the failure dialog.
#include "dori/launcher/screens/profile/packs/add_files.hpp"
#include "dori/core/log_file.hpp"
#include "dori/launcher/screens/profile/packs/file_ops.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/catalogue_replies.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using testing::BuiltShell;
using testing::names_in;
using testing::survival_profile;

// The members are initialised in the order they are declared, and some depend on earlier ones:
// root asks shell for its data folder, and refresh copies the refreshes pointer. The callback
// shares ownership of the counter, so a test can read how often the list was refreshed after the
// work has settled.
struct Profile {
  BuiltShell shell{true};
  dori_core::instance::Instance profile = survival_profile();
  fs::path root = shell.data_dir() / "instances/survival";
  std::shared_ptr<int> refreshes = std::make_shared<int>(0);
  ListRefresh refresh =
      std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([r = refreshes](dori_ui::ui::Ui&) { ++*r; });

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  // The popups' texts once the modal is up.
  std::vector<std::string> popup_texts() {
    // Collects the texts of all open popups in one list, so a single dialog reads as title,
    // explanation, button. With no popup open the list is empty, which the tests use as proof that
    // nothing was reported.
    std::vector<std::string> out;
    shell.world.pulses(2);
    for (const auto& popup : ui().popups()) {
      const auto texts = shell.texts_under(popup.content);
      out.insert(out.end(), texts.begin(), texts.end());
    }
    return out;
  }
};

TEST(ProfileFileOps, SwitchRenamesToTheCheckBoxStateAndAlwaysRefreshes) {
  const struct {
    const char* name;
    std::vector<std::string> files;  // in mods before
    const char* clicked;
    // The box decides what happens, not the present file name. A box that is on for a file already
    // called sodium.jar is therefore a rename with nothing to do, and it must end without a popup
    // but still with a refresh.
    bool box;  // the check box's state after the click
    std::set<std::string> after;
    std::set<std::string> backups;  // in backups/mods after
  } cases[] = {
      {"off", {"sodium.jar"}, "sodium.jar", false, {"sodium.jar.disabled"}, {}},
      {"on", {"sodium.jar.disabled"}, "sodium.jar.disabled", true, {"sodium.jar"}, {}},
      {"already on", {"sodium.jar"}, "sodium.jar", true, {"sodium.jar"}, {}},
      {"already off", {"a.jar.disabled"}, "a.jar.disabled", false, {"a.jar.disabled"}, {}},
      {"one suffix per switch", {"a.jar.disabled.disabled"}, "a.jar.disabled.disabled", true, {"a.jar.disabled"}, {}},
      // The file in the way goes to the backups; both are kept.
      {"name taken", {"y.jar", "y.jar.disabled"}, "y.jar.disabled", true, {"y.jar"}, {"y.jar"}},
  };
  // Switching on takes off one ".disabled", so a.jar.disabled.disabled becomes a.jar.disabled and
  // not a.jar. Where y.jar already exists, y.jar.disabled takes over its name and the y.jar in the
  // way moves to backups/mods instead of being overwritten.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Profile p;
    const fs::path mods = p.root / "mods";
    for (const auto& f : c.files) write_file(mods / f, f);
    const auto box = p.ui().check_box("");
    // The selection is set before the call because set_file_enabled reads the box's state as it is
    // after the click.
    p.ui().set_selected(box, c.box);
    set_file_enabled(p.ui(), p.profile, mods / c.clicked, box, p.refresh);
    EXPECT_EQ(*p.refreshes, 0) << "the rename runs on a worker";
    EXPECT_TRUE(p.ui().node(box)->disabled) << "no second click while it runs";
    ASSERT_TRUE(p.shell.world.settle());
    EXPECT_FALSE(p.ui().node(box)->disabled);
    EXPECT_EQ(names_in(mods), c.after);
    // In the cases without a clash this is an empty set, so a backup made without need would fail
    // the test too.
    EXPECT_EQ(names_in(p.root / "backups/mods"), c.backups);
    EXPECT_EQ(*p.refreshes, 1);
    EXPECT_TRUE(p.ui().popups().empty());
  }
}

TEST(ProfileFileOps, GoneCheckBoxReadsAsOffAndAFailedRenameExplainsItself) {
  Profile p;
  const fs::path mods = p.root / "mods";
  write_file(mods / "a.jar", "a");
  const auto box = p.ui().check_box("");
  // The row can vanish while its click is being handled. Reading a destroyed node must not crash,
  // and it counts as off, so a.jar ends up as a.jar.disabled.
  p.ui().destroy(box);
  set_file_enabled(p.ui(), p.profile, mods / "a.jar", box, p.refresh);
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(names_in(mods), (std::set<std::string>{"a.jar.disabled"}));

  // The row saw a file that has gone meanwhile.
  ::testing::internal::CaptureStderr();
  set_file_enabled(p.ui(), p.profile, mods / "b.jar", box, p.refresh);
  ASSERT_TRUE(p.shell.world.settle());
  // The log writes its console copies separately from the call that logs, so without this flush
  // the captured text could lack the warning.
  dori_core::flush_log();  // the console copies are written
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[WARN] Couldn't turn off " + (mods / "b.jar").string() + ": No such file or directory"),
            std::string::npos)
      << err;
  EXPECT_EQ(p.popup_texts(), (std::vector<std::string>{"Couldn't turn off b.jar",
                                                       "The system refused it: No such file or directory", "OK"}));
  // One refresh for the switch that worked and one for the switch that failed: after a failure the
  // list is out of date as well, since the file it showed is gone.
  EXPECT_EQ(*p.refreshes, 2);
}

TEST(ProfileFileOps, RemoveClearsOnlyTheChoiceThatNamedTheShaderPack) {
  const struct {
    const char* name;
    const char* folder;
    const char* file;
    // A file that is already gone counts as removed: there is no popup, the list is refreshed, and
    // the choice that named it is cleared.
    bool present;
    const char* choice;  // the choice file's bytes; "" for none
    const char* after;   // "" for none
  } cases[] = {
      {"chosen pack", "shaderpacks", "Pack.zip", true, R"({"pack":"Pack.zip","x":1})", R"({"pack":""})"},
      {"switched off pack", "shaderpacks", "Pack.zip.disabled", true, R"({"pack":"Pack.zip"})", R"({"pack":""})"},
      {"already gone", "shaderpacks", "Pack.zip", false, R"({"pack":"Pack.zip"})", R"({"pack":""})"},
      {"other pack", "shaderpacks", "Pack.zip", true, R"({"pack":"Other.zip"})", R"({"pack":"Other.zip"})"},
      {"a mod", "mods", "Pack.zip", true, R"({"pack":"Pack.zip"})", R"({"pack":"Pack.zip"})"},
      {"not JSON", "shaderpacks", "Pack.zip", true, "Pack.zip", "Pack.zip"},
      {"pack not text", "shaderpacks", "Pack.zip", true, R"({"pack":1})", R"({"pack":1})"},
      {"no choice file", "shaderpacks", "Pack.zip", true, "", ""},
  };
  // The choice is matched by the pack's name without ".disabled", so removing Pack.zip.disabled
  // clears a choice of Pack.zip. Clearing writes the file anew with just an empty pack, which
  // drops the "x" of the first case. A choice that isn't JSON, or whose pack isn't text, stays
  // byte for byte, and so does one when a mod of the same name is removed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Profile p;
    const fs::path file = p.root / c.folder / c.file;
    // The folder is made even where the file is meant to be missing, so that case tests a missing
    // file and not a missing folder.
    fs::create_directories(file.parent_path());
    if (c.present) write_file(file, "zip");
    const fs::path choice = p.root / "config/dori-shaderpack.json";
    if (*c.choice) write_file(choice, c.choice);
    remove_file(p.ui(), p.profile, file, p.refresh);
    ASSERT_TRUE(p.shell.world.settle());
    EXPECT_EQ(*p.refreshes, 1);
    EXPECT_FALSE(fs::exists(file));
    if (*c.after) {
      EXPECT_EQ(read_file(choice), c.after);
    } else {
      EXPECT_FALSE(fs::exists(choice));
    }
    EXPECT_TRUE(p.popup_texts().empty());
  }
}

TEST(ProfileFileOps, RefusedRemoveKeepsFileAndChoiceAndExplains) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  Profile p;
  const fs::path packs = p.root / "shaderpacks";
  write_file(packs / "Pack.zip", "zip");
  write_file(p.root / "config/dori-shaderpack.json", R"({"pack":"Pack.zip"})");
  // Removing a file needs write permission on its folder, not on the file, so the folder loses it.
  // Reading and entering stay allowed, and the later checks can still see the pack.
  fs::permissions(packs, fs::perms::owner_read | fs::perms::owner_exec);
  ::testing::internal::CaptureStderr();
  bool after_ran = false;
  // The last argument runs only after a successful remove. Callers can use it to drop the file's
  // record, which must not happen while the file is still there.
  remove_file(p.ui(), p.profile, packs / "Pack.zip", p.refresh, [&after_ran] { after_ran = true; });
  ASSERT_TRUE(p.shell.world.settle());
  dori_core::flush_log();  // the console copies are written
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The write permission has to come back, or the folder's contents could not be deleted
  // afterwards.
  fs::permissions(packs, fs::perms::owner_all);
  EXPECT_FALSE(after_ran) << "the record stays with a file that stays";
  EXPECT_EQ(*p.refreshes, 1);
  EXPECT_TRUE(fs::exists(packs / "Pack.zip"));
  // The choice must be cleared after the file has gone and not before; otherwise a refused remove
  // would leave the pack in place but no longer chosen.
  EXPECT_EQ(read_file(p.root / "config/dori-shaderpack.json"), R"({"pack":"Pack.zip"})");
  EXPECT_NE(err.find("[WARN] Couldn't remove " + (packs / "Pack.zip").string() + ": Permission denied"),
            std::string::npos)
      << err;
  EXPECT_EQ(p.popup_texts(),
            (std::vector<std::string>{"Couldn't remove Pack.zip",
                                      "Another program has the file open (often a running game or an antivirus scan) "
                                      "- close Minecraft and try again.",
                                      "OK"}));
}

TEST(ProfileFileOps, ExplanationByRunningGameThenErrorKind) {
  const std::string running =
      "The game is still running with this profile and has the file open - close Minecraft and try again.";
  const std::string in_use =
      "Another program has the file open (often a running game or an antivirus scan) - close Minecraft and try again.";
  // The running game is asked about first and wins over any error kind, even ENOENT. Without it,
  // EACCES and EPERM are explained as a file in use, and the other kinds show the system's own
  // text.
  const struct {
    bool running;
    int error;
    std::string text;
  } cases[] = {
      {true, ENOENT, running},
      {true, EACCES, running},
      {false, EACCES, in_use},
      {false, EPERM, in_use},
      {false, EBUSY, "The system refused it: Device or resource busy"},
      {false, ENOTEMPTY, "The system refused it: Directory not empty"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file_error_explanation(c.running, dori::Error::io(std::error_code(c.error, std::generic_category()))),
              c.text)
        << c.error;
  }
}

TEST(ProfileFileOps, AddedFilesAreCopiedOnAWorkerAndAReplacedOneLosesItsRecord) {
  Profile p;
  const fs::path mods = p.root / "mods";
  dori::testsupport::TempDir picked;
  write_file(picked / "new.jar", "new");
  write_file(picked / "sodium.jar", "newer sodium");
  write_file(mods / "sodium.jar", "sodium");
  write_file(mods / "kept.jar", "kept");
  const auto data = p.shell.data_dir();
  // Both existing mods get a record with their file name, so the check below can tell a record
  // dropped for the replaced file from records lost altogether.
  for (const char* name : {"sodium.jar", "kept.jar"}) {
    dori_core::instance::InstalledAsset a;
    a.project_id = name;
    a.filename = name;
    ASSERT_TRUE(dori_core::instance::record_installed_asset(data, "survival", dori_core::instance::ContentKind::Mod, a));
  }
  auto tab = std::make_shared<PackTab>();
  tab->profile = p.profile;
  tab->folder = mods;
  // The missing file stands between two good ones on purpose: its failure must not stop
  // sodium.jar, which comes after it, from being copied.
  add_files(p.ui(), tab, {picked / "new.jar", picked / "missing.jar", picked / "sodium.jar"}, p.refresh);
  EXPECT_EQ(*p.refreshes, 0) << "the copies run on a worker";
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(*p.refreshes, 1);
  EXPECT_EQ(names_in(mods), (std::set<std::string>{"kept.jar", "new.jar", "sodium.jar"})) << "no temporary file stays";
  EXPECT_EQ(read_file(mods / "sodium.jar"), "newer sodium");
  std::vector<std::string> recorded;
  for (const auto& a :
       dori_core::instance::read_installed_assets(data, "survival", dori_core::instance::ContentKind::Mod)) {
    recorded.push_back(a.filename.value_or(""));
  }
  // The record of sodium.jar described the catalogue file that has just been overwritten, so it
  // has to go. new.jar gets no record, as it was picked from the disk, and kept.jar was not
  // touched.
  EXPECT_EQ(recorded, std::vector<std::string>{"kept.jar"});
  const auto texts = p.popup_texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Failed to add missing.jar");
  EXPECT_EQ(texts[1], "No such file or directory");
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
