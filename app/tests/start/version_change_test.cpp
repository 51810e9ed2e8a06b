// The version change card and its worker over a real data folder: the
// ranks, the target tiles, the check and its way back, the plan's groups,
// copy and change mode with a loopback catalogue's jars, the progress
// reports and the failures (DORI_UPDATE_GOLDEN=1 writes the picture anew).

#include "dori/launcher/screens/version_migration.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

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
#include "dori/launcher/screens/instance_settings/parts.hpp"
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

const std::string kJar = "PK the new build of a mod";

TEST(VersionChangeRanks, OnlyTheExactTextsOfTheTableHaveARank) {
  const std::pair<const char*, int> cases[] = {{"26.3", 8}, {"1.8.9", 0}, {"1.21.4", 3}, {"1.20.1", -1},
                                               {"", -1},    {"1.21.4 ", -1}, {"26.3.0", -1}};
  for (const auto& [version, rank] : cases) EXPECT_EQ(version_index(version), rank) << '"' << version << '"';
}

TEST(VersionChangeRanks, ItemsAreNamedByTheirTitleElseTheirFileName) {
  PlanItem item;
  item.path = "/data/instances/p/mods/lithium.jar.disabled";
  EXPECT_EQ(item_name(item), "lithium.jar");
  item.installed = dori_core::instance::InstalledAsset{};
  EXPECT_EQ(item_name(item), "") << "a record without a title";
  item.installed->title = "Lithium";
  EXPECT_EQ(item_name(item), "Lithium");
}

// The card opened over the shell's content area, as the profile settings
// open it.
struct VersionChangeCard : ::testing::Test {
  testing::BuiltShell w;
  std::vector<int> changed;

