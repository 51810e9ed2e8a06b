// The version change card and its worker over a real data folder with a
// loopback catalogue: the ranks, the target tiles, the check and its plan,
// the plan screen's choices, the run and its outcome, copy and change mode
// with the catalogue's jars, the progress reports and the failures
// (DORI_UPDATE_GOLDEN=1 writes the pictures anew).

#include "dori/launcher/screens/settings/version_migration.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/screens/profile/settings/parts.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "paint/paint_fixture.hpp"
#include "start/catalogue_replies.hpp"
#include "start/primary_click.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::version_migration {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::instance::ContentKind;
using dori_core::instance::Instance;
using dori_core::modrinth::ProjectVersion;
using dori_ui::node::NodeId;
using testing::names_in;

// The body of each file that VersionChangeWorker::build() serves with status 200. The hash and
// size in the build are computed from it, so this text can change without breaking the download
// check.
const std::string kJar = "PK the new build of a mod";

// A rank is the position in the table of nine versions, oldest first, and -1 stands for any text
// that is not in it. Cards and backups compare these ranks to tell an upgrade from a downgrade.
TEST(VersionChangeRanks, OnlyTheExactTextsOfTheTableHaveARank) {
  const std::pair<const char*, int> cases[] = {{"26.3", 8}, {"1.8.9", 0}, {"1.21.4", 3}, {"1.20.1", -1},
                                               {"", -1},    {"1.21.4 ", -1}, {"26.3.0", -1}};
  for (const auto& [version, rank] : cases) EXPECT_EQ(version_index(version), rank) << '"' << version << '"';
}

TEST(VersionChangeRanks, ItemsAreNamedByTheirTitleElseTheirFileName) {
  PlanItem item;
  // Without a record the name comes from the file, with the ".disabled" ending dropped and ".jar"
  // kept.
  item.file = "/data/instances/p/mods/lithium.jar.disabled";
  EXPECT_EQ(item_name(item), "lithium.jar");
  // Once a record exists its title is used even when it is empty. There is no fall back to the
  // file name.
  item.asset = dori_core::instance::InstalledAsset{};
  EXPECT_EQ(item_name(item), "") << "a record without a title";
  item.asset->title = "Lithium";
  EXPECT_EQ(item_name(item), "Lithium");
}

// The card opened over the shell's content area, as the profile settings
// open it.
struct VersionChangeCard : ::testing::Test {
  testing::BuiltShell w;
  std::vector<int> changed;

  // A missing version or name is passed on as missing, so tests can open the card for a profile
  // that lacks either. The id stays that of survival_profile() on each call.
  Instance profile(std::optional<std::string> version, std::optional<std::string> name = "Survival") {
    Instance p = testing::survival_profile();
    p.mc_version = std::move(version);
    p.name = std::move(name);
    w.add_profile(p);
    return p;
  }
  // Mounts the card in the content host and waits for its opening motion, so that later lookups
  // and clicks meet a card at rest. A failed assertion in here leaves only this helper, not the
  // calling test.
  void open(const Instance& p) {
    instance_settings::open_version_change(
        w.ui(), p, std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([this](dori_ui::ui::Ui&) {
          changed.push_back(1);
        }),
        w.handles.content_host);
    ASSERT_TRUE(w.settle_motion());
  }
  // Empty once the card is closed, which is how the tests tell whether it is still open.
  std::optional<NodeId> backdrop() {
    const auto found = w.ui().lookup_all(w.handles.content_host, ".modal-backdrop");
    return found.empty() ? std::nullopt : std::optional(found.front());
  }
  // Takes the first card in the host and throws when there is none, so a card left over from an
  // earlier round would be the one found.
  NodeId card() { return w.ui().lookup_all(w.handles.content_host, ".migrate-card").at(0); }
  // Each tile's texts: the kind, then "Newest" on the newest.
  std::vector<std::vector<std::string>> tiles() {
    std::vector<std::vector<std::string>> out;
    for (const NodeId tile : w.ui().lookup_all(card(), ".migrate-target")) {
      std::vector<std::string> texts;
      // The order of these two classes fixes the order of the texts: the newest tile of an upgrade
      // reads "Upgrade", "Newest", and any other tile has a single text.
      for (const char* cls : {".migrate-target-kind", ".version-tag-newest"}) {
        for (const NodeId label : w.ui().lookup_all(tile, cls)) texts.push_back(w.ui().text(label));
      }
      out.push_back(texts);
    }
    return out;
  }
  void click(NodeId target) {
    testing::primary_click(w.ui(), target);
  }
  // Fires the control's action directly, without a mouse event. Use click() for nodes that react
  // to the mouse, such as the tiles and the backdrop.
  void press(const std::string& text) {
    const auto node = w.find_text(card(), text);
    ASSERT_TRUE(node) << text;
    w.ui().fire_action(*node);
  }
};

TEST_F(VersionChangeCard, TargetsAreEveryOtherVersionNewestFirst) {
  const std::vector<std::string> up{"Upgrade"};
  const std::vector<std::string> down{"Downgrade"};
  // "1.21.4" has rank 3 of 0 to 8. That leaves five newer versions and three older ones: index 0
  // is the newest, 1 to 4 are the other upgrades and 5 to 7 the downgrades.
  open(profile("1.21.4"));
  const auto shown = tiles();
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[0], (std::vector<std::string>{"Upgrade", "Newest"}));
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(shown[i], up) << i;
  for (std::size_t i = 5; i < 8; ++i) EXPECT_EQ(shown[i], down) << i;
  EXPECT_TRUE(w.find_text(card(), "Change Minecraft version"));
  EXPECT_TRUE(w.find_text(card(), "Move \"Survival\" with its mods, packs and settings. You'll see what works "
                                  "before anything changes."));
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.handles.window)->snapshot(), "version_change_targets_x1"));
}

