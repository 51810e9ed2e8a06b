// The install dialog over a window against the loopback catalogue: its
// card, the dependency checklist, Install, Cancel and the backdrop; the
// card pictured (DORI_UPDATE_GOLDEN=1 writes it anew).

#include "dori/launcher/screens/profile/install/dialog.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "chooser_fixture.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/node/node.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_launcher::screens::instance::install {
namespace {

using chooser_test::ChooserTest;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using packs_test::Reply;
using dori_core::modrinth::Dependency;
using dori_core::modrinth::ProjectVersion;
using packs_test::pump_until;

// Every version belongs to project "P1", the one whose version list the fixture serves. Without a
// number the version has an empty label in the combo box.
ProjectVersion version(std::string id, std::optional<std::string> number, std::vector<Dependency> dependencies = {}) {
  ProjectVersion v;
  v.id = std::move(id);
  v.project_id = "P1";
  v.version_number = std::move(number);
  v.date_published = "2024-06-01T00:00:00Z";
  v.dependencies = std::move(dependencies);
  return v;
}

// Without a version id the dependency accepts whichever version fits; with one it names that
// version.
Dependency needs(std::string project, std::string type = "required", std::optional<std::string> version_id = {}) {
  Dependency d;
  d.project_id = std::move(project);
  d.dependency_type = std::move(type);
  d.version_id = std::move(version_id);
  return d;
}

// Opens the dialog over the fixture's root and finds its parts by their place in the node tree.
// The finders look afresh on each call and need an open dialog, except `open_now`, which also
// works after it has closed.
class InstallDialog : public ChooserTest {
 protected:
  InstallDialog() {
    dori_core::instance::Instance p;
    p.id = "p1";
    p.mc_version = "1.21.1";
    profile = p;
    // The changelog's list of versions.
    server.route("GET", "/v2/project/P1/version", Reply::json("[]"));
  }

  // Opens the dialog over the root; what Install hands over lands in `picked`.
  void open(std::vector<ProjectVersion> versions, std::optional<std::string> installed = std::nullopt) {
    // The callback keeps what Install hands over. As long as `picked` is empty, nothing has been
    // installed.
    open_dialog(ui, root, profile, "Sodium", std::move(versions), installed, std::nullopt,
                [this](Ui&, const Picked& p) { picked = p; });
    // Clicks by position need bounds, which exist only after a layout.
    ui.layout();
  }
  // The last child of the root, as the dialog is put on top of whatever is there.
  NodeId backdrop() const { return ui.children(root).back(); }
  NodeId card() const { return ui.children(backdrop()).at(0); }
  NodeId combo() const { return ui.lookup_all(card(), "ComboBox").at(0); }
  NodeId button(const std::string& text) const {
    for (const NodeId b : ui.lookup_all(card(), "Button")) {
      if (ui.text(b) == text) return b;
    }
    // A missing button fails the test but doesn't stop it; the caller goes on with an empty id.
    ADD_FAILURE() << text;
    return {};
  }
  // The checklist: the texts of its labels and check boxes.
  std::vector<std::string> checklist() const {
    std::vector<std::string> out;
    // The checklist has no class to look up, so it is found as the second child of the combo box's
    // parent.
    const NodeId box = ui.children(*ui.node(combo())->parent).at(1);
    for (const NodeId n : ui.children(box)) out.push_back(ui.text(n));
    return out;
  }
  std::vector<NodeId> check_boxes() const { return ui.lookup_all(card(), "CheckBox"); }
  // Searches the whole root and not `backdrop()`, which needs the root to have a child.
  bool open_now() const { return !ui.lookup_all(root, ".modal-backdrop").empty(); }

  // A dependency project with one version for the profile's game version.
  void library(const std::string& id, const std::string& title, const std::string& version_id) {
    // Both routes are needed: the project gives the row its title, the version list gives it
    // something to install. A test that serves the project alone gets a row without a compatible
    // version.
    project(id, title);
    server.route("GET", "/v2/project/" + id + "/version",
                 Reply::json(R"([{"id":")" + version_id + R"(","project_id":")" + id +
                             R"(","version_number":"1","files":[]}])"));
  }

  dori_core::instance::Instance profile;
  // Empty until Install is pressed; Cancel and a click on the backdrop leave it so.
  std::optional<Picked> picked;
};