  Instance profile(std::optional<std::string> version, std::optional<std::string> name = "Survival") {
    Instance p = testing::survival_profile();
    p.mc_version = std::move(version);
    p.name = std::move(name);
    w.add_profile(p);
    return p;
  }
  void open(const Instance& p) {
    instance_settings::open_version_change(
        w.ui(), p, std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([this](dori_ui::ui::Ui&) {
          changed.push_back(1);
        }),
        w.handles.content_host);
    ASSERT_TRUE(w.settle_motion());
  }
  std::optional<NodeId> backdrop() {
    const auto found = w.ui().lookup_all(w.handles.content_host, ".modal-backdrop");
    return found.empty() ? std::nullopt : std::optional(found.front());
  }
  NodeId card() { return w.ui().lookup_all(w.handles.content_host, ".migrate-card").at(0); }
  // Each tile's texts: the kind, then "Newest" on the newest.
  std::vector<std::vector<std::string>> tiles() {
    std::vector<std::vector<std::string>> out;
    for (const NodeId tile : w.ui().lookup_all(card(), ".migrate-target")) {
      std::vector<std::string> texts;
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
  void press(const std::string& text) {
    const auto node = w.find_text(card(), text);
    ASSERT_TRUE(node) << text;
    w.ui().fire_action(*node);
  }
};

TEST_F(VersionChangeCard, TargetsAreEveryOtherVersionNewestFirst) {
  const std::vector<std::string> up{"Upgrade"};
  const std::vector<std::string> down{"Downgrade"};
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
  for (const std::optional<std::string>& version : {std::optional<std::string>("1.20.1"), std::optional<std::string>()}) {
    open(profile(version, std::nullopt));
    const auto shown = tiles();
    ASSERT_EQ(shown.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(shown[i].front(), "Upgrade") << i;
    EXPECT_TRUE(w.find_text(card(), "Move \"\" with its mods, packs and settings. You'll see what works "
                                    "before anything changes."))
        << "a nameless profile";
    press("Cancel");
    ASSERT_TRUE(w.settle_motion());
    EXPECT_FALSE(backdrop());
  }
  open(profile("26.3"));
  const auto shown = tiles();
  ASSERT_EQ(shown.size(), 8u);
  for (const auto& t : shown) EXPECT_EQ(t, std::vector<std::string>{"Downgrade"});
}

TEST_F(VersionChangeCard, ATileChecksWhileTheBackdropWaitsThenGoesBack) {
  open(profile("1.21.4"));
  const std::vector<NodeId> targets = w.ui().lookup_all(card(), ".migrate-target");
  ASSERT_EQ(targets.size(), 8u);
  // The held check: the backdrop must not close the card meanwhile.
  std::mutex gate;
  gate.lock();
  set_check_hook(std::make_shared<const CheckHook>(CheckHook{
      [&gate](const Instance&, const std::string&) -> dori::Result<Plan> {
        const std::lock_guard<std::mutex> held(gate);
        return dori::Error("the catalogue did not answer");
      }}));
  click(targets[2]);  // "26.1"
  EXPECT_TRUE(w.find_text(card(), "1.21.4  \u2192  26.1"));
  EXPECT_TRUE(w.find_text(card(), "Checking every mod and pack on Modrinth..."));
  EXPECT_EQ(w.ui().lookup_all(card(), ".migrate-progress").size(), 1u);
  click(*backdrop());
  w.world.pulses(3);
  EXPECT_TRUE(backdrop()) << "the card stays while it checks";
  gate.unlock();
  ASSERT_TRUE(w.settle_motion());
  EXPECT_TRUE(w.find_text(card(), "Couldn't check the mods (the catalogue did not answer)."));
  press("Back");
  ASSERT_TRUE(w.settle_motion());
  EXPECT_EQ(tiles().size(), 8u);
  set_check_hook(nullptr);
  click(*backdrop());
  ASSERT_TRUE(w.settle_motion());
  EXPECT_FALSE(backdrop()) << "idle again, the backdrop closes it";
}

TEST_F(VersionChangeCard, PlanGroupsCountTheirItemsAndNameEachRow) {
  PlanItem titled;
  titled.path = "/x/mods/sodium.jar";
  titled.installed = dori_core::instance::InstalledAsset{};
  titled.installed->title = "Sodium";
  PlanItem pack;
  pack.kind = 1;
  pack.path = "/x/resourcepacks/Faithful.zip.disabled";
  PlanItem shader;
  shader.kind = 2;
  shader.path = "/x/shaderpacks/BSL";
  const NodeId group_node = group(w.ui(), "Moves", "migrate-moves", "check", "#7dd3a0", {titled, pack, shader},
                                  [](const PlanItem& item) { return "note of " + item.path.filename().string(); });
  EXPECT_TRUE(w.ui().has_class(group_node, "migrate-group"));
  EXPECT_TRUE(w.ui().has_class(group_node, "migrate-moves"));
  EXPECT_EQ(w.texts_under(group_node),
            (std::vector<std::string>{"Moves  \u00b7  3", "Mod", "Sodium", "note of sodium.jar", "Pack", "Faithful.zip",
                                      "note of Faithful.zip.disabled", "Shader", "BSL", "note of BSL"}));
  const NodeId empty = group(w.ui(), "Mods", "", "x", "#ffffff", {}, nullptr);
  EXPECT_EQ(w.texts_under(empty), std::vector<std::string>{"Mods  \u00b7  0"});
  ASSERT_EQ(w.ui().children(empty).size(), 2u);
  EXPECT_TRUE(w.ui().children(w.ui().children(empty)[1]).empty()) << "an empty row box";
}

// ---- The worker ----------------------------------------------------------

struct Reports {
  std::mutex lock;
  std::vector<std::pair<std::string, double>> seen;
  MigrationProgress progress{[this](const std::string& text, double fraction) {
    const std::lock_guard<std::mutex> held(lock);
    seen.emplace_back(text, fraction);
  }};
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& [text, fraction] : seen) out.push_back(text);
    return out;
  }
};

// A data folder with the profile "survival" (Survival on 1.21.4) and a
// loopback catalogue serving new builds.
struct VersionChangeWorker : ::testing::Test {
  dori::testsupport::FakeClock clock;
  testing::StartWorld world;
  dori_core::Env env = world.env();
  Instance old = testing::survival_profile();
  fs::path dir = dori_core::instance::dir(env.data_dir, "survival");
  fs::path mods = dir / "mods";

