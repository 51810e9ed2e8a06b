// The profile dialog in the started shell over a real data folder: the
// confirm rule, the scroll limit, the version rail, icon tiles, the create
// and save steps with the files they leave, and the dialog described and
// pictured (DORI_UPDATE_GOLDEN=1 writes both anew).

#include "dori/launcher/screens/profile/edit/instance_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/screens/profile/edit/version_tiles.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::instance_edit {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_core::instance::Icon;
using dori_core::instance::Instance;
using dori_ui::node::NodeId;
using testing::BuiltShell;

// The label comes from the name the dialog opens with. Blank counts as empty, so three spaces
// still read as a new profile, while " x " has something left after trimming and reads as an edit.
TEST(ProfileDialogRules, ConfirmTextFollowsTheInitialName) {
  const struct {
    const char* name;
    const char* confirm;
  } cases[] = {{"", "Create profile"}, {"   ", "Create profile"}, {"Survival", "Save"}, {" x ", "Save"}};
  for (const auto& c : cases) EXPECT_EQ(confirm_text(c.name), c.confirm) << '"' << c.name << '"';
}

TEST(ProfileDialogRules, ScrollLimitIsTheWindowLess230AtLeast260) {
  // With a known height the limit is the height less 230, with a floor of 260: 700 gives 470,
  // while 400 would give 170 and is raised to 260. An unknown height gives 850, and so does a true
  // first argument, which overrides even a known height of 700.
  EXPECT_EQ(scroll_limit(false, 700.0), 470);
  EXPECT_EQ(scroll_limit(false, 400.0), 260);
  EXPECT_EQ(scroll_limit(false, std::nullopt), 850);
  EXPECT_EQ(scroll_limit(true, 700.0), 850);
}

TEST(VersionRail, StepMoves384PixelsAndChevronsFollowTheScrollValue) {
  // The scroll value runs from 0 to 1 over the hidden width, so a step is 384 divided by content
  // less view: 384 / (1600 - 600) = 0.384. When the content is no wider than the view, that
  // divisor is zero or negative and the step is a plain 1.
  EXPECT_DOUBLE_EQ(rail_step(1600, 600), 0.384);
  EXPECT_DOUBLE_EQ(rail_step(600, 600), 1);
  EXPECT_DOUBLE_EQ(rail_step(500, 600), 1);
  const struct {
    double value;
    // The two ends have a tolerance: 0.01 still counts as the start and 0.99 already as the end,
    // so a value that stops just short of 0 or 1 doesn't leave a chevron that leads nowhere.
    bool left, right;
  } cases[] = {{0, false, true}, {0.01, false, true}, {0.5, true, true}, {0.99, true, false}, {1, true, false}};
  for (const auto& c : cases) {
    const Chevrons shown = chevrons_at(c.value);
    EXPECT_EQ(shown.left, c.left) << c.value;
    EXPECT_EQ(shown.right, c.right) << c.value;
  }
}

// One shell serves a whole test. A test may open several dialogs one after another, and their
// results gather in the same values_, so the expected sizes count up across dialogs instead of
// starting again at 1.
class ProfileDialog : public ::testing::Test {
 protected:
  dori_ui::ui::Ui& ui() { return w_.ui(); }
  fs::path data() { return w_.data_dir(); }

