// Export, import, duplicate and the loader jars in the started shell over a
// real data folder and a loopback service that has nothing: the proposed
// names, the name dialogs, what the files hold afterwards, the loader jar
// task offline, and the profile card's menu and status.

#include <gtest/gtest.h>

#include "dori/core/endpoints.hpp"
#include "dori/testsupport/player_text.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/profile_archive.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/profiles/archive.hpp"
#include "dori/launcher/profiles/duplicate.hpp"
#include "dori/launcher/profiles/loader_jars.hpp"
#include "dori/launcher/profiles/name_dialog.hpp"
#include "dori/launcher/screens/profile/settings/card_menu.hpp"
#include "dori/system/log.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::profiles {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_core::instance::Instance;
using dori_ui::node::NodeId;

// A run of characters the file name can't hold becomes one dash: ": " in "My Pack: 1.21!" gives a
// single "-". The runs count bytes or characters alike, so the two-byte É also ends as one dash.
// Dashes already in the name stay as they are ("a--b"), and an empty name leaves just the
// extension.
TEST(ProfileNames, ExportFileNames) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {{"My Pack: 1.21!", "My-Pack-1.21-.zip"}, {"\xC3\x89t\xC3\xA9 2024", "-t-2024.zip"}, {"", ".zip"},
               {"a--b", "a--b.zip"},                   {"x_y.z", "x_y.z.zip"}};
  for (const auto& c : cases) EXPECT_EQ(export_file_name(c.name), c.file) << c.name;
}

// The extension is dropped whatever its case, but only when it is .zip: "mods.tar" keeps its
// ending. A path that leaves no usable name (".zip", blanks, "..") falls back to "Imported
// Profile".
TEST(ProfileNames, ImportNamesAndCopies) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"/x/Pack.ZIP", "Pack"}, {"/x/.zip", "Imported Profile"}, {"/x/  .zip", "Imported Profile"},
               {"/x/mods.tar", "mods.tar"}, {"/x/..", "Imported Profile"}};
  for (const auto& c : cases) EXPECT_EQ(import_name(c.path), c.name) << c.path;
  Instance p;
  p.name = "Survival";
  EXPECT_EQ(copy_name(p), "Survival (Copy)");
  // The suffix is appended without looking for an earlier one, so a copy of a copy carries it
  // twice, and an unnamed profile gives the bare suffix with its leading blank.
  p.name = copy_name(p);
  EXPECT_EQ(copy_name(p), "Survival (Copy) (Copy)");
  EXPECT_EQ(copy_name(Instance{}), " (Copy)");
}