  VersionChangeWorker() {
    old.ram_min_mb = 2048;
    old.ram_max_mb = 6144;
    old.extra_jvm_args = "-XX:+UseZGC";
    EXPECT_TRUE(Instance::save(env.data_dir, old));
    clock.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000123)));
  }
  ProjectVersion build(const std::string& file, int status = 200) {
    ProjectVersion v;
    v.id = "v-" + file;
    v.project_id = "p-" + file;
    dori_core::modrinth::VersionFile f;
    f.url = world.server.url("/files/" + file);
    f.filename = file;
    f.hashes = dori_core::modrinth::FileHashes{dori_core::download::sha1_hex(kJar), std::nullopt};
    f.primary = true;
    f.size = kJar.size();
    v.files.push_back(f);
    world.server.route("GET", "/files/" + file, Reply::text(status == 200 ? kJar : "down", status));
    return v;
  }
  PlanItem item(const std::string& name, int kind = 0, std::optional<ProjectVersion> version = std::nullopt) {
    PlanItem i;
    i.kind = kind;
    i.path = dori_core::instance::content_dir(static_cast<ContentKind>(kind), env.data_dir, "survival") / name;
    i.disabled = name.ends_with(".disabled");
    i.version = std::move(version);
    return i;
  }
  // migrate on a worker thread, as the run screen calls it.
  dori::Result<Instance> run(const Plan& plan, bool copy, bool worlds, Reports& reports) {
    std::optional<dori::Result<Instance>> result;
    std::thread([&] { result.emplace(migrate(env, old, plan, copy, worlds, reports.progress)); }).join();
    return std::move(*result);
  }
};