TEST_F(VersionChangeCard, AnUnknownOrMissingVersionUpgradesToAllNineAndTheNewestOnlyGoesDown) {
  // An unlisted and a missing version both rank -1, below rank 0, so all nine versions are offered
  // and each counts as an upgrade.
  for (const std::optional<std::string>& version : {std::optional<std::string>("1.20.1"), std::optional<std::string>()}) {
    open(profile(version, std::nullopt));
    const auto shown = tiles();
    ASSERT_EQ(shown.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(shown[i].front(), "Upgrade") << i;
    EXPECT_TRUE(w.find_text(card(), "Move \"\" with its mods, packs and settings. You'll see what works "
                                    "before anything changes."))
        << "a nameless profile";
    // Closes the card before the next round, because card() takes the first one it finds in the
    // host.
    press("Cancel");
    ASSERT_TRUE(w.settle_motion());
    EXPECT_FALSE(backdrop());
  }
  // The profile's own version is not offered. On the newest version that removes the one tile with
  // a "Newest" tag, so each remaining tile shows "Downgrade" alone.
  open(profile("26.3"));
  const auto shown = tiles();
  ASSERT_EQ(shown.size(), 8u);
  for (const auto& t : shown) EXPECT_EQ(t, std::vector<std::string>{"Downgrade"});
}

TEST_F(VersionChangeCard, ATileChecksWhileTheBackdropWaitsThenGoesBack) {
  open(profile("1.21.4"));
  const std::vector<NodeId> targets = w.ui().lookup_all(card(), ".migrate-target");
  ASSERT_EQ(targets.size(), 8u);
  click(targets[2]);  // "26.1"
  // The title and the progress view are in place right after the click, before any frame is
  // pulsed.
  EXPECT_TRUE(w.find_text(card(), "1.21.4  \u2192  26.1"));
  EXPECT_TRUE(w.find_text(card(), "Checking every mod and pack on Modrinth..."));
  EXPECT_EQ(w.ui().lookup_all(card(), ".migrate-progress").size(), 1u);
  // The check's answer comes on a later frame: the backdrop waits for it.
  click(*backdrop());
  EXPECT_TRUE(backdrop()) << "the card stays while it checks";
  // Lets the check finish and the plan screen settle. The profile has no mods, so the plan has
  // nothing to count.
  ASSERT_TRUE(w.settle_motion());
  EXPECT_TRUE(w.find_text(card(), "No mods to move - packs and settings come along."));
  press("Back");
  ASSERT_TRUE(w.settle_motion());
  EXPECT_EQ(tiles().size(), 8u);
  // The check has ended and cleared the busy state, so the same click that was ignored above now
  // closes the card.
  click(*backdrop());
  ASSERT_TRUE(w.settle_motion());
  EXPECT_FALSE(backdrop()) << "idle again, the backdrop closes it";
}

TEST_F(VersionChangeCard, PlanGroupsCountTheirItemsAndNameEachRow) {
  // The three items cover the kinds 0, 1 and 2, which the rows label "Mod", "Pack" and "Shader".
  // Only the first has a record, so the other two are named by their files.
  PlanItem titled;
  titled.file = "/x/mods/sodium.jar";
  titled.asset = dori_core::instance::InstalledAsset{};
  titled.asset->title = "Sodium";
  PlanItem pack;
  pack.kind = 1;
  pack.file = "/x/resourcepacks/Faithful.zip.disabled";
  PlanItem shader;
  shader.kind = 2;
  shader.file = "/x/shaderpacks/BSL";
  // The note function is given the whole item. That is why its text keeps "Faithful.zip.disabled"
  // while the name column drops the ending.
  const NodeId group_node = group(w.ui(), "Moves", "migrate-moves", "check", "#7dd3a0", {titled, pack, shader},
                                  [](const PlanItem& item) { return "note of " + item.file.filename().string(); });
  EXPECT_TRUE(w.ui().has_class(group_node, "migrate-group"));
  EXPECT_TRUE(w.ui().has_class(group_node, "migrate-moves"));
  EXPECT_EQ(w.texts_under(group_node),
            (std::vector<std::string>{"Moves  \u00b7  3", "Mod", "Sodium", "note of sodium.jar", "Pack", "Faithful.zip",
                                      "note of Faithful.zip.disabled", "Shader", "BSL", "note of BSL"}));
  // An empty group still shows its heading with a count of 0. With no rows there is nothing to ask
  // a note for, so a null function is enough.
  const NodeId empty = group(w.ui(), "Mods", "", "x", "#ffffff", {}, nullptr);
  EXPECT_EQ(w.texts_under(empty), std::vector<std::string>{"Mods  \u00b7  0"});
  // The heading and the box of rows. The box is there even when it holds nothing.
  ASSERT_EQ(w.ui().children(empty).size(), 2u);
  EXPECT_TRUE(w.ui().children(w.ui().children(empty)[1]).empty()) << "an empty row box";
}

// A plan as the check leaves it: two moving items, a mod without a build,
// one that can't be checked, a pack as it is, one new library.
Plan sample_plan() {
  // A null old_number gives an item without a record, and a null version one without a target
  // build. The two are independent: BSL.zip below has a build but no record, Xaero.jar a record
  // but no build.
  const auto item = [](const char* file, int kind, bool checked, const char* version, const char* old_number) {
    PlanItem i;
    i.file = file;
    i.kind = kind;
    i.checked = checked;
    if (old_number) {
      i.asset = dori_core::instance::InstalledAsset{};
      i.asset->title = fs::path(file).stem().string();
      i.asset->version_number = old_number;
    }
    if (version) {
      i.target_version = ProjectVersion{};
      i.target_version->version_number = version;
    }
    return i;
  };
  // Traced through the plan screen: Sodium and BSL move, Xaero has no build, odd.jar was not
  // checked, and Faithful comes along since it is a pack. Of the three mods only Sodium has a
  // build, hence "1 of 3 mods", and the one dependency gives "plus 1".
  Plan plan{"1.21.1",
            {item("/p/mods/Sodium.jar", 0, true, "1.1", "1.0"), item("/p/mods/Xaero.jar", 0, true, nullptr, "1"),
             item("/p/mods/odd.jar", 0, false, nullptr, nullptr), item("/p/resourcepacks/Faithful", 1, true, nullptr, "9"),
             item("/p/shaderpacks/BSL.zip", 2, true, "v2", nullptr)},
            {ProjectVersion{}}};
  return plan;
}

TEST_F(VersionChangeCard, ThePlanScreenGroupsSummarisesAndOffersTheChoice) {
  open(profile("1.21.4"));
  // Starts out busy, as it is while a check runs, so the test can see show_plan() clear the flag.
  // Both callbacks are null because neither Done nor Close is pressed here.
  const auto state = std::make_shared<State>(State{testing::survival_profile(), nullptr, nullptr, card(), true});
  const NodeId title = w.ui().label(dori_ui::node::kLabel, "Label", {"label"}, "");
  const NodeId status = w.ui().label(dori_ui::node::kLabel, "Label", {"label"}, "");
  show_plan(w.ui(), state, title, status, sample_plan());
  EXPECT_FALSE(state->busy);
  ASSERT_TRUE(w.settle_motion());
  const std::vector<std::string> texts = w.texts_under(card());
  // Compares whole label texts, so a changed word, arrow or space shows up as missing.
  const auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  for (const char* want : {"1.21.4  \u2192  1.21.1", "1 of 3 mods are available for 1.21.1, plus 1 new dependencies they need.",
                           "Not available for 1.21.1 yet  \u00b7  1", "Can't be checked (not on Modrinth)  \u00b7  1",
                           "Coming along as they are  \u00b7  1", "pack works on 1.21.1", "Moving  \u00b7  2",
                           "v1.0  \u2192  v1.1", "vv2", "kept, disabled", "Downgrade to 1.21.1",
                           "Copy worlds too (opening a world in an older version can break it - the originals stay safe)"}) {
    EXPECT_TRUE(has(want)) << "missing: " << want << "; shown: " << ::testing::PrintToString(texts);
  }
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.handles.window)->snapshot(), "version_change_plan_x1"));
  const auto worlds = w.find_text(card(), "Copy worlds too (opening a world in an older version can break it - the "
                                          "originals stay safe)");
  const auto note = w.find_text(card(), "Changing this profile backs its worlds up first - an older version can "
                                        "break newer worlds.");
  ASSERT_TRUE(worlds && note);
  // Making a copy is the choice at first. It leaves this profile's worlds alone, so there is no
  // backup to announce.
  EXPECT_FALSE(w.ui().node(*note)->visible) << "the note shows only for a change";
  w.ui().set_selected(*w.find_text(card(), "Change this profile"), true);
  // A changed profile keeps its own worlds, so the choice to copy them has no meaning and is
  // switched off.
  EXPECT_TRUE(w.ui().node(*worlds)->disabled);
  EXPECT_TRUE(w.ui().node(*note)->visible);
  // Selecting the copy again has to undo both effects, so the two controls follow the choice in
  // either direction.
  w.ui().set_selected(*w.find_text(card(), "Make a copy for 1.21.1 (recommended - this profile stays as it is)"), true);
  EXPECT_FALSE(w.ui().node(*worlds)->disabled);
  EXPECT_FALSE(w.ui().node(*note)->visible);
  // An upgrade without mods.
  show_plan(w.ui(), state, title, status, Plan{"26.3", {}, {}});
  // The same state shown again with a newer target. 26.3 ranks above 1.21.4, so the button says
  // "Move to" instead of "Downgrade to" and the warning about older versions is gone from the
  // worlds text.
  EXPECT_TRUE(w.find_text(card(), "No mods to move - packs and settings come along."));
  EXPECT_TRUE(w.find_text(card(), "Move to 26.3"));
  EXPECT_TRUE(w.find_text(card(), "Copy worlds too"));
  // A failed check, and a result for a card that is gone.
  show_plan(w.ui(), state, title, status, dori::Error("no catalogue"));
  // The error's text goes into the status label, and Back remains as the way out of the failed
  // check.
  EXPECT_EQ(w.ui().text(status), "Couldn't check the mods (no catalogue).");
  EXPECT_TRUE(w.find_text(card(), "Back"));
  // The card can be closed before its result arrives. The late result must not touch the destroyed
  // node, but it still has to clear the busy flag, or the state would stay busy for good.
  const NodeId gone = card();
  w.ui().destroy(gone);
  state->busy = true;
  show_plan(w.ui(), state, title, status, Plan{"1.21.1", {}, {}});
  EXPECT_FALSE(state->busy);
}