// Versions keep the order they are passed in, and the first is selected. The one without a number
// still has its entry, with an empty text, so the indices of the box match those of the versions.
TEST_F(InstallDialog, TheCardOffersTheVersionsInTheirOrderAndSelectsTheFirst) {
  open({version("v3", "0.6.0"), version("v2", "0.5.0"), version("v1", std::nullopt)});
  EXPECT_EQ(ui.children(root).size(), 1u);
  EXPECT_TRUE(ui.has_class(backdrop(), "modal-backdrop"));
  EXPECT_EQ(ui.classes(card()), (std::vector<std::string>{"glass-panel", "modal-card"}));
  const auto* items = ui.node(combo())->kind.get<dori_ui::node::ComboBoxData>();
  ASSERT_TRUE(items);
  std::vector<std::string> shown;
  for (const auto& item : items->items) shown.push_back(*item);
  EXPECT_EQ(shown, (std::vector<std::string>{"0.6.0", "0.5.0", ""}));
  EXPECT_EQ(ui.selected_index(combo()), 0u);
  const std::vector<NodeId> parts = ui.children(card());
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(ui.text(parts[0]), "Install Sodium");
  EXPECT_EQ(ui.text(parts[1]), "Choose which version to install");
  EXPECT_TRUE(ui.has_class(parts[1], "section-subtitle"));
  EXPECT_TRUE(ui.has_class(button("Install"), "title-menu-button-primary"));
  EXPECT_TRUE(checklist().empty()) << "no dependencies, no request";
  EXPECT_EQ(server.count("GET", "/v2/project/P1"), 0u);
}

// One dependency for each outcome, so that the rows' order and wording can be checked together.
// The rows follow the order in which the version lists its dependencies, not the order of the
// answers.
TEST_F(InstallDialog, TheChecklistShowsInstalledMissingAndOfferedDependencies) {
  // "A" is installed (its file is there), "B" and "F" have a version, "C"
  // can't be fetched, "E" names a version the catalogue no longer has.
  dori::testsupport::write_file(mods() / "a.jar.disabled", "a");
  // The record says "a.jar" while the disk has "a.jar.disabled": a switched-off mod still counts
  // as installed.
  dori_core::instance::InstalledAsset a;
  a.project_id = "A";
  a.filename = "a.jar";
  ASSERT_TRUE(dori_core::instance::record_installed_asset(home.data_dir(), "p1", dori_core::instance::ContentKind::Mod, a));
  project("A", "Alpha lib");
  library("B", "Beta lib", "B1");
  library("F", "Foxtrot lib", "F1");
  // Only the project is served, so the title is known but version "gone" can't be found. "C" has
  // no route at all, and its row falls back to the id.
  project("E", "Echo lib");
  const auto job = widgets::completions::last_id();
  open({version("v2", "0.6.0",
                {needs("A"), needs("OPT", "optional"), needs("B"), needs("C"), needs("E", "required", "gone"),
                 needs("F")})});
  // Holds because nothing has been pumped yet: the placeholder stays until the answers are
  // delivered.
  EXPECT_EQ(checklist(), std::vector<std::string>{"Checking dependencies..."});
  drain(job);
  EXPECT_EQ(checklist(), (std::vector<std::string>{"Dependencies", "✓ Alpha lib (already installed)", "Beta lib",
                                                   "⚠ C (no compatible version found)",
                                                   "⚠ Echo lib (no compatible version found)", "Foxtrot lib"}));
  EXPECT_EQ(server.count("GET", "/v2/project/A/version"), 0u) << "installed: never asked for versions";
  EXPECT_EQ(server.count("GET", "/v2/project/OPT"), 0u) << "optional: not considered";
  const std::vector<NodeId> boxes = check_boxes();
  // Only "Beta lib" and "Foxtrot lib" can be chosen. Installed and unavailable dependencies are
  // plain labels. Both boxes start ticked.
  ASSERT_EQ(boxes.size(), 2u);
  for (const NodeId b : boxes) EXPECT_TRUE(ui.node(b)->kind.get<dori_ui::node::LabelData>()->selected);

  // Unticked "Beta lib" stays out; Install closes the card.
  ui.set_selected(boxes[0], false);
  ui.fire_action(button("Install"));
  EXPECT_FALSE(open_now());
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->version.id, "v2");
  ASSERT_EQ(picked->dependencies.size(), 1u);
  EXPECT_EQ(picked->dependencies[0].id, "F1");
}

// Install doesn't wait for the check. The slow project answer leaves the placeholder in place at
// the press, so the version is handed over without dependencies.
TEST_F(InstallDialog, InstallWhileCheckingInstallsTheVersionAlone) {
  project("B", "Beta lib", std::chrono::milliseconds(400));
  const auto job = widgets::completions::last_id();
  open({version("v2", "0.6.0", {needs("B")})});
  EXPECT_EQ(checklist(), std::vector<std::string>{"Checking dependencies..."});
  ui.fire_action(button("Install"));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->version.id, "v2");
  EXPECT_TRUE(picked->dependencies.empty());
  drain(job);  // the late rows find the card gone
}