  // Without a completion of its own, a test gets one that appends the confirmed values to values_.
  // The layout at the end gives the nodes their sizes at once, which is why the rail test, which
  // needs the time before the first layout, builds its dialogs itself.
  Form open(std::string_view name, std::string_view version, std::optional<Icon> icon, Completion done = {},
            std::string_view title = "Edit Profile") {
    Form form = build(ui(), title, name, version, icon,
                      done ? done : [this](dori_ui::ui::Ui&, const FormValues& v) { values_.push_back(v); });
    app::show_over_shell(ui(), form.dialog);
    ui().layout();
    return form;
  }
  bool disabled(NodeId node) { return ui().node(node)->disabled; }
  // A node without an inline style gives an empty string, so the result can be compared with
  // tile_style directly.
  std::string style_of(NodeId node) {
    const auto& style = ui().node(node)->inline_style;
    return style ? *style : std::string();
  }
  void type(const Form& form, std::string_view text) { ui().set_input_text(form.name_field, text); }
  void confirm(const Form& form) { ui().fire_action(form.confirm); }
  // Version tiles and icon tiles are both toggle buttons under the same scroll node, and the
  // icon-picker-tile class tells them apart. The tests index the result by position: 0 is the
  // newest version and 8 the oldest, 1.8.9.
  std::vector<NodeId> version_tiles_of(const Form& form) {
    std::vector<NodeId> out;
    for (const NodeId tile : ui().lookup_all(form.scroll, ".toggle-button")) {
      if (!ui().has_class(tile, "icon-picker-tile")) out.push_back(tile);
    }
    return out;
  }
  // A failed ASSERT here returns from this helper and not from the test that called it; the
  // failure is recorded and the test goes on.
  void settle() { ASSERT_TRUE(w_.settle_motion()); }

  BuiltShell w_;
  std::vector<FormValues> values_;
};

TEST_F(ProfileDialog, AnEmptyNameDisablesConfirmButSpacesDoNot) {
  const Form form = open("", kNewestVersion, Icon::builtin("diamond"));
  EXPECT_EQ(ui().text(form.confirm), "Create profile");
  EXPECT_TRUE(disabled(form.confirm));
  type(form, "a");
  EXPECT_FALSE(disabled(form.confirm));
  type(form, "");
  EXPECT_TRUE(disabled(form.confirm));
  // Two rules meet here. The button is enabled by the untrimmed text, so spaces are enough, but
  // the completion gets the trimmed name, which is then empty. A completion therefore has to cope
  // with an empty name, as save_profile does by keeping the old one.
  type(form, "   ");
  EXPECT_FALSE(disabled(form.confirm)) << "the raw text decides";
  confirm(form);
  ASSERT_EQ(values_.size(), 1u);
  EXPECT_EQ(values_[0].name, "") << "trimmed";
  EXPECT_EQ(values_[0].mc_version, "26.3");
  EXPECT_EQ(values_[0].icon, Icon::builtin("diamond"));
  // The dialog hands over its values once; a further confirm on the same form must not reach the
  // completion again.
  confirm(form);
  EXPECT_EQ(values_.size(), 1u) << "a second confirm does nothing";
}

TEST_F(ProfileDialog, TheRailSelectsTheInitialVersionOnlyAndTilesWriteTheCell) {
  const Form newest = open("", "26.3", std::nullopt);
  std::vector<NodeId> tiles = version_tiles_of(newest);
  ASSERT_EQ(tiles.size(), 9u);
  EXPECT_TRUE(widgets::is_selected(ui(), tiles[0]));
  EXPECT_EQ(style_of(tiles[0]), tile_style(true));
  EXPECT_TRUE(w_.find_text(tiles[0], "Newest")) << "the first tile carries the mark";
  EXPECT_FALSE(w_.find_text(tiles[1], "Newest"));

  // A version without a tile must leave the rail unselected instead of falling back to the newest,
  // which would look like a choice the user never made.
  const Form other = open("x", "1.20.1", std::nullopt);
  tiles = version_tiles_of(other);
  for (const NodeId tile : tiles) EXPECT_FALSE(widgets::is_selected(ui(), tile)) << "no tile has 1.20.1";
  ui().activate(tiles[8]);
  // A toggle button would normally switch off on its second activation. The rail works like a
  // radio group instead, so the chosen version can be changed but not cleared.
  ui().activate(tiles[8]);
  EXPECT_TRUE(widgets::is_selected(ui(), tiles[8])) << "a second click keeps it selected";
  EXPECT_EQ(style_of(tiles[8]), tile_style(true));
  confirm(other);
  ASSERT_EQ(values_.size(), 1u);
  EXPECT_EQ(values_[0].mc_version, "1.8.9");
}