// Each test gets its own shell, with the survival profile stored before the test body runs. Tests
// that need other stored values save over that record first.
class Profiles : public ::testing::Test {
 protected:
  Profiles() { w_.add_profile(testing::survival_profile()); }
  dori_ui::ui::Ui& ui() { return w_.ui(); }
  fs::path data() { return w_.data_dir(); }
  // The folder is named by the profile's id, so this path holds as long as the fixture profile's
  // id is "survival".
  fs::path folder() { return data() / "instances" / "survival"; }
  // The fatal assertion returns from this helper, not from the calling test, so a test goes on
  // after a failed settle and its later checks fail too.
  void settle() { ASSERT_TRUE(w_.settle_motion()); }
  // The texts of the window's popup layers (dialogs).
  std::vector<std::string> dialog_texts() {
    std::vector<std::string> out;
    for (const NodeId layer : ui().windows()[w_.handles.window].layers) {
      const auto texts = w_.texts_under(layer);
      out.insert(out.end(), texts.begin(), texts.end());
    }
    return out;
  }
  // Matches a whole text, not a part of one: a sentence inside a longer message is not found.
  bool shows(const std::string& text) {
    const auto texts = dialog_texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  testing::BuiltShell w_;
};

// The dialog's result is handed over directly instead of through a click, so one loop covers OK
// with a padded name, OK with blanks and Cancel with a name.
TEST_F(Profiles, NameDialogActsOnlyOnOkWithANameLeft) {
  std::vector<std::string> names;
  for (const auto& [typed, button, code] : {std::tuple{"  Pack  ", "OK", 'O'}, {"   ", "OK", 'O'}, {"x", "Cancel", 'C'}}) {
    auto handle = build_name_dialog(ui(), "Import Profile", "Name this imported profile", "Profile name:", "",
                                    [&](dori_ui::ui::Ui&, std::string name) { names.push_back(name); });
    // The input is taken by position, as the second child of the dialog's content; a change to the
    // dialog's layout must be followed here.
    ui().set_input_text(ui().children(handle.content).at(1), typed);
    (**handle.on_result)(ui(), dori_ui::dialog::DialogButton{button, code});
  }
  // One entry from three rounds: "  Pack  " arrives trimmed, the blanks are trimmed to nothing and
  // so not reported, and Cancel drops "x".
  EXPECT_EQ(names, std::vector<std::string>{"Pack"});
}

TEST_F(Profiles, ExportThenImportBringsTheContentBackAsANewProfile) {
  Instance p = testing::survival_profile();
  p.ram_max_mb = 3000;
  p.extra_jvm_args = "-Dsecret=1";
  // The changed memory limit and Java arguments are on disk only. The export below is given a
  // freshly built profile, so 3000 has to come from the stored record.
  ASSERT_TRUE(Instance::save(data(), p));
  write_file(folder() / "mods" / "a.jar", "A");
  write_file(folder() / "config" / "c.txt", "C");
  // The link points out of the profile's folder. An export that followed it would carry files of
  // the data folder into an archive meant for sharing.
  fs::create_symlink(data() / "config", folder() / "config" / "leak");
  const fs::path archive = data() / "out" / "Survival.zip";
  fs::create_directories(archive.parent_path());
  export_to(ui(), testing::survival_profile(), archive);
  // The archive is looked for after settling, because the export's result need not be there when
  // export_to returns.
  settle();
  EXPECT_FALSE(shows("Export failed"));
  ASSERT_TRUE(fs::exists(archive));

  import_from(ui(), archive);
  EXPECT_TRUE(shows("Name this imported profile"));
  std::optional<NodeId> ok;
  for (const NodeId layer : ui().windows()[w_.handles.window].layers) {
    // The first OK found in a popup layer is pressed with the field untouched, so the new profile
    // takes the proposed name: "Survival.zip" gives "Survival".
    if (!ok) ok = w_.find_text(layer, "OK");
  }
  ASSERT_TRUE(ok);
  ui().fire_action(*ok);
  settle();
  const auto all = dori_core::instance::list(data());
  ASSERT_EQ(all.size(), 2u);
  // The original keeps the id "survival", so the record with another id is the imported one.
  const auto made = std::find_if(all.begin(), all.end(), [](const Instance& i) { return i.id != "survival"; });
  EXPECT_EQ(made->name, "Survival");
  EXPECT_EQ(made->mc_version, "1.21.4");
  EXPECT_EQ(made->ram_max_mb, 3000);
  EXPECT_FALSE(made->extra_jvm_args) << "an archive's Java arguments are not taken over";
  const fs::path copy = data() / "instances" / *made->id;
  EXPECT_EQ(read_file(copy / "mods" / "a.jar"), "A");
  EXPECT_EQ(read_file(copy / "config" / "c.txt"), "C");
  // symlink_status looks at the link itself. A plain exists follows it, and would report a copied
  // link with a missing target as absent.
  EXPECT_FALSE(fs::exists(fs::symlink_status(copy / "config" / "leak"))) << "the link was neither exported nor copied";
  EXPECT_EQ(w_.app->state().borrow()->page, "home");
}

TEST_F(Profiles, DuplicateCopiesOnAWorkerAndShowsHome) {
  Instance p = testing::survival_profile();
  // Set in the stored record and not in the profile passed to duplicate_as, so the copy can be
  // confined only if the record is read again.
  p.extra["sandbox"] = true;
  ASSERT_TRUE(Instance::save(data(), p));
  write_file(folder() / "mods" / "a.jar", "A");
  // The caller's copy is stale: the stored record counts.
  duplicate_as(ui(), testing::survival_profile(), "Survival (Copy)");
  settle();
  const auto all = dori_core::instance::list(data());
  ASSERT_EQ(all.size(), 2u);
  const auto made = std::find_if(all.begin(), all.end(), [](const Instance& i) { return i.id != "survival"; });
  EXPECT_EQ(made->name, "Survival (Copy)");
  EXPECT_TRUE(dori_core::instance::sandbox_enabled(made->extra)) << "a confined profile's copy stays confined";
  EXPECT_EQ(read_file(data() / "instances" / *made->id / "mods" / "a.jar"), "A");
  EXPECT_FALSE(shows("Duplicate Profile"));
  EXPECT_EQ(w_.app->state().borrow()->page, "home");

  // A profile without an id is not copied, and the player reads why.
  Instance no_id = p;
  // The refusal is a dialog and leaves the list at the two profiles made above.
  no_id.id.reset();
  duplicate_as(ui(), no_id, "Nameless");
  settle();
  EXPECT_TRUE(shows("This profile has no id"));
  EXPECT_EQ(dori_core::instance::list(data()).size(), 2u);
}

// A version that isn't supported and a missing version are both turned down through the return
// value, so the caller learns at once that no task was started.
TEST_F(Profiles, LoaderJarsNeedASupportedVersion) {
  Instance old = testing::survival_profile();
  old.mc_version = "1.20.1";
  EXPECT_FALSE(install_mod_loader_jars(w_.app, ui(), old));
  old.mc_version.reset();
  EXPECT_FALSE(install_mod_loader_jars(w_.app, ui(), old));
}

TEST_F(Profiles, OfflineTheClientJarIsOneInfoLineAndFabricApiADialog) {
  const fs::path log = data() / "test.log";
  dori_system::log::set_log_path(log);
  EXPECT_TRUE(install_mod_loader_jars(w_.app, ui(), testing::survival_profile()));
  settle();
  dori_system::log::set_log_path({});
  // A thread of an earlier test may end while this one logs; it finds every
  // service refusing it, so this install's own line is the one with the
  // loopback's answer.
  const std::string own = "[INFO] Couldn't install the Dori jars: GitHub answered 404";
  std::size_t lines = 0;
  const std::string text = read_file(log);
  // The search resumes one character past each hit, and the count must be exactly one: neither a
  // silent failure nor a repeated line passes.
  for (std::size_t at = text.find(own); at != std::string::npos; at = text.find(own, at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << text;
  EXPECT_TRUE(shows("Couldn't install Fabric API for Survival"));
  const auto texts = dialog_texts();
  // The player reads a sentence; the failure with its address is in the log.
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t == "Fabric API couldn't be downloaded.\n\nIt will be installed automatically the next time you press Play.";
  })) << ::testing::PrintToString(texts);
  // The whole dialog is checked for words meant for developers, not just the sentence matched
  // above.
  for (const std::string& t : texts) EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
  EXPECT_NE(read_file(log).find("Fabric API for survival didn't download: "), std::string::npos);

