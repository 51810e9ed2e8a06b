/*
 * Builds throwaway home folders laid out like those of many game launchers and checks which
 * sources a scan lists, in what order, and with what labels, folders, versions and loaders. A
 * fixture owns the fake home; the tests fill it first and then scan it, either with the normal
 * places and steps or with hand-made ones. Results are flattened to "label | name" strings, so a
 * comparison covers order as well as content. Other tests hold a scan open to let a second caller
 * join it, make a step throw, and use inotify to show that nothing behind outgoing links is
 * opened.
 */
#include "dori/core/data/client_import/scan.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

#include "data/devovu/devovu_fixture.hpp"
#include "dori/core/data/client_import/add_source.hpp"
#include "dori/core/data/client_import/counts.hpp"
#include "dori/unique_fd.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/wait.hpp"
#include "log_capture.hpp"

namespace dori_core::data::client_import {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::LogCapture;
using dori::testsupport::write_file;
using import_test::ImportHome;
using import_test::Loader;
using import_test::write_jar;
using Texts = std::vector<std::string>;

// "label | name" of each source, in order.
Texts listed(const std::vector<Source>& sources) {
  Texts out;
  for (const Source& s : sources) out.push_back(s.label + " | " + s.name);
  return out;
}

// Returns a reference into the given vector, so that vector must outlive it. Of two sources with
// the same name the first is taken; a missing name throws, which fails the test instead of letting
// later checks read a wrong source.
const Source& named(const std::vector<Source>& sources, const std::string& name) {
  for (const Source& s : sources) {
    if (s.name == name) return s;
  }
  throw std::runtime_error("no source " + name);
}

// A Prism instance with its name, components and one jar.
void prism_instance(const fs::path& instances, const std::string& folder, const std::string& name) {
  write_file(instances / folder / "instance.cfg", "InstanceType=OneSix\nname=" + name + "\n");
  // Both a Fabric and a Quilt loader are listed, Quilt last, so that a caller can check which one
  // the scan picks. The game version stands in the same list, under net.minecraft.
  write_file(instances / folder / "mmc-pack.json", R"({"components":[
    {"uid":"net.minecraft","version":"1.20.1"},
    {"uid":"net.fabricmc.fabric-loader","version":"0.15.7"},
    {"uid":"org.quiltmc.quilt-loader","version":"0.26"}]})");
  write_jar(instances / folder / ".minecraft/mods/sodium.jar");
}

// googletest makes a new fixture object for each test, so what one test writes into home_ is not
// there for the next.
class Scan : public ::testing::Test {
 protected:
  // The path must be relative: joining an absolute path with / would replace the fake home and
  // point at the real file system.
  fs::path home(const std::string& path) const { return home_.home() / path; }
  // The namespace has to be spelled out, since inside the class the plain name scan finds this
  // member and hides the free function.
  std::vector<Source> scan() const { return client_import::scan(home_.env()); }
  ImportHome home_;
};