// Selecting another version starts a second check while the first is still running. The first
// one's late rows must neither replace nor join those of the second.
TEST_F(InstallDialog, OnlyTheNewestSelectionsRowsAreShown) {
  // The first version's check answers last.
  project("SLOW", "Slow lib", std::chrono::milliseconds(400));
  library("FAST", "Fast lib", "FAST1");
  const auto job = widgets::completions::last_id();
  open({version("v2", "0.6.0", {needs("SLOW")}), version("v1", "0.5.0", {needs("FAST")})});
  // Version "v1" is now selected and its check answers first; the one for "SLOW" comes about 400
  // ms later.
  ui.select(combo(), 1);
  drain(job);
  // Shows that the late answer really was on its way, so the check below is not passed for lack of
  // a race.
  EXPECT_EQ(server.count("GET", "/v2/project/SLOW"), 1u);
  EXPECT_EQ(checklist(), (std::vector<std::string>{"Dependencies", "Fast lib"}));
  ui.fire_action(button("Install"));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->version.id, "v1");
  ASSERT_EQ(picked->dependencies.size(), 1u);
  EXPECT_EQ(picked->dependencies[0].id, "FAST1");
}

// Calls `fill` directly to pin down its two guards: the generation passed in must equal the list's
// current one, and the box must still be live.
TEST_F(InstallDialog, AStaleFillOrAGoneBoxChangesNothing) {
  Checklist list;
  list.box = ui.vbox({}, 6);
  *list.generation = 2;
  Row row;
  row.title = "Lib";
  row.version = version("L1", "1");
  // Generation 1 against the current 2: these rows belong to an earlier selection and are dropped.
  list.fill(ui, 1, {row});
  EXPECT_TRUE(ui.children(list.box).empty());
  EXPECT_TRUE(list.rows->empty());
  list.fill(ui, 2, {row});
  // The heading and the one row.
  EXPECT_EQ(ui.children(list.box).size(), 2u);
  ui.destroy(list.box);
  // Emptied by hand, so that a row found afterwards could only come from the last fill.
  list.rows->clear();
  list.fill(ui, 2, {row});
  EXPECT_TRUE(list.rows->empty());
}

// The backdrop is the card's parent, so a click on the card must not be taken for one on the
// backdrop. That is tried inside the card and near its corner.
TEST_F(InstallDialog, CancelAndAClickOnTheBackdropCloseButAClickOnTheCardDoesNot) {
  open({version("v2", "0.6.0")});
  ui.fire_action(button("Cancel"));
  EXPECT_FALSE(open_now());

  open({version("v2", "0.6.0")});
  const dori_ui::testing::Pointer pointer{ui, window};
  const auto on_card = ui.bounds_in_scene(card());
  pointer.click_at(on_card.x + on_card.width / 2, on_card.y + 30);
  EXPECT_TRUE(open_now()) << "a click on the card";
  // Four pixels in from the lower left corner, where the card's own padding lies rather than one
  // of its controls.
  pointer.click_at(on_card.x + 4, on_card.y + on_card.height - 4);
  EXPECT_TRUE(open_now()) << "a click on the card's edge";
  // Near the window's corner and outside the card, so the click meets the backdrop itself.
  pointer.click_at(5, 5);
  EXPECT_FALSE(open_now());
  EXPECT_FALSE(picked) << "nothing installed";
}

// Paints the whole card and compares it with the stored picture, so everything that could vary
// between runs is fixed first: style sheet, fonts, clock, window size and server answers.
TEST_F(InstallDialog, TheCardPictured) {
  ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  res::register_fonts();
  // With a fixed wall clock, nothing worked out from the publishing dates changes with the day of
  // the run.
  clock.set_wall(dori::clock::WallTime{std::chrono::milliseconds(1'719'792'000'000)});  // 2024-07-01
  // Takes the place of the empty version list set in the constructor, so that the card has
  // changelogs to show.
  server.route("GET", "/v2/project/P1/version",
               Reply::json(R"([{"id":"v2","project_id":"P1","version_number":"0.6.0",)"
                           R"("date_published":"2024-06-01T00:00:00Z","changelog":"## Fixes\n- Faster chunk loading\n- )"
                           R"(Fixed a crash with **shaders**"},)"
                           R"({"id":"v1","project_id":"P1","version_number":"0.5.8",)"
                           R"("date_published":"2024-05-01T00:00:00Z","changelog":"Older notes"}])"));
  library("FAPI", "Fabric API", "FAPI1");
  project("C", "Cloth Config");
  // With its file and record in place "C" appears as installed, next to "FAPI", which is offered.
  // The picture thus covers both kinds of row.
  dori::testsupport::write_file(mods() / "cloth.jar", "c");
  dori_core::instance::InstalledAsset cloth;
  cloth.project_id = "C";
  cloth.filename = "cloth.jar";
  ASSERT_TRUE(
      dori_core::instance::record_installed_asset(home.data_dir(), "p1", dori_core::instance::ContentKind::Mod, cloth));
  // The size is set before the dialog opens, so its first layout already uses it.
  ui.windows()[window].width = 520;
  ui.windows()[window].height = 640;
  const auto job = widgets::completions::last_id();
  open({version("v2", "0.6.0", {needs("FAPI"), needs("C")}), version("v1", "0.5.8")}, "v1");
  drain(job);
  // The rows and the changelog arrived after the layout in `open`, so the card must be laid out
  // again before it is painted.
  ui.layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui, window)->snapshot(),
                                               "install_dialog_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::instance::install