// The rail opens on the profile's version once it has its sizes: the oldest
// version scrolls it to its end; any other's tile is in sight.
TEST_F(ProfileDialog, TheRailOpensOnTheProfilesVersion) {
  // Climbs from a tile to its nearest ancestor that is a scroll pane. Starting from the tile
  // matters, since the first pane on the way up is the rail itself and not something further out.
  // The tile must lie inside a pane, as the result is dereferenced without a check.
  const auto rail_of = [&](NodeId tile) {
    std::optional<NodeId> at = tile;
    while (at && !ui().node(*at)->kind.get<dori_ui::node::ScrollPaneData>()) at = ui().node(*at)->parent;
    return *at;
  };
  // As in a window, what was posted meanwhile runs before the first layout.
  const auto shown = [&](std::string_view version) {
    // Unlike open(), this doesn't lay out the dialog; it runs the posted tasks first. Scrolling
    // that relied on sizes in a posted task would find none yet, so the rail has to wait for its
    // layout, and settle() then lets it arrive.
    Form form = build(ui(), "Edit Profile", "x", version, std::nullopt, [](dori_ui::ui::Ui&, const FormValues&) {});
    app::show_over_shell(ui(), form.dialog);
    ui().run_posted_tasks();
    return form;
  };
  const Form oldest = shown("1.8.9");
  settle();
  const NodeId pane = rail_of(version_tiles_of(oldest).front());
  EXPECT_GT(ui().node(pane)->kind.get<dori_ui::node::ScrollPaneData>()->h_value, 0.9);

  const Form middle = shown("1.21.4");
  settle();
  std::optional<NodeId> chosen;
  for (const NodeId tile : version_tiles_of(middle)) {
    if (widgets::is_selected(ui(), tile)) chosen = tile;
  }
  ASSERT_TRUE(chosen) << "1.21.4 has a tile";
  const auto view = ui().bounds_in_window(rail_of(*chosen));
  const auto box = ui().bounds_in_window(*chosen);
  // The tile has to lie wholly inside the rail, so both its left and its right edge are compared,
  // in window coordinates because tile and pane have different parents.
  EXPECT_GE(box.x, view.x);
  EXPECT_LE(box.x + box.width, view.x + view.width);
}

TEST_F(ProfileDialog, IconTilesFallBackToDiamondAndKeepACustomKind) {
  // "nothing" names no built-in icon, so the front tile, the diamond, is selected. The custom tile
  // is the last of the eleven.
  const Form unknown = open("x", "26.3", Icon::builtin("nothing"));
  EXPECT_TRUE(widgets::is_selected(ui(), unknown.tiles->front().node));
  ASSERT_EQ(unknown.tiles->size(), 11u);
  Icon custom;
  custom.kind = "CUSTOM";
  custom.value = "/old.png";
  const Form kept = open("x", "26.3", custom);
  EXPECT_TRUE(widgets::is_selected(ui(), kept.tiles->back().node));
  confirm(kept);
  ASSERT_EQ(values_.size(), 1u);
  EXPECT_EQ(values_[0].icon.kind, "CUSTOM");
  // The kind and the file are separate answers: the kind stays CUSTOM because the profile had it,
  // while the old path is not handed back. An absent value thus means that no new file was chosen.
  EXPECT_FALSE(values_[0].icon.value) << "no file picked in this dialog";

  // A cancelled chooser (headless: no paths) leaves no tile selected.
  const Form cancelled = open("x", "26.3", Icon::builtin("sword"));
  // Activating the custom tile asks for a file. With none returned and no earlier pick, the former
  // choice, the sword, is dropped too, and confirming without a selected tile gives the diamond.
  ui().activate(cancelled.tiles->back().node);
  settle();
  for (const IconTile& tile : *cancelled.tiles) EXPECT_FALSE(widgets::is_selected(ui(), tile.node));
  confirm(cancelled);
  ASSERT_EQ(values_.size(), 2u);
  EXPECT_EQ(values_[1].icon, Icon::builtin("diamond"));
}