TEST_F(VersionChangeWorker, CopyModeCarriesSettingsAndWorldsOnlyWhenAsked) {
  write_file(dir / "config" / "sodium.json", "{}");
  write_file(dir / "config" / "deep" / "a.toml", "a");
  for (const char* name : {"options.txt", "servers.dat", "optionsof.txt", "optionsshaders.txt", "icon.png"}) {
    write_file(dir / name, name);
  }
  write_file(dir / "saves" / "World" / "level.dat", "nbt");
  for (const bool worlds : {false, true}) {
    Reports reports;
    const auto copy = run(Plan{"1.21.1", {}, {}}, true, worlds, reports);
    ASSERT_TRUE(copy) << copy.error().text();
    EXPECT_EQ(copy->name, "Survival (1.21.1)");
    EXPECT_EQ(copy->mc_version, "1.21.1");
    EXPECT_EQ(copy->ram_min_mb, 2048);
    EXPECT_EQ(copy->ram_max_mb, 6144);
    EXPECT_EQ(copy->extra_jvm_args, "-XX:+UseZGC");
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
  const auto backups = [&] {
    std::set<std::string> out;
    for (const std::string& name : names_in(env.data_dir / "backups")) out.insert(name);
    return out;
  };
  Reports down;
  ASSERT_TRUE(run(Plan{"1.21.1", {}, {}}, false, false, down));
  EXPECT_EQ(backups(), std::set<std::string>{"saves-1.21.4-1700000000123"});
  EXPECT_EQ(read_file(env.data_dir / "backups" / "saves-1.21.4-1700000000123" / "World" / "level.dat"), "nbt");
  EXPECT_EQ(down.texts(), (std::vector<std::string>{"Backing up worlds...", "Done"}));
  EXPECT_EQ(app::find_profile(env.data_dir, "survival")->mc_version, "1.21.1");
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
  for (const char* name : {"dado-divovu-1.0.jar", "fabric-api-0.100.0.jar", "veru-rozoze-2.jar", "fabric-api.jar",
                           "my-dado-divovu.jar"}) {
    write_file(mods / name, "jar");
  }
  Plan plan{"26.1", {item("x.jar.disabled"), item("y.jar"), item("z.jar.disabled", 0, build("z-new.jar")),
                       item("w.jar", 0, build("w-new.jar"))},
            {build("dep.jar")}};
  plan.items[1].installed = dori_core::instance::InstalledAsset{};
  plan.items[1].installed->filename = "y.jar";
  plan.items[1].installed->title = "Lighting";
  Reports reports;
  const auto changed = run(plan, false, false, reports);
  ASSERT_TRUE(changed) << changed.error().text();
  const std::set<std::string> left = names_in(mods);
  EXPECT_EQ(left, (std::set<std::string>{"x.jar.disabled", "y.jar.disabled", "z-new.jar.disabled", "w-new.jar",
                                         "dep.jar", "fabric-api.jar", "my-dado-divovu.jar"}));
  EXPECT_EQ(read_file(mods / "x.jar.disabled"), "old x") << "left untouched";
  EXPECT_EQ(read_file(mods / "z-new.jar.disabled"), kJar);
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
  Plan plan{"26.1", {item("x.jar.disabled"), item("y.jar"), item("Faithful", 1), item("Sharp.zip", 1)}, {}};
  Reports reports;
  const auto copy = run(plan, true, false, reports);
  ASSERT_TRUE(copy) << copy.error().text();
  const fs::path to = dori_core::instance::dir(env.data_dir, *copy->id);
  EXPECT_EQ(names_in(to / "mods"), (std::set<std::string>{"x.jar.disabled", "y.jar.disabled"}));
  EXPECT_EQ(read_file(to / "resourcepacks" / "Faithful" / "pack.mcmeta"), "{}");
  EXPECT_EQ(read_file(to / "resourcepacks" / "Sharp.zip"), "zip");
  EXPECT_EQ(names_in(mods), (std::set<std::string>{"x.jar.disabled", "y.jar"})) << "the old profile keeps its files";
}

TEST_F(VersionChangeWorker, FailuresEndTheRunExceptDownloads) {
  // A download that fails is the installer's alert; the run goes on.
  write_file(mods / "a.jar", "old a");
  Reports reports;
  ASSERT_TRUE(run(Plan{"26.1", {item("a.jar", 0, build("a-new.jar", 500))}, {}}, false, false, reports));
  EXPECT_EQ(reports.texts().back(), "Done");
  EXPECT_EQ(read_file(mods / "a.jar"), "old a");
  // A content folder that cannot be made ends it with its error, before the
  // profile is saved.
  std::error_code ec;
  fs::remove_all(dir / "shaderpacks", ec);
  write_file(dir / "shaderpacks", "a file where the folder goes");
  Reports failed;
  EXPECT_FALSE(run(Plan{"1.21.10", {item("BSL", 2)}, {}}, false, false, failed));
  EXPECT_EQ(app::find_profile(env.data_dir, "survival")->mc_version, "26.1") << "the first run's, not 1.21.10";
}

TEST_F(VersionChangeWorker, LinksAreNeverFollowedAndCatalogueNamesStayNames) {
  write_file(dir / "saves" / "World" / "level.dat", "nbt");
  ASSERT_EQ(::symlink("..", (dir / "saves" / "World" / "loop").c_str()), 0);
  ASSERT_EQ(::symlink("/etc/hostname", (dir / "options.txt").c_str()), 0);
  Reports reports;
  const auto copy = run(Plan{"1.21.1", {}, {}}, true, true, reports);
  ASSERT_TRUE(copy) << copy.error().text();
  const fs::path to = dori_core::instance::dir(env.data_dir, *copy->id);
  EXPECT_EQ(read_file(to / "saves" / "World" / "level.dat"), "nbt");
  EXPECT_FALSE(fs::exists(fs::symlink_status(to / "saves" / "World" / "loop")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(to / "options.txt")));
  // A primary file named "../x.jar" is never renamed out of the folder.
  write_file(mods / "b.jar.disabled", "old b");
  ProjectVersion sly = build("b-new.jar");
  sly.files[0].filename = "../x.jar";
  Reports sly_reports;
  ASSERT_TRUE(run(Plan{"26.1", {item("b.jar.disabled", 0, sly)}, {}}, false, false, sly_reports));
  EXPECT_FALSE(fs::exists(dir / "x.jar.disabled"));
  EXPECT_FALSE(fs::exists(dir / "x.jar"));
}

}  // namespace
}  // namespace dori_launcher::screens::version_migration