TEST_F(VersionChangeCard, TheRunEndsInTheDoneViewOrItsFailure) {
  // Each row is one whole run of the card. The title and text are those of the final view, and for
  // the failing rows the text is only the expected end of the message.
  const struct {
    const char* name;
    bool copy;
    bool fail;      // the kept mod's file is gone before the move
    int kept_mods;  // mods without a build
    const char* title;
    const char* text;
  } cases[] = {
      {"change, everything", false, false, 0, "\"Survival\" is on 1.21.10", "Everything came along."},
      {"change, one kept", false, false, 1, "\"Survival\" is on 1.21.10",
       "1 mod is disabled until it's updated - you'll find them in the Mods list."},
      {"copy, two kept", true, false, 2, "\"Survival (1.21.10)\" is on 1.21.10",
       "2 mods are disabled until they're updated - you'll find them in the Mods list."},
      {"copy fails", true, true, 1, "Making your 1.21.10 copy", " - your original profile is untouched."},
      {"change fails", false, true, 1, "Moving to 1.21.10", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Instance p = profile("1.21.4");
    open(p);
    Plan plan{"1.21.10", {}, {}};
    // A mod that was checked but has no target build is one the run keeps and switches off. The
    // number of such mods decides between "Everything came along.", the singular text and the
    // plural text.
    for (int i = 0; i < c.kept_mods; ++i) {
      const fs::path jar = dori_core::instance::mods_dir(w.data_dir(), "survival") / ("kept" + std::to_string(i) + ".jar");
      write_file(jar, "jar");
      PlanItem item;
      item.file = jar;
      item.checked = true;
      plan.items.push_back(item);
      // The plan still names the file after it is deleted, so the move or copy of it fails in the
      // middle of the run.
      if (c.fail) fs::remove(jar);
    }
    int done = 0;
    const auto state = std::make_shared<State>(State{
        p, [&done](dori_ui::ui::Ui&) { ++done; },
        std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([&done](dori_ui::ui::Ui&) { done += 10; }),
        card(), false});
    // Controls made by hand in place of the plan screen's own. run_step() takes the mode from
    // whether the copy button is selected, and the worlds box stays unselected.
    const NodeId copy = w.ui().radio_button("copy");
    w.ui().set_selected(copy, c.copy);
    const NodeId worlds = w.ui().check_box("worlds");
    run_step(w.ui(), state, plan, copy, worlds);
    // The flag and the first progress text are set before run_step() returns, so the card already
    // counts as busy when its worker starts.
    EXPECT_TRUE(state->busy);
    EXPECT_TRUE(w.find_text(card(), "Starting..."));
    ASSERT_TRUE(w.settle_motion());
    EXPECT_FALSE(state->busy);
    if (c.fail) {
      // A failed run keeps the title it had while running, so "Moving to 1.21.10" is still shown
      // above the error.
      EXPECT_TRUE(w.find_text(card(), c.title));
      bool found = false;
      for (const std::string& t : w.texts_under(card())) {
        // The failing change has an empty expected ending, which each text satisfies, so for that
        // row only the opening words are checked.
        if (t.starts_with("Something went wrong: ") && t.ends_with(c.text)) found = true;
        // When the profile itself is being changed, the message must not claim that the original
        // is untouched. Only a failed copy can say so.
        if (!c.copy) {
          EXPECT_FALSE(t.ends_with(" - your original profile is untouched.")) << t;
        }
      }
      EXPECT_TRUE(found);
      press("Close");
      EXPECT_EQ(done, 1) << "Close only closes";
    } else {
      EXPECT_TRUE(w.find_text(card(), c.title));
      EXPECT_TRUE(w.find_text(card(), c.text));
      if (c.kept_mods == 2) {
        EXPECT_TRUE(dori_ui::testing::matches_golden(
            dori_ui::testing::paint_surface(w.ui(), w.handles.window)->snapshot(), "version_change_done_x1"));
      }
      press("Done");
      EXPECT_EQ(done, 11) << "Done closes, then tells the opener";
    }
    ASSERT_TRUE(w.settle_motion());
    // The close callback here only counts, so the card may still be in the host. It has to go
    // before the next row, because card() takes the first one found.
    if (const auto shown = backdrop()) w.ui().destroy(*shown);
  }
}

// ---- The check and its plan ------------------------------------------------

// A catalogue build: its id, number, date, game versions and required
// projects.
std::string build_json(const std::string& project, const std::string& id, const std::string& number,
                       const std::string& date, const std::vector<std::string>& games = {},
                       const std::vector<std::string>& requires_projects = {}) {
  // Both lists are opened here and closed inside the raw strings of the return statement. A comma
  // goes before each entry but the first, so an empty vector gives "[]".
  std::string deps = "[";
  for (std::size_t i = 0; i < requires_projects.size(); ++i) {
    deps += std::string(i ? "," : "") + R"({"project_id":")" + requires_projects[i] + R"(","dependency_type":"required"})";
  }
  std::string game_list = "[";
  for (std::size_t i = 0; i < games.size(); ++i) game_list += std::string(i ? "," : "") + "\"" + games[i] + "\"";
  // The single file is marked primary and points at port 1 of the loopback address. The plan tests
  // read the catalogue's answers and download no file.
  return R"({"id":")" + id + R"(","project_id":")" + project + R"(","version_number":")" + number +
         R"(","date_published":")" + date + R"(","game_versions":)" + game_list + R"(],"dependencies":)" + deps +
         R"(],"files":[{"url":"http://127.0.0.1:1/)" + id + R"(.jar","filename":")" + id +
         R"(.jar","primary":true,"size":1}]})";
}