// One large home for all layouts, so that the list also shows how the sources are ordered across
// launchers and roots. Decoy folders without jars or options.txt stand among the real ones and
// must stay out of the list.
TEST_F(Scan, EveryLauncherInItsPlaces) {
  // The game's own launcher, a version folder of another one and LabyMod.
  write_file(home(".minecraft/options.txt"), "fov:70\n");
  // The folder name carries both facts checked below: "1.21.1-fabric" is expected to give version
  // 1.21.1 and loader fabric.
  write_jar(home(".minecraft/versions/1.21.1-fabric/mods/sodium-fabric-0.6.0+mc1.21.1.jar"));
  fs::create_directories(home(".minecraft/versions/1.20.1-vanilla"));  // neither mods nor options.txt
  write_jar(home(".minecraft/labymod-neo/fabric/1.21.1/mods/laby-addon.jar"));
  write_jar(home(".lunarclient/profiles/lunar/1.21/mods/lunar-mod.jar"));
  write_jar(home(".feather/user-mods/1.20.1/feather-mod.jar"));
  // DeVovu: one installation with its database, one found by its folders.
  import_test::DevovuInstall devovu(home(".devovu"));
  devovu.profile("main-id", "Main", "Main", "1.21.4", "fabric");
  write_jar(devovu.folder("Main") / "mods/main.jar");
  // No display name is passed for this profile, and the list below expects it as "DeVovu null".
  devovu.profile("anon-id", "Anon");
  write_file(devovu.folder("Anon") / "options.txt", "");
  // This installation has no profile record written for it. Its options.txt makes it a source, and
  // its version 1.21.4 comes from lastLaunchedVersion in the JSON beside it.
  write_file(home_.data() / "devovu/instances/Inst/options.txt", "");
  write_file(home_.data() / "devovu/instances/Inst/optionsNRC.json", R"({"_meta":{"lastLaunchedVersion":"1.21.4"}})");
  // The loader is written "Fabric" here and expected as "fabric", so the scan has to normalise the
  // case.
  write_file(home_.data() / "ModrinthApp/profiles/Speedy/profile.json",
             R"({"metadata":{"game_version":"1.20.4","loader":"Fabric"}})");
  write_jar(home_.data() / "ModrinthApp/profiles/Speedy/mods/lithium.jar");
  write_jar(home_.data() / "Polyfrost/OneClient/clusters/1.21.1 NeoForge/mods/a.jar", Loader::NeoForge);
  fs::create_directories(home_.data() / "Polyfrost/OneClient/clusters/1.20.1 Forge/mods");  // no jars
  prism_instance(home_.data() / "PrismLauncher/instances", "fab", "Fabulous Pack");
  // The same instance name in a second root. The suffix " (Flatpak)" keeps the two apart in the
  // list, so looking up plain "Fabulous Pack" gives the one from the home's own data folder.
  prism_instance(home(".var/app/org.prismlauncher.PrismLauncher/data/PrismLauncher/instances"), "fab", "Fabulous Pack");
  write_file(home(".var/app/com.mojang.Minecraft/.minecraft/options.txt"), "");
  write_jar(home_.data() / "ATLauncher/instances/Atl/mods/a.jar");
  write_jar(home_.data() / "gdlauncher_carbon/data/instances/Gd/instance/mods/a.jar");
  write_file(home(".ftba/instances/uuid-1/instance.json"), R"({"name":"FTB Pack"})");
  write_jar(home(".ftba/instances/uuid-1/mods/a.jar"));
  write_jar(home(".technic/modpacks/tekkit/mods/a.jar"));
  // CurseForge in a Documents folder that user-dirs.dirs names.
  write_file(home_.config() / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\r\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  // The loader name includes its own version: "forge-47.2.0" is expected to come out as just
  // "forge".
  write_file(home("Docs/curseforge/minecraft/Instances/Packed/minecraftinstance.json"),
             R"({"gameVersion":"1.20.1","baseModLoader":{"name":"forge-47.2.0"}})");
  write_jar(home("Docs/curseforge/minecraft/Instances/Packed/mods/a.jar"), Loader::Forge);

  // Capturing starts after the setup, so the log checks at the end concern the scan and the calls
  // after it.
  LogCapture log;
  // The snapshot must be taken after the last write and before the scan; otherwise the setup
  // itself would show up as a change.
  const auto before = import_test::tree_state(home_.home());
  const std::vector<Source> sources = scan();
  EXPECT_EQ(import_test::tree_state(home_.home()), before) << "nothing changed in other launchers' folders";
  // The order is part of the check. Fifteen sources of the home root come first, then two from the
  // Flatpak roots, then the one found through the documents folders: 18 in all, the number the log
  // line must give.
  EXPECT_EQ(listed(sources), (Texts{
                                 "Minecraft Launcher | .minecraft",
                                 "Other launchers | 1.21.1-fabric (.minecraft/versions)",
                                 "LabyMod | LabyMod 1.21.1",
                                 "Lunar Client | Lunar 1.21",
                                 "Dawn Client | Dawn 1.20.1",
                                 "DeVovu Client | DeVovu Main",
                                 "DeVovu Client | DeVovu null",
                                 "DeVovu Client | DeVovu Inst",
                                 "Modrinth App | Speedy",
                                 "OneClient | 1.21.1 NeoForge",
                                 "Prism / MultiMC | Fabulous Pack",
                                 "ATLauncher | Atl",
                                 "GDLauncher | Gd",
                                 "FTB App | FTB Pack",
                                 "Technic | tekkit",
                                 "Minecraft Launcher | .minecraft (Flatpak)",
                                 "Prism / MultiMC | Fabulous Pack (Flatpak)",
                                 "CurseForge | Packed",
                             }));
  const auto& versioned = named(sources, "1.21.1-fabric (.minecraft/versions)");
  EXPECT_EQ(versioned.version, "1.21.1");
  EXPECT_EQ(versioned.loader, "fabric");
  EXPECT_EQ(versioned.game_dir, home(".minecraft/versions/1.21.1-fabric"));
  const auto& laby = named(sources, "LabyMod 1.21.1");
  // The game folder and the mods folder differ here: the settings are those of the shared
  // .minecraft, while the jars lie below labymod-neo.
  EXPECT_EQ(laby.game_dir, home(".minecraft"));
  EXPECT_EQ(laby.mods_dir, home(".minecraft/labymod-neo/fabric/1.21.1/mods"));
  const auto& lunar = named(sources, "Lunar 1.21");
  EXPECT_EQ(lunar.game_dir, home(".minecraft")) << "Lunar profiles share the root's .minecraft";
  EXPECT_EQ(lunar.resourcepacks_dir, home(".minecraft/resourcepacks"));
  const auto& main = named(sources, "DeVovu Main");
  // The expected mods folder is not the plain one that main.jar was written to but a path inside
  // it built from the profile id, here "main-id".
  EXPECT_EQ(main.mods_dir, devovu.folder("Main") / "mods/.dori-devovu-main-id");
  EXPECT_EQ(main.version, "1.21.4");
  EXPECT_EQ(named(sources, "DeVovu Inst").version, "1.21.4");
  const auto& speedy = named(sources, "Speedy");
  EXPECT_EQ(speedy.version, "1.20.4");
  EXPECT_EQ(speedy.loader, "fabric");
  const auto& cluster = named(sources, "1.21.1 NeoForge");
  EXPECT_EQ(cluster.version, "1.21.1");
  // NeoForge is reported under the same loader name as Forge, while the cluster keeps "NeoForge"
  // in its display name.
  EXPECT_EQ(cluster.loader, "forge");
  const auto& prism = named(sources, "Fabulous Pack");
  EXPECT_EQ(prism.version, "1.20.1");
  EXPECT_EQ(prism.loader, "quilt") << "the later loader component wins";
  EXPECT_EQ(prism.game_dir, home_.data() / "PrismLauncher/instances/fab/.minecraft");
  EXPECT_EQ(named(sources, "Gd").game_dir, home_.data() / "gdlauncher_carbon/data/instances/Gd/instance");
  const auto& packed = named(sources, "Packed");
  EXPECT_EQ(packed.version, "1.20.1");
  EXPECT_EQ(packed.loader, "forge");

  // The counts were made ahead for the page.
  EXPECT_EQ(count_mods(versioned, home_.env().data_dir), 1u);
  // Matched up to the duration, which differs from run to run.
  EXPECT_EQ(log.count("[INFO] Client import: found 18 sources, counted in "), 1u);
  EXPECT_EQ(log.count("[WARN]"), 0u);
}

// Names are made from two things here: the name of the root folder, and the path of a profile
// below its profiles folder. The second also decides which folder counts as the game folder.
TEST_F(Scan, NamesTheRootAndTheProfileFoldersGive) {
  // Homes of other clients' own accounts label their plain game folder.
  const fs::path lunar_home = home("LunarHome");
  const fs::path feather_home = home("my-feather");
  write_file(lunar_home / ".minecraft/options.txt", "");
  write_file(feather_home / ".minecraft/options.txt", "");
  // A Lunar profile right in profiles/; Dawn profiles with and without
  // their own options.txt.
  write_jar(home(".lunarclient/profiles/mods/a.jar"));
  write_file(home(".minecraft/options.txt"), "");
  write_file(home(".dawn/profiles/pvp/options.txt"), "");
  write_jar(home(".dawn/profiles/pvp/mods/a.jar"));
  write_jar(home(".dawn/profiles/fabric/1.21/mods/b.jar"));
  Places places = search_places();
  // The braced list is built, with its copy of front(), before the assignment replaces the old
  // roots, so reading places.roots on both sides is fine. The two added roots use one folder for
  // home, app data and config alike.
  places.roots = {places.roots.front(), {lunar_home, lunar_home, lunar_home}, {feather_home, feather_home, feather_home}};
  const auto sources = scan_with(home_.env(), places, launcher_steps());
  // A profile directly in profiles/ has no path left to name it, hence "Lunar " with its trailing
  // space. The profile two levels down keeps both parts, as "fabric/1.21". The added roots follow
  // after everything from the first one.
  EXPECT_EQ(listed(sources), (Texts{"Minecraft Launcher | .minecraft", "Lunar Client | Lunar ", "Dawn Client | Dawn fabric/1.21",
                                    "Dawn Client | Dawn pvp", "Lunar Client | Lunar .minecraft",
                                    "Dawn Client | Dawn .minecraft"}));
  // pvp has its own options.txt and so is its own game folder. fabric/1.21 has none and falls back
  // to the .minecraft of the root.
  EXPECT_EQ(named(sources, "Dawn pvp").game_dir, home(".dawn/profiles/pvp"));
  EXPECT_EQ(named(sources, "Dawn fabric/1.21").game_dir, home(".minecraft"));
}

TEST_F(Scan, SearchRootsOfALinuxHome) {
  // Covers a comment line, a quoted value, an unquoted one, and $HOME in the middle of a path. The
  // key appears twice and both values are expected in documents, after the default Documents
  // folder.
  write_file(home_.config() / "user-dirs.dirs", "# a comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DOCUMENTS_DIR=/srv/$HOME\n");
  // Created in the order b, a but expected as a, b, so the roots cannot depend on the order the
  // file system lists them in. The plain file beside them must not become a root.
  fs::create_directories(home(".var/app/org.b.App"));
  fs::create_directories(home(".var/app/org.a.App"));
  write_file(home(".var/app/file"), "");
  const Places places = search_places();
  EXPECT_EQ(places.home, home_.home());
  ASSERT_EQ(places.roots.size(), 4u);
  EXPECT_EQ(places.roots[0].home, home_.home());
  EXPECT_EQ(places.roots[0].app_data, home_.data());
  EXPECT_EQ(places.roots[0].config, home_.config());
  // The second root treats the config folder as both home and app data, which finds launchers that
  // keep their whole data there.
  EXPECT_EQ(places.roots[1].home, home_.config());
  EXPECT_EQ(places.roots[1].app_data, home_.config());
  EXPECT_EQ(places.roots[2].home, home(".var/app/org.a.App"));
  EXPECT_EQ(places.roots[2].app_data, home(".var/app/org.a.App/data"));
  EXPECT_EQ(places.roots[3].config, home(".var/app/org.b.App/config"));
  EXPECT_EQ(place_suffix(places.roots[0]), "");
  EXPECT_EQ(place_suffix(places.roots[1]), "");
  EXPECT_EQ(place_suffix(places.roots[2]), " (Flatpak)");
  EXPECT_EQ(places.documents, (std::vector<fs::path>{home("Documents"), home("Docs"), "/srv/" + home_.home().string()}));

  // Unset XDG folders are the defaults below the home folder.
  dori::testsupport::ScopedEnv no_data("XDG_DATA_HOME", std::nullopt);
  // A relative value counts as if the variable were unset, so the config folder is expected at
  // ~/.config and not below the working directory.
  dori::testsupport::ScopedEnv relative_config("XDG_CONFIG_HOME", "relative/config");
  const Places defaults = search_places();
  EXPECT_EQ(defaults.roots[0].app_data, home(".local/share"));
  EXPECT_EQ(defaults.roots[0].config, home(".config"));
}

TEST_F(Scan, NothingToFind) {
  LogCapture log;
  EXPECT_TRUE(scan().empty());
  // Must be fatal: the next lines read the first entry, which would not exist in an empty log.
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string found = "[INFO] Client import: found 0 sources, counted in ";
  const std::string line = log.lines()[0];
  ASSERT_TRUE(line.starts_with(found) && line.ends_with(" ms")) << line;
  // No counting thread to wait for: far from the ten seconds a wait for the
  // counting takes at most, however busy the machine.
  EXPECT_LT(std::stoll(line.substr(found.size())), 5000) << line;
}

TEST_F(Scan, AFolderTwoPlacesReachIsListedOnce) {
  // ~/.config is the first root's config folder and the second root's app_data.
  write_jar(home_.config() / "gdlauncher_carbon/instances/Twice/mods/a.jar");
  // Documents twice: directly and through user-dirs.dirs.
  write_file(home_.config() / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
  write_jar(home("Documents/curseforge/minecraft/Instances/Once/mods/a.jar"));
  EXPECT_EQ(listed(scan()), (Texts{"GDLauncher | Twice", "CurseForge | Once"}));
}

// The Profiles page and the import page each ask for a scan: while one
// runs, another call takes its sources instead of scanning again.
TEST_F(Scan, ACallWhileAScanRunsTakesItsSources) {
  // Atomic because the step raises it on the scanning thread while the test thread polls it.
  std::atomic<int> runs{0};
  std::promise<void> gate;
  // Once the gate is set, the future stays ready, so the scan made at the end of the test passes
  // through the step without blocking.
  const std::shared_future<void> opened = gate.get_future().share();
  // The step captures locals by reference, so runs and opened must outlive both asynchronous
  // calls; they do, being declared before them.
  const std::vector<Step> steps{{"Held", true, [&](Accumulator& acc, const StepPlace&) {
                                   ++runs;
                                   opened.wait();
                                   acc.add(Source{.label = "Prism / MultiMC", .name = "Held"}, home("held"));
                                 }}};
  const Places places = search_places();
  // launch::async is needed: a deferred call would not start before get(), and the wait for the
  // first run would time out.
  auto first = std::async(std::launch::async, [&] { return scan_shared(home_.env(), places, steps); });
  // Waits until the first scan is inside its step. A second call made earlier could become the
  // scanning one itself, and the test would no longer show who joined whom.
  ASSERT_TRUE(dori::testsupport::eventually([&] { return runs.load() == 1; }));
  // The counter is compared with its value just before the second call, so joins counted earlier
  // in the process do not matter.
  const std::size_t joined = detail::joined_scans();
  auto second = std::async(std::launch::async, [&] { return scan_shared(home_.env(), places, steps); });
  ASSERT_TRUE(dori::testsupport::eventually([&] { return detail::joined_scans() == joined + 1; }));
  // Opened only after the second call has joined. Opened sooner, the first scan could finish
  // before that, the second would then scan for itself, and runs would reach 2.
  gate.set_value();
  EXPECT_EQ(listed(first.get()), Texts{"Prism / MultiMC | Held"});
  EXPECT_EQ(listed(second.get()), Texts{"Prism / MultiMC | Held"});
  EXPECT_EQ(runs.load(), 1);
  // Once it is over, the next call scans again.
  EXPECT_EQ(listed(scan_shared(home_.env(), places, steps)), Texts{"Prism / MultiMC | Held"});
  EXPECT_EQ(runs.load(), 2);
}

// A throwing step must cost neither the sources it added before the fault nor the steps after it.
TEST_F(Scan, AStepThatFailsIsSkippedWithOneLine) {
  write_jar(home(".technic/modpacks/tekkit/mods/a.jar"));
  write_jar(home_.data() / "ATLauncher/instances/Atl/mods/a.jar");
  write_jar(home(".ftba/instances/Ftb/mods/a.jar"));
  // Only the FTB App step moves the clock: it alone is slow, however long
  // the others take on a busy machine.
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  std::vector<Step> steps = launcher_steps();
  // The real step list is kept and just one function in it is swapped, so the name in the log and
  // the place in the order stay those of the real step.
  for (Step& step : steps) {
    if (step.name != "FTB App") continue;
    step.run = [&clock](Accumulator& acc, const StepPlace& place) {
      // Added before the throw on purpose: the expected list still holds it, so a fault does not
      // roll back what a step has already found.
      add_source(acc, "FTB App", "Before the fault", place.root->home / ".ftba/instances/Ftb",
                 place.root->home / ".ftba/instances/Ftb/mods", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
      clock.advance(std::chrono::milliseconds(510));
      throw std::runtime_error("a fault");
    };
  }
  Places places = search_places();
  // With a single root the faulty step runs for one place, so its warning and its duration line
  // can each be expected exactly once.
  places.roots.resize(1);
  LogCapture log;
  EXPECT_EQ(listed(scan_with(home_.env(), places, steps)),
            (Texts{"ATLauncher | Atl", "FTB App | Before the fault", "Technic | tekkit"}));
  EXPECT_EQ(log.count("[WARN]"), 1u);
  EXPECT_TRUE(log.has("[WARN] Client import: looking for FTB App failed - skipped"));
  EXPECT_TRUE(log.has("[INFO] Client import: FTB App took 510 ms"));
  EXPECT_EQ(log.count("[INFO] Client import: FTB App took "), 1u);
  // Technic ran while the fake clock stood still. A step that takes no time gets no duration line.
  EXPECT_EQ(log.count("[INFO] Client import: Technic took "), 0u);
}

// Reports whether anything opened or read a file or folder below the
// watched folders.
class OpenWatch {
 public:
  // An inotify watch covers one folder and not its subfolders, so each folder gets its own. The
  // list is completed before the first watch is added, because walking the tree opens folders and
  // would itself be counted. IN_NONBLOCK lets events() return when the queue is empty instead of
  // waiting.
  explicit OpenWatch(const fs::path& top) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    std::vector<fs::path> dirs{top};
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      // is_directory() follows links, so links are ruled out separately; otherwise a folder
      // outside the tree would be watched too.
      if (entry.is_directory() && !entry.is_symlink()) dirs.push_back(entry.path());
    }
    for (const fs::path& dir : dirs) add(dir);
  }
  // Reading removes events from the queue, so a call counts what happened since the previous call,
  // not since construction.
  std::size_t events() const {
    // The events are read in place through a cast pointer, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buffer[65536];
    std::size_t n = 0;
    for (ssize_t got; (got = ::read(fd_.get(), buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        ++n;
        // Events vary in length: a fixed header followed by len bytes of file name. Stepping by
        // the header alone would land inside a name.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return n;
  }

 private:
  // A fatal googletest assertion needs a function returning void and cannot stand in a
  // constructor, hence this helper. Listing a folder raises IN_OPEN as well, but a mere stat
  // raises neither event, so the scan may still look at what a link is.
  void add(const fs::path& dir) { ASSERT_GE(::inotify_add_watch(fd_.get(), dir.c_str(), IN_OPEN | IN_ACCESS), 0); }
  dori::UniqueFd fd_;
};

// Plants links at many levels, each leading to something that would count as a source, a mod or a
// pack if it were followed.
TEST_F(Scan, LinksOutOfAFolderAreNeitherListedNorRead) {
  const dori::testsupport::TempDir outside_dir;
  const fs::path& outside = outside_dir.path();
  write_file(outside / "version/options.txt", "");
  write_jar(outside / "version/mods/secret.jar");
  write_jar(outside / "secret.jar");
  write_jar(outside / "mods/linked-versioned/1.20.1/a.jar");
  write_file(outside / "packs/pack.zip", "zip");
  write_jar(outside / "game/mods/a.jar");
  write_jar(outside / "modpack/mods/a.jar");

  // A moved .minecraft: the link itself is followed, nothing below it.
  const fs::path moved = home("moved-minecraft");
  // Made while its target does not exist yet; the two writes that follow create the folder behind
  // it.
  fs::create_directory_symlink(moved, home(".minecraft"));
  write_file(moved / "options.txt", "");
  write_jar(moved / "mods/own.jar");
  fs::create_symlink(outside / "secret.jar", moved / "mods/linked.jar");
  fs::create_directory_symlink(outside / "mods/linked-versioned", moved / "mods/1.21.1");
  fs::create_directory_symlink(outside / "packs", moved / "resourcepacks");
  fs::create_directories(moved / "versions");
  fs::create_directory_symlink(outside / "version", moved / "versions/escape");
  // A link back to its own ancestor: followed, it would list the same game folder again or walk in
  // circles.
  fs::create_directory_symlink(moved, moved / "versions/loop");
  write_jar(moved / "versions/1.20.1/mods/real.jar");
  fs::create_symlink(outside / "secret.jar", moved / "versions/1.20.1/mods/linked.jar");
  fs::create_directories(home(".lunarclient/profiles"));
  fs::create_directory_symlink(outside / "version", home(".lunarclient/profiles/lunar"));
  const fs::path instances = home_.data() / "PrismLauncher/instances";
  // Three ways out of a Prism instance: its .minecraft is a link, its minecraft is a link, or the
  // whole instance folder is one.
  fs::create_directories(instances / "dot-linked");
  fs::create_directory_symlink(outside / "game", instances / "dot-linked/.minecraft");
  fs::create_directories(instances / "linked");
  fs::create_directory_symlink(outside / "game", instances / "linked/minecraft");
  fs::create_directory_symlink(outside / "game", instances / "whole");
  fs::create_directories(home(".technic/modpacks"));
  fs::create_directory_symlink(outside / "modpack", home(".technic/modpacks/linked"));
  // Here the link leads to a file although a launcher folder is looked for under that name.
  fs::create_symlink(outside / "version/options.txt", home_.data() / "ModrinthApp");

  const auto before = import_test::tree_state(home_.home());
  // Started after the outside files are written and before the scan, so the setup adds no events.
  const OpenWatch watch(outside);
  const std::vector<Source> sources = scan();
  EXPECT_EQ(watch.events(), 0u) << "something below the outside folder was opened";
  EXPECT_EQ(listed(sources), (Texts{"Minecraft Launcher | .minecraft", "Other launchers | 1.20.1 (.minecraft/versions)"}));
  const fs::path data = home_.env().data_dir;
  // Of the three entries in this mods folder just own.jar counts; the linked jar and the linked
  // version folder do not.
  EXPECT_EQ(count_mods(sources[0], data), 1u);
  EXPECT_EQ(sources[0].resourcepacks_dir, std::nullopt) << "a linked folder is no pack folder";
  EXPECT_EQ(count_resource_packs(sources[0]), 0u);
  EXPECT_EQ(count_mods(sources[1], data), 1u);
  EXPECT_EQ(import_test::tree_state(home_.home()), before);
  (void)dori::testsupport::read_file(outside / "secret.jar");
  // The control for the zero above, which a watch that sees nothing would also give. That call
  // emptied the queue, so these events are newer.
  EXPECT_GT(watch.events(), 0u) << "the watch sees what is read";
}

}  // namespace
}  // namespace dori_core::data::client_import