TEST_F(ProfileDialog, CreateMakesTheNewProfileThePlayTargetOnHome) {
  Instance other = testing::survival_profile();
  w_.add_profile(other);
  // Set beforehand so that the check at the end can see it cleared; otherwise the next Play would
  // join this server with the new profile.
  w_.app->state().borrow_mut()->play_into = "play.example.net";
  const Form form = open("", kNewestVersion, Icon::builtin("diamond"), create_profile);
  type(form, "  Sky Block ");
  ui().activate(form.tiles->at(3).node);
  confirm(form);
  settle();
  const auto profiles = dori_core::instance::list(data());
  ASSERT_EQ(profiles.size(), 2u);
  // Looked up by its trimmed name, so the test doesn't depend on the order in which list returns
  // the profiles. The id found here is what ties the play target to the new profile and not to
  // Survival.
  const auto made = std::find_if(profiles.begin(), profiles.end(), [](const Instance& p) { return p.name == "Sky Block"; });
  ASSERT_NE(made, profiles.end());
  EXPECT_EQ(made->mc_version, "26.3");
  EXPECT_EQ(made->icon, Icon::builtin("star"));
  const auto target = w_.app->sync_play_target();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->profile.id, made->id);
  EXPECT_FALSE(w_.app->state().borrow()->play_into) << "the server chosen for the next Play is cleared";
  EXPECT_EQ(w_.app->state().borrow()->page, "home");
}

// The profile is made on a worker (the guards fail a create on the UI
// thread), and a confirm coming twice, by Enter or a click, makes it once.
TEST_F(ProfileDialog, ASecondConfirmMakesNoSecondProfile) {
  const auto press_enter = [&] {
    dori_ui::event::handle_key_event(ui(), w_.handles.window, dori_ui::event::key::kEnter, true, {});
    dori_ui::event::handle_key_event(ui(), w_.handles.window, dori_ui::event::key::kEnter, false, {});
  };
  const struct {
    const char* name;
    bool first_by_enter, second_by_enter;
  } cases[] = {{"Enter twice", true, true}, {"Enter then OK", true, false}, {"OK twice", false, false}};
  // The three cases share one shell and one data folder, so the expected number of profiles grows
  // by one per case: 1, 2, 3.
  std::size_t made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Form form = open("", kNewestVersion, Icon::builtin("diamond"), create_profile, "New Profile");
    type(form, c.name);
    // Both confirms are sent before settle(), so the second arrives while the first create may
    // still be running on its worker. Settling between them would test a different situation.
    for (const bool by_enter : {c.first_by_enter, c.second_by_enter}) {
      if (by_enter) {
        press_enter();
      } else {
        confirm(form);
      }
    }
    settle();
    std::vector<std::string> names;
    for (const Instance& p : dori_core::instance::list(data())) names.push_back(p.name.value_or(""));
    EXPECT_EQ(std::count(names.begin(), names.end(), c.name), 1) << ::testing::PrintToString(names);
    // The total catches a duplicate saved under an altered name, which the count by name alone
    // would miss.
    EXPECT_EQ(names.size(), ++made);
    EXPECT_EQ(w_.app->state().borrow()->page, "home");
  }
}