// The profile "survival" on 1.21.4 with mods, packs and their records, and
// the catalogue's answers for 1.21.1.
struct VersionChangePlan : ::testing::Test {
  // The order of these members matters: env is made from the world, and dir from env's data
  // folder.
  testing::StartWorld world;
  dori_core::Env env = world.env();
  Instance profile = testing::survival_profile();
  fs::path dir = dori_core::instance::dir(env.data_dir, "survival");

  // Writes a content record for a file. The file name given here is the enabled one, also for a
  // mod whose file on disk ends in ".disabled".
  void record(ContentKind kind, const std::string& file, const std::string& project, const std::string& title,
              const std::string& number = "1.0") {
    dori_core::instance::InstalledAsset a;
    a.filename = file;
    a.project_id = project;
    a.title = title;
    a.version_number = number;
    ASSERT_TRUE(dori_core::instance::record_installed_asset(env.data_dir, "survival", kind, a));
  }
  VersionChangePlan() {
    EXPECT_TRUE(Instance::save(env.data_dir, profile));
    // Seven files, of which the plan lists five: the two named after the loader and its API are
    // left out. unknown.jar gets no record below, so it cannot be looked up, and x.jar.disabled is
    // recorded under "x.jar".
    for (const char* name : {"sodium.jar", "x.jar.disabled", "unknown.jar", "dado-divovu-1.jar", "fabric-api-1.jar",
                             "lithium.jar", "broken.jar"}) {
      write_file(dir / "mods" / name, "jar");
    }
    write_file(dir / "resourcepacks" / "Faithful" / "pack.mcmeta", "{}");
    // Named like the loader file above but lying among the packs. It is listed all the same, so
    // leaving out by name applies to the mods folder only.
    write_file(dir / "resourcepacks" / "dado-divovu-pack.zip", "zip");
    write_file(dir / "shaderpacks" / "BSL.zip", "zip");
    record(ContentKind::Mod, "sodium.jar", "P1", "Sodium", "1.0");
    record(ContentKind::Mod, "x.jar", "P2", "Xaero");
    record(ContentKind::Mod, "lithium.jar", "P3", "Lithium");
    // The catalogue answers 500 for this project. A failed lookup makes the item unchecked, just
    // like a file without a record, and does not end the whole check.
    record(ContentKind::Mod, "broken.jar", "BAD", "Broken");
    record(ContentKind::ResourcePack, "Faithful", "RP", "Faithful");
    record(ContentKind::ShaderPack, "BSL.zip", "SH", "BSL", "v1");
    auto& server = world.server;
    // Two builds with different dates, of which the later one, "s11", is to be chosen. It requires
    // a library and the project "P7dR8mSH".
    server.route("GET", "/v2/project/P1/version",
                 Reply::json("[" + build_json("P1", "s10", "1.0", "2024-01-01") + "," +
                             build_json("P1", "s11", "1.1", "2024-05-01", {}, {"LIB", "P7dR8mSH"}) + "]"));
    // An empty answer is still an answer: the mod counts as checked, but has no target build.
    server.route("GET", "/v2/project/P2/version", Reply::json("[]"));
    // Requires the same library as Sodium's build, and Sodium itself. The library must be added
    // once, and Sodium not at all since it is already moving.
    server.route("GET", "/v2/project/P3/version",
                 Reply::json("[" + build_json("P3", "l2", "2.0", "2024-03-01", {}, {"LIB", "P1"}) + "]"));
    server.route("GET", "/v2/project/BAD/version", Reply::text("down", 500));
    // The only build is for 1.20.1, so the pack is checked and has no target for 1.21.1. The
    // shader's build below lists 1.21.1 and is taken.
    server.route("GET", "/v2/project/RP/version",
                 Reply::json("[" + build_json("RP", "rp1", "9", "2024-06-01", {"1.20.1"}) + "]"));
    server.route("GET", "/v2/project/SH/version",
                 Reply::json("[" + build_json("SH", "sh2", "v2", "2024-06-01", {"1.21.1"}) + "]"));
    server.route("GET", "/v2/project/LIB/version", Reply::json("[" + build_json("LIB", "lib1", "3", "2024-02-01") + "]"));
  }
  // Runs the check on a thread of its own, as build_plan() is meant to work away from the calling
  // thread. The result is read only after the join, so it is always set by then.
  dori::Result<Plan> check(std::vector<double>& reported) {
    std::mutex lock;
    std::optional<dori::Result<Plan>> plan;
    std::thread([&] {
      plan.emplace(build_plan(env, profile, "1.21.1", [&](double f) {
        // The lock lets the callback be entered from more than one thread, so nothing here relies
        // on the order in which the fractions arrive.
        const std::lock_guard<std::mutex> held(lock);
        reported.push_back(f);
      }));
    }).join();
    return std::move(*plan);
  }
};