  // With nothing answering, the player is told the network is the reason.
  ui().fire_action(*w_.find_text(w_.handles.window_root, "OK"));
  settle();
  dori_core::endpoints::Endpoints closed = dori_core::endpoints::current();
  // Port 1 of the loopback refuses the connection where the fixture service answered 404. That
  // difference turns "couldn't be downloaded" into "You're offline."
  closed.fabric_maven = "http://127.0.0.1:1";
  dori_core::endpoints::install(closed);
  EXPECT_TRUE(install_mod_loader_jars(w_.app, ui(), testing::survival_profile()));
  settle();
  const auto offline = dialog_texts();
  EXPECT_TRUE(std::any_of(offline.begin(), offline.end(), [](const std::string& t) {
    return t == "You're offline.\n\nIt will be installed automatically the next time you press Play.";
  })) << ::testing::PrintToString(offline);
  for (const std::string& t : offline) EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
  // Neither failed attempt may leave a jar in the mods folder.
  EXPECT_FALSE(fs::exists(folder() / "mods" / "dado-divovu-1.21.4.jar"));
}

}  // namespace
}  // namespace dori_launcher::profiles

namespace dori_launcher::screens::instance_settings {
namespace {

// Six actions and two separators make the eight entries; separators are written as "-" so that one
// comparison covers both texts and places.
TEST(ProfileCardMenu, EightEntriesWithTwoSeparatorsAndTheDangerClass) {
  const auto items = profile_menu(testing::survival_profile());
  std::vector<std::string> texts;
  for (const auto& item : items) texts.push_back(item.separator ? "-" : item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Rename & change icon", "Profile settings", "-", "Duplicate profile",
                                             "Share as code", "Export as .zip", "-", "Delete profile"}));
  // A separator has no action and every other entry has one, so no entry can be clicked without
  // effect.
  for (const auto& item : items) EXPECT_EQ(item.separator, !item.action) << item.text;
  EXPECT_EQ(items.back().classes, std::vector<std::string>{"menu-item-danger"});
}

TEST(ProfileCardMenu, FixStatusOnAStandInCard) {
  EXPECT_EQ(fix_text(1), "1 thing to fix");
  EXPECT_EQ(fix_text(2), "2 things to fix");
  testing::BuiltShell w;
  dori_ui::ui::Ui& ui = w.ui();
  // The card is put together by hand in the field order of CardNodes, so a field added or moved
  // there must be followed here.
  const CardNodes card{ui.vbox({}, 0), ui.button("Play"), ui.button("Manage"), ui.label(0, "Label", {"label"}, "Ready"),
                       ui.region()};
  // With nothing to fix the status text is left alone; with two things both the text and the
  // classes of status and dot change.
  show_fix_status(ui, card, 0);
  EXPECT_EQ(ui.text(card.status), "Ready");
  show_fix_status(ui, card, 2);
  EXPECT_EQ(ui.text(card.status), "2 things to fix");
  EXPECT_TRUE(ui.has_class(card.status, "profile-card-status-fix"));
  EXPECT_TRUE(ui.has_class(card.dot, "profile-card-dot-fix"));
  register_card_handlers(ui, card, testing::survival_profile());
  w.add_profile(testing::survival_profile());
  ui.fire_action(card.manage);
  EXPECT_EQ(w.app->state().borrow()->page, "library") << "Manage opens the profile's page";
}

}  // namespace
}  // namespace dori_launcher::screens::instance_settings