TEST_F(ProfileDialog, SaveKeepsWhatChangedMeanwhileAndSetsTheIconFile) {
  Instance profile = testing::survival_profile();
  w_.add_profile(profile);
  const fs::path folder = data() / "instances" / "survival";
  // Ticked in the settings after the dialog took its copy.
  Instance stored = profile;
  // These changes reach the disk only. The completion below captures `profile`, which lacks them,
  // so they survive only if save_profile applies the dialog's values to the stored profile and
  // doesn't write its captured copy back.
  stored.extra["sandbox"] = true;
  stored.ram_max_mb = 6000;
  ASSERT_TRUE(Instance::save(data(), stored));
  write_file(folder.parent_path().parent_path() / "picked.png", "PNG bytes");

  const Form form = open("Survival", "1.21.4", profile.icon,
                         [profile](dori_ui::ui::Ui& u, const FormValues& v) { save_profile(u, profile, v); });
  *form.custom = data() / "picked.png";
  ui().activate(form.tiles->back().node);
  settle();  // the headless chooser answers with nothing: the earlier pick stays
  type(form, "Survival 2");
  confirm(form);
  settle();
  const auto saved = app::find_profile(data(), "survival");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->name, "Survival 2");
  EXPECT_EQ(saved->extra.value("sandbox", false), true) << "the sandbox tick survives";
  EXPECT_EQ(saved->ram_max_mb, 6000);
  EXPECT_EQ(saved->icon->kind, "CUSTOM");
  EXPECT_EQ(read_file(folder / "icon.png"), "PNG bytes");

  // A built-in icon removes the file again; a blank name keeps the old one.
  const Form again = open("Survival 2", "1.21.4", saved->icon,
                          [held = *saved](dori_ui::ui::Ui& u, const FormValues& v) { save_profile(u, held, v); });
  // Tile 1 is a built-in icon, so saving has to delete icon.png as well as change the kind. The
  // blank name is trimmed to nothing and therefore leaves "Survival 2" in place.
  ui().activate(again.tiles->at(1).node);
  type(again, " ");
  confirm(again);
  settle();
  EXPECT_EQ(app::find_profile(data(), "survival")->name, "Survival 2");
  EXPECT_FALSE(fs::exists(folder / "icon.png"));
}

TEST(ProfileIconFile, OnlyARegularFileOfAtMost8MiBIsCopied) {
  dori::testsupport::TempDir data;
  const fs::path folder = data.path() / "instances" / "p";
  fs::create_directories(folder);
  // One byte over the limit: 8 << 20 is 8388608, and the file has 8388609.
  write_file(data.path() / "big.png", std::string((8u << 20) + 1, 'x'));
  write_file(data.path() / "real.png", "r");
  // The link points to real.png, which is accepted under its own name further down, so the refusal
  // can only come from its being a link.
  fs::create_symlink(data.path() / "real.png", data.path() / "link.png");
  Icon icon;
  icon.kind = "CUSTOM";
  for (const char* refused : {"big.png", "link.png", "missing.png"}) {
    icon.value = (data.path() / refused).string();
    // A true result means failure here: write_icon returns something set when it could not write,
    // and something empty on success. That is the reverse of Instance::save and the other status
    // results.
    EXPECT_TRUE(write_icon(data.path(), "p", icon)) << refused;
    EXPECT_FALSE(fs::exists(folder / "icon.png")) << refused;
  }
  icon.value = (data.path() / "real.png").string();
  EXPECT_FALSE(write_icon(data.path(), "p", icon));
  EXPECT_EQ(read_file(folder / "icon.png"), "r");
  EXPECT_FALSE(write_icon(data.path(), "p", Icon::builtin("star")));
  EXPECT_FALSE(fs::exists(folder / "icon.png"));
  EXPECT_FALSE(write_icon(data.path(), "p", Icon::builtin("star"))) << "a missing file is no failure";
}

TEST_F(ProfileDialog, TheNewProfileDialog) {
  const Form form = open("", kNewestVersion, Icon::builtin("diamond"), {}, "New Profile");
  // The opening motion has to end first, or the description and the picture would catch a state in
  // between and differ from run to run.
  settle();
  testing::expect_description(testing::describe_subtree(ui(), form.dialog.pane), "profile_dialog_new");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(), "profile_dialog_new_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::instance_edit