TEST_F(VersionChangePlan, EveryItemLandsWhereTheCatalogueSays) {
  std::vector<double> reported;
  const auto plan = check(reported);
  ASSERT_TRUE(plan);
  struct Row {
    std::string name;
    int kind;
    bool checked;
    std::string version;  // the target build's id, "" without one
    bool disabled;
  };
  std::vector<Row> got;
  for (const PlanItem& item : plan->items) {
    got.push_back({item.file.filename().string(), item.kind, item.checked,
                   item.target_version ? item.target_version->id : "", item.disabled});
  }
  // The items come folder by folder: mods, resource packs, shader packs. Within a folder they are
  // sorted by their bytes, so capitals come first and "Faithful" stands before
  // "dado-divovu-pack.zip".
  const std::vector<Row> want = {
      {"broken.jar", 0, false, "", false},   {"lithium.jar", 0, true, "l2", false},
      {"sodium.jar", 0, true, "s11", false}, {"unknown.jar", 0, false, "", false},
      {"x.jar.disabled", 0, true, "", true}, {"Faithful", 1, true, "", false},
      {"dado-divovu-pack.zip", 1, false, "", false}, {"BSL.zip", 2, true, "sh2", false}};
  // Stops the test on a wrong count, since the loop below indexes both lists with the same number.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name) << i;
    EXPECT_EQ(got[i].kind, want[i].kind) << want[i].name;
    EXPECT_EQ(got[i].checked, want[i].checked) << want[i].name;
    EXPECT_EQ(got[i].version, want[i].version) << want[i].name;
    EXPECT_EQ(got[i].disabled, want[i].disabled) << want[i].name;
  }
  EXPECT_EQ(plan->items[4].asset->title, "Xaero") << "x.jar.disabled matched to the record of x.jar";
  // One new library for both mods; never Fabric API, never a moving mod.
  ASSERT_EQ(plan->dependencies.size(), 1u);
  // Two mods require "LIB", but it appears once. Not even a request is made for "P7dR8mSH", so it
  // is dropped before its builds are looked up.
  EXPECT_EQ(plan->dependencies[0].id, "lib1");
  EXPECT_EQ(world.server.count("GET", "/v2/project/P7dR8mSH/version"), 0u);
  // One report for each of the eight listed items. The highest is compared, not the last, because
  // the reports may arrive out of order.
  ASSERT_EQ(reported.size(), 8u);
  EXPECT_EQ(*std::max_element(reported.begin(), reported.end()), 1.0);
}

// The game owns its folders: a link it left among the mods or packs, to a
// file or a folder outside, is no item of the plan (the copy refuses a
// link, and a plan that listed one ended the run half way).
TEST_F(VersionChangePlan, LinksAmongTheContentAreNoItems) {
  // Inside the data folder but outside the profile's own folder, so the links lead to content that
  // does not belong to the profile.
  const fs::path outside = env.data_dir / "outside";
  write_file(outside / "secret.jar", "not the profile's");
  write_file(outside / "pack" / "pack.mcmeta", "{}");
  // Both kinds of link are tried, one to a file among the mods and one to a folder among the
  // packs, since each folder accepts different entries.
  fs::create_symlink(outside / "secret.jar", dir / "mods" / "linked.jar");
  fs::create_directory_symlink(outside / "pack", dir / "resourcepacks" / "linked");
  std::vector<double> reported;
  const auto plan = check(reported);
  ASSERT_TRUE(plan);
  std::vector<std::string> names;
  for (const PlanItem& item : plan->items) names.push_back(item.file.filename().string());
  EXPECT_EQ(std::count(names.begin(), names.end(), "linked.jar") + std::count(names.begin(), names.end(), "linked"), 0)
      << "links listed";
  // The same eight items as without the links, so skipping a link does not drop its neighbours.
  EXPECT_EQ(names.size(), 8u);
}

TEST(VersionChangeDowngrades, OnlyARankedMoveDownwardsOrToAnUnlistedVersion) {
  const struct {
    const char* from;
    const char* to;
    bool down;
  } cases[] = {{"1.21.4", "1.21.1", true}, {"1.21.1", "1.21.4", false}, {"1.20.1", "1.19", false},
               {"1.20.1", "1.21.4", false}, {"1.21.4", "1.20.1", true}, {"", "1.8.9", false}};
  // An unlisted version ranks -1. From 1.20.1 to 1.19 compares -1 with -1 and is no downgrade,
  // while from 1.21.4 to 1.20.1 compares -1 with 3 and is one.
  for (const auto& c : cases) EXPECT_EQ(version_index(c.to) < version_index(c.from), c.down) << c.from << " -> " << c.to;
}

// ---- The worker ----------------------------------------------------------

struct Reports {
  // Collects what the worker reports. The progress callback holds this object's address, so the
  // object has to outlive the run and stay where it is.
  std::mutex lock;
  std::vector<std::pair<std::string, double>> seen;
  MigrationProgress progress{[this](const std::string& text, double fraction) {
    const std::lock_guard<std::mutex> held(lock);
    seen.emplace_back(text, fraction);
  }};
  // Reads without the lock, so call it only after run() has returned and its thread has been
  // joined.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& [text, fraction] : seen) out.push_back(text);
    return out;
  }
};

// A data folder with the profile "survival" (Survival on 1.21.4) and a
// loopback catalogue serving new builds.
struct VersionChangeWorker : ::testing::Test {
  // The members are built in this order: the clock before the world, env from the world, then the
  // profile folder and its mods folder from env.
  dori::testsupport::FakeClock clock;
  testing::StartWorld world;
  dori_core::Env env = world.env();
  Instance old = testing::survival_profile();
  fs::path dir = dori_core::instance::dir(env.data_dir, "survival");
  fs::path mods = dir / "mods";

  VersionChangeWorker() {
    // Settings that the copy test looks for in the new profile, to show that they are carried
    // over.
    old.ram_min_mb = 2048;
    old.ram_max_mb = 6144;
    old.extra_jvm_args = "-XX:+UseZGC";
    EXPECT_TRUE(Instance::save(env.data_dir, old));
    // A fixed wall time, because the name of a worlds backup ends in these milliseconds.
    clock.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000123)));
  }
  // Makes a build with one primary file and registers the route that serves it. Any status but 200
  // serves "down" instead of the jar, so the download fails while the build itself looks complete.
  ProjectVersion build(const std::string& file, int status = 200) {
    ProjectVersion v;
    v.id = "v-" + file;
    v.project_id = "p-" + file;
    dori_core::modrinth::VersionFile f;
    f.url = world.server.url("/files/" + file);
    f.filename = file;
    // The hash and the size always describe kJar, whatever the route serves.
    f.hashes = dori_core::modrinth::FileHashes{dori_core::download::sha1_hex(kJar), std::nullopt};
    f.primary = true;
    f.size = kJar.size();
    v.files.push_back(f);
    world.server.route("GET", "/files/" + file, Reply::text(status == 200 ? kJar : "down", status));
    return v;
  }
  // Derives the path from the kind and the disabled flag from the file's ending. It does not
  // create the file, so a test that needs one writes it first.
  PlanItem item(const std::string& name, int kind = 0, std::optional<ProjectVersion> version = std::nullopt) {
    PlanItem i;
    i.kind = kind;
    // The plain number is cast to the content kind: 0 is used for mods, 1 for resource packs and 2
    // for shader packs.
    i.file = dori_core::instance::content_dir(static_cast<ContentKind>(kind), env.data_dir, "survival") / name;
    i.disabled = name.ends_with(".disabled");
    i.target_version = std::move(version);
    return i;
  }
  // migrate on a worker thread, as the run screen calls it.
  dori::Result<Instance> run(const Plan& plan, bool copy, bool worlds, Reports& reports) {
    // The run starts from the fixture's `old` profile, not from the one on disk. A test can
    // therefore set old.mc_version to start from another version.
    std::optional<dori::Result<Instance>> result;
    std::thread([&] { result.emplace(migrate(env, old, plan, copy, worlds, reports.progress)); }).join();
    return std::move(*result);
  }
};

TEST_F(VersionChangeWorker, CopyModeCarriesSettingsAndWorldsOnlyWhenAsked) {
  write_file(dir / "config" / "sodium.json", "{}");
  write_file(dir / "config" / "deep" / "a.toml", "a");
  // Each file holds its own name as text, so the check below also notices two files being swapped.
  for (const char* name : {"options.txt", "servers.dat", "optionsof.txt", "optionsshaders.txt", "icon.png"}) {
    write_file(dir / name, name);
  }
  write_file(dir / "saves" / "World" / "level.dat", "nbt");
  // Both rounds share one data folder. The first runs without worlds, and each round looks only
  // into the folder of the id it got back.
  for (const bool worlds : {false, true}) {
    Reports reports;
    const auto copy = run(Plan{"1.21.1", {}, {}}, true, worlds, reports);
    ASSERT_TRUE(copy) << copy.error().text();
    EXPECT_EQ(copy->name, "Survival (1.21.1)");
    EXPECT_EQ(copy->mc_version, "1.21.1");
    EXPECT_EQ(copy->ram_min_mb, 2048);
    EXPECT_EQ(copy->ram_max_mb, 6144);
    EXPECT_EQ(copy->extra_jvm_args, "-XX:+UseZGC");
    // Read back from disk, since the returned profile alone would not show that its settings were
    // saved.
    const auto stored = app::find_profile(env.data_dir, *copy->id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->extra_jvm_args, "-XX:+UseZGC");
    const fs::path to = dori_core::instance::dir(env.data_dir, *copy->id);
    EXPECT_EQ(read_file(to / "config" / "deep" / "a.toml"), "a");
    for (const char* name : {"options.txt", "servers.dat", "optionsof.txt", "optionsshaders.txt", "icon.png"}) {
      EXPECT_EQ(read_file(to / name), name);
    }
    EXPECT_EQ(fs::exists(to / "saves" / "World" / "level.dat"), worlds);
    std::vector<std::string> want{"Creating the profile...", "Copying settings, servers and keybinds..."};
    if (worlds) want.push_back("Copying worlds...");
    want.push_back("Done");
    EXPECT_EQ(reports.texts(), want) << "no items and no dependencies: straight to Done";
    EXPECT_EQ(reports.seen.back().second, 1.0);
  }
}

TEST_F(VersionChangeWorker, ChangeModeBacksUpWorldsOnlyOnADowngrade) {
  write_file(dir / "saves" / "World" / "level.dat", "nbt");
  // Lists the names in the shared backups folder. They are gathered afresh on each call, so the
  // test can compare before and after a run.
  const auto backups = [&] {
    std::set<std::string> out;
    for (const std::string& name : names_in(env.data_dir / "backups")) out.insert(name);
    return out;
  };
  Reports down;
  ASSERT_TRUE(run(Plan{"1.21.1", {}, {}}, false, false, down));
  // The name is made of the version being left and the clock's milliseconds. Going from 1.21.4 to
  // 1.21.1 is rank 3 to rank 2, a downgrade, so the worlds are copied first.
  EXPECT_EQ(backups(), std::set<std::string>{"saves-1.21.4-1700000000123"});
  EXPECT_EQ(read_file(env.data_dir / "backups" / "saves-1.21.4-1700000000123" / "World" / "level.dat"), "nbt");
  EXPECT_EQ(down.texts(), (std::vector<std::string>{"Backing up worlds...", "Done"}));
  EXPECT_EQ(app::find_profile(env.data_dir, "survival")->mc_version, "1.21.1");
  // From 1.21.1 the move goes up in rank. From 1.20.1 it starts at -1, which also counts as
  // upwards. Neither adds a second backup.
  for (const char* from : {"1.21.1", "1.20.1"}) {
    old.mc_version = from;
    Reports up;
    ASSERT_TRUE(run(Plan{"1.21.4", {}, {}}, false, false, up));
    EXPECT_EQ(backups().size(), 1u) << "from " << from;
  }
}

TEST_F(VersionChangeWorker, ModsWithABuildAreDownloadedAndTheRestSwitchedOff) {
  write_file(mods / "x.jar.disabled", "old x");
  write_file(mods / "y.jar", "old y");
  write_file(mods / "z.jar.disabled", "old z");
  write_file(mods / "w.jar", "old w");
  // The first three begin with a known name followed by a dash, and are removed from the mods
  // folder. "fabric-api.jar" lacks the dash and "my-dado-divovu.jar" only contains the name, so
  // both stay.
  for (const char* name : {"dado-divovu-1.0.jar", "fabric-api-0.100.0.jar", "veru-rozoze-2.jar", "fabric-api.jar",
                           "my-dado-divovu.jar"}) {
    write_file(mods / name, "jar");
  }
  // Covers the four cases of a mod: x is off and has no build, y is on and has none, z is off with
  // a build, w is on with a build. The dependency is added on top.
  Plan plan{"26.1", {item("x.jar.disabled"), item("y.jar"), item("z.jar.disabled", 0, build("z-new.jar")),
                       item("w.jar", 0, build("w-new.jar"))},
            {build("dep.jar")}};
  // With a record the progress text names the title, "Keeping Lighting...". The other mods are
  // named by their files.
  plan.items[1].asset = dori_core::instance::InstalledAsset{};
  plan.items[1].asset->filename = "y.jar";
  plan.items[1].asset->title = "Lighting";
  Reports reports;
  const auto changed = run(plan, false, false, reports);
  ASSERT_TRUE(changed) << changed.error().text();
  const std::set<std::string> left = names_in(mods);
  // y gains ".disabled". z's new file is switched off like its old one was, w's new file stays on,
  // and the old files of z and w are gone.
  EXPECT_EQ(left, (std::set<std::string>{"x.jar.disabled", "y.jar.disabled", "z-new.jar.disabled", "w-new.jar",
                                         "dep.jar", "fabric-api.jar", "my-dado-divovu.jar"}));
  EXPECT_EQ(read_file(mods / "x.jar.disabled"), "old x") << "left untouched";
  EXPECT_EQ(read_file(mods / "z-new.jar.disabled"), kJar);
  // Four items and one dependency make five steps. The first is reported at 1 x 0.88 / 5 + 0.1 =
  // 0.276 and the fifth at 0.98, which leaves the rest of the bar to "Done".
  EXPECT_EQ(reports.texts(),
            (std::vector<std::string>{"Keeping x.jar...", "Keeping Lighting...", "Downloading z.jar...",
                                      "Downloading w.jar...", "Adding a dependency...", "Done"}));
  // Step k of five at k x 0.88 / 5 + 0.1.
  for (std::size_t k = 1; k <= 5; ++k) EXPECT_NEAR(reports.seen[k - 1].second, k * 0.88 / 5 + 0.1, 1e-12) << k;
  EXPECT_EQ(app::find_profile(env.data_dir, "survival")->mc_version, "26.1") << "saved last";
}

TEST_F(VersionChangeWorker, CopyModeCopiesKeptModsAndPacksAsTheyAre) {
  write_file(mods / "x.jar.disabled", "old x");
  write_file(mods / "y.jar", "old y");
  const fs::path packs = dir / "resourcepacks";
  write_file(packs / "Faithful" / "pack.mcmeta", "{}");
  write_file(packs / "Sharp.zip", "zip");
  // None of these has a target build. Mods without one are switched off in the copy, while packs
  // are carried over under their own names, be they a folder or a zip.
  Plan plan{"26.1", {item("x.jar.disabled"), item("y.jar"), item("Faithful", 1), item("Sharp.zip", 1)}, {}};
  Reports reports;
  const auto copy = run(plan, true, false, reports);
  ASSERT_TRUE(copy) << copy.error().text();
  const fs::path to = dori_core::instance::dir(env.data_dir, *copy->id);
  EXPECT_EQ(names_in(to / "mods"), (std::set<std::string>{"x.jar.disabled", "y.jar.disabled"}));
  EXPECT_EQ(read_file(to / "resourcepacks" / "Faithful" / "pack.mcmeta"), "{}");
  EXPECT_EQ(read_file(to / "resourcepacks" / "Sharp.zip"), "zip");
  // y.jar is switched off in the copy only. In the old profile it keeps its name and stays on.
  EXPECT_EQ(names_in(mods), (std::set<std::string>{"x.jar.disabled", "y.jar"})) << "the old profile keeps its files";
}

TEST_F(VersionChangeWorker, FailuresEndTheRunExceptDownloads) {
  // A download that fails is the installer's alert; the run goes on.
  write_file(mods / "a.jar", "old a");
  Reports reports;
  // The old jar is removed only once its replacement has arrived, so after a failed download it is
  // still there under its own name.
  ASSERT_TRUE(run(Plan{"26.1", {item("a.jar", 0, build("a-new.jar", 500))}, {}}, false, false, reports));
  EXPECT_EQ(reports.texts().back(), "Done");
  EXPECT_EQ(read_file(mods / "a.jar"), "old a");
  // A content folder that cannot be made ends it with its error, before the
  // profile is saved.
  std::error_code ec;
  // A plain file now stands where the shader folder belongs, so the folder cannot be created.
  fs::remove_all(dir / "shaderpacks", ec);
  write_file(dir / "shaderpacks", "a file where the folder goes");
  Reports failed;
  EXPECT_FALSE(run(Plan{"1.21.10", {item("BSL", 2)}, {}}, false, false, failed));
  // The version is saved at the end of a run. A run that fails earlier leaves the stored profile
  // on the version it had.
  EXPECT_EQ(app::find_profile(env.data_dir, "survival")->mc_version, "26.1") << "the first run's, not 1.21.10";
}

TEST_F(VersionChangeWorker, LinksAreNeverFollowedAndCatalogueNamesStayNames) {
  write_file(dir / "saves" / "World" / "level.dat", "nbt");
  // This link leads back to its own parent folder, so a copy that followed it would descend again
  // and again.
  ASSERT_EQ(::symlink("..", (dir / "saves" / "World" / "loop").c_str()), 0);
  // A link in place of a settings file. Following it would put a file from outside the profile
  // into the copy.
  ASSERT_EQ(::symlink("/etc/hostname", (dir / "options.txt").c_str()), 0);
  Reports reports;
  const auto copy = run(Plan{"1.21.1", {}, {}}, true, true, reports);
  ASSERT_TRUE(copy) << copy.error().text();
  const fs::path to = dori_core::instance::dir(env.data_dir, *copy->id);
  EXPECT_EQ(read_file(to / "saves" / "World" / "level.dat"), "nbt");
  // symlink_status() looks at the link itself. Plain exists() follows links, and would miss a
  // copied link whose target does not exist.
  EXPECT_FALSE(fs::exists(fs::symlink_status(to / "saves" / "World" / "loop")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(to / "options.txt")));
  // A primary file named "../x.jar" is never renamed out of the folder.
  write_file(mods / "b.jar.disabled", "old b");
  ProjectVersion sly = build("b-new.jar");
  // Only the name is changed. The address still points to the served file, so the name is the one
  // unusual thing about this build.
  sly.files[0].filename = "../x.jar";
  Reports sly_reports;
  ASSERT_TRUE(run(Plan{"26.1", {item("b.jar.disabled", 0, sly)}, {}}, false, false, sly_reports));
  // The old mod is off, so its new file would be renamed to end in ".disabled". Joined to the mods
  // folder, "../x.jar.disabled" would land in the profile's folder, which is where the test looks.
  EXPECT_FALSE(fs::exists(dir / "x.jar.disabled"));
  EXPECT_FALSE(fs::exists(dir / "x.jar"));
}

}  // namespace
}  // namespace dori_launcher::screens::version_migration
