/*
 * Drives game::InstantPlay, which holds one hidden game in a slot until Play is pressed, with
 * shell scripts running as real processes in place of the game. try_start calls back into
 * fake_start, whose process lands in the slot; hand_over then either shows that game by writing
 * its park signal or stops it and runs the ordinary start. upkeep_round repeats the decision to
 * start, keep, replace or release. The service's callbacks read the fixture's members when called,
 * so a test steers it by changing a member or the settings on disk between calls. Running games,
 * AI launches and the installed service are shared by the whole program, so a test that sets them
 * also clears them.
 */
#include "dori/system/game/instant_play.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/core/log_file.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/system/game/start.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "process_probe.hpp"
#include "scoped_env.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace game = dori_system::game;
using dori::testsupport::TempHome;
using dori::testsupport::write_file;
using dori::testsupport::write_script;
using dori_core::instance::Instance;
using dori_system::testing::ScopedEnv;
using dori_system::testing::slurp;
using dori_system::testing::spawn_script;
using dori_system::testing::wait_until;

// Records the phase texts of a hand-over: a shown game reports one, and a game that doesn't fit
// must report none before the ordinary start takes over.
class Phases final : public dori_core::launch::Listener {
 public:
  // The text arrives as a view, so it is copied to outlive the call.
  void phase(std::string_view text) override { seen.emplace_back(text); }
  void progress(double) override {}
  void bytes(std::uint64_t, std::uint64_t) override {}
  std::vector<std::string> seen;
};

// "@PARK@" and "@DIR@" in a game body become the park-signal path and the
// test folder.
constexpr const char* kParkedGame =
    "while [ \"$(cat '@PARK@' 2>/dev/null)\" != show ]; do sleep 0.05; done; echo shown > '@DIR@/shown'; "
    "while :; do sleep 0.05; done";

// Sets up a home with instant play on, one profile "p1" and a quick-launch record naming it, which
// is what makes it the likely profile. The default game body loops until its park signal reads
// "show", leaves a file "shown" in the home, and then keeps running until it is stopped.
class InstantPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = home_.data_dir();
    ASSERT_TRUE(dori_core::settings::Settings::modify(data_, [](auto& s) { s.instant_play = true; }));
    profile_ = add_profile("p1", "Pack", "1.21.1");
    dori_core::settings::QuickLaunch record;
    record.instance_id = "p1";
    record.last_launched_epoch_millis = 5;
    ASSERT_TRUE(dori_core::settings::QuickLaunch::save(data_, {record}));
    // Both callbacks capture the fixture and not copies of its values, so a new memory_,
    // game_body_ or start_failure_ takes effect at the next call. fake_start runs on the thread
    // that called try_start.
    service_ = game::InstantPlay::create(env(), [this](const Instance& p, const game::PlaySession& s) {
      return fake_start(p, s);
    }, [this] { return memory_; });
  }

  // release() reaches the game in the slot only. A game that was handed over no longer belongs to
  // the service, and its script loops forever, so it has to be killed and waited for here.
  void TearDown() override {
    service_->release();
    for (auto& process : handed_) {
      process->kill();
      process->wait();
    }
  }

  dori_core::Env env() const {
    dori_core::Env e;
    e.data_dir = data_;
    return e;
  }

  // Saved to disk as well as returned, because the service is given a session and finds the
  // profile by its id in the data folder. Saving under an existing id replaces that profile.
  Instance add_profile(const std::string& id, const std::string& name, const std::string& version) {
    Instance p;
    p.id = id;
    p.name = name;
    p.mc_version = version;
    p.created_at_epoch_millis = 1;
    EXPECT_TRUE(Instance::save(data_, p));
    return p;
  }

  fs::path mods() const { return dori_core::instance::mods_dir(data_, "p1"); }

  // Takes the place of the real launch. The hook and the forced failure come before the counter,
  // so starts_ and the tags count just the starts that got as far as making a script: the first is
  // "tag1".
  dori::Result<game::Launched> fake_start(const Instance& profile, const game::PlaySession&) {
    if (before_start_) before_start_();
    if (start_failure_) return dori::Error(*start_failure_);
    const std::string tag = "tag" + std::to_string(++starts_);
    const fs::path logs = dori_core::instance::logs_dir(data_, *profile.id);
    fs::create_directories(logs);
    // The name has to match the path the service works out from the logs folder and the tag;
    // otherwise the script would poll a file that is never written.
    const fs::path park = logs / ("park_" + tag + ".signal");
    std::string body = game_body_;
    for (auto [key, value] : {std::pair{std::string("@PARK@"), park.string()},
                              std::pair{std::string("@DIR@"), home_.path().string()}}) {
      // Searches from the start again after each replacement, which ends because the inserted
      // paths don't contain the placeholder.
      for (std::size_t at; (at = body.find(key)) != std::string::npos;) body.replace(at, key.size(), value);
    }
    // One script per tag, so that a second start doesn't rewrite a file which the shell of an
    // earlier game may still be reading.
    const fs::path script = write_script(home_.path(), "game_" + tag + ".sh", body);
    const pid_t pid = spawn_script(script);
    if (pid <= 0) return dori::Error("could not spawn");
    auto process = game::start_watcher(pid);
    if (!process) return process.error();
    // The log path is merely named; no log file is created here.
    return game::Launched{logs / (tag + ".log"), tag, *process};
  }

  game::PlaySession session() const { return {"token", "uuid-1", "Steve", false}; }

  // Starts the waiting game and checks that it is in the slot.
  game::WaitingGame start_waiting() {
    // EXPECT is used because gtest's ASSERT macros can't return from a function with a result.
    // After a failure the caller gets an empty WaitingGame instead of reading an empty optional.
    EXPECT_TRUE(service_->try_start(session()));
    auto waiting = service_->waiting();
    EXPECT_TRUE(waiting.has_value());
    return waiting.value_or(game::WaitingGame{});
  }

  // True once the service's own threads (the waiting game's watch) let go of
  // it: whatever they log is logged by then.
  bool own_threads_done() const {
    // The count falls to 1 when service_ is the last owner. A test that holds another copy, for
    // example through install(), would wait here in vain.
    return wait_until([&] { return service_.use_count() == 1; });
  }

  // Logged INFO lines of `work` (what was logged before it reaches the console
  // first, outside the capture).
  template <typename F>
  std::string logged(F&& work) {
    // gtest allows one capture of stdout at a time, so this can't be nested or used inside another
    // CaptureStdout.
    dori_core::flush_log();
    ::testing::internal::CaptureStdout();
    work();
    dori_core::flush_log();  // the console copies are written
    return ::testing::internal::GetCapturedStdout();
  }

  // Members are destroyed in reverse order: the service goes before the values its callbacks read,
  // and the home folder goes last.
  TempHome home_;
  fs::path data_;
  Instance profile_;
  // Far more free memory than the 3993 MB needed at this total, so memory blocks no test that
  // leaves it alone. An empty value means that memory could not be read.
  std::optional<game::MemoryMb> memory_ = game::MemoryMb{16'384, 12'000};
  std::string game_body_ = kParkedGame;
  // Runs inside the start, on the starting thread, so a test can hold a hidden start halfway.
  std::function<void()> before_start_;
  std::optional<std::string> start_failure_;  // the hidden start fails with it
  int starts_ = 0;
  std::shared_ptr<game::InstantPlay> service_;
  std::vector<std::shared_ptr<game::GameProcess>> handed_;
};

TEST(InstantPlayMemory, MeminfoGivesTotalAndAvailableInMb) {
  struct Case {
    const char* text;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> expected;
  };
  // Values are divided by 1024 and rounded down: 16384000 kB is 16000 MB and 4096512 kB is 4000.5,
  // so 4000. Free memory comes from MemAvailable, not MemFree, and without that line there is no
  // result. A total of 1023 kB rounds to 0 MB and counts as unreadable.
  for (const Case& c : {Case{"MemTotal:       16384000 kB\nMemFree: 100 kB\nMemAvailable:    4096512 kB\n",
                             std::pair<std::uint64_t, std::uint64_t>{16000, 4000}},
                        Case{"MemTotal: 16384000 kB\nMemFree: 100 kB\n", std::nullopt},
                        Case{"MemTotal: 1023 kB\nMemAvailable: 10 kB\n", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    auto got = game::parse_meminfo(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->total, c.expected->first);
      EXPECT_EQ(got->free, c.expected->second);
    }
  }
  EXPECT_TRUE(game::read_memory().has_value());
}

TEST(InstantPlayJson, ValuesCompareByKindAndObjectsAsSets) {
  using dori_core::Json;
  struct Case {
    Json a, b;
    bool equal;
  };
  // Stricter than comparing by value: 1 as unsigned, as signed and as a fraction are three
  // different things. The order of keys doesn't matter, nested objects included, but the order of
  // array items does, and a null member is not the same as a missing one.
  const Case cases[] = {
      {Json::parse(R"({"a":1,"b":[1,"x"]})"), Json::parse(R"({"b":[1,"x"],"a":1})"), true},
      {Json(1u), Json(1), false},
      {Json(1), Json(1.0), false},
      {Json(-2), Json(-2), true},
      {Json::parse("[1,2]"), Json::parse("[2,1]"), false},
      {Json::parse(R"({"a":null})"), Json::parse("{}"), false},
      {Json::parse(R"({"a":{"x":true,"y":"t"}})"), Json::parse(R"({"a":{"y":"t","x":true}})"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(game::json_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST_F(InstantPlayTest, EnabledNeedsTheSettingAndNoOptOutProperty) {
  struct Case {
    bool setting;
    std::optional<std::string> property;
    bool enabled;
  };
  // "TRUE" opts out whatever its case, while "yes" is not understood as an opt-out and leaves the
  // feature on. Without the setting, the property isn't needed to switch it off.
  for (const Case& c : {Case{true, std::nullopt, true}, Case{true, "TRUE", false}, Case{true, "yes", true},
                        Case{false, std::nullopt, false}}) {
    ASSERT_TRUE(dori_core::settings::Settings::modify(data_, [&](auto& s) { s.instant_play = c.setting; }));
    ScopedEnv env("DORI_NO_INSTANT_PLAY", c.property);
    EXPECT_EQ(game::InstantPlay::enabled(data_), c.enabled) << c.setting << " " << c.property.value_or("-");
  }
}

TEST_F(InstantPlayTest, LikelyProfileIsTheNewestQuickLaunchFirstInFileOnTies) {
  add_profile("p2", "Other", "1.21.4");
  using QL = dori_core::settings::QuickLaunch;
  const auto record = [](std::optional<std::string> id, std::int64_t at) {
    QL q;
    q.instance_id = std::move(id);
    q.last_launched_epoch_millis = at;
    return q;
  };
  struct Case {
    std::vector<QL> records;
    std::optional<std::string> expected;
  };
  // In the first case p2 and p1 tie at 9 and p2 stands first in the file. If the newest record has
  // no id or names a profile that doesn't exist, the answer is none; an older usable record, such
  // as p1 at 3, is not taken instead.
  const Case cases[] = {
      {{record("p1", 7), record("p2", 9), record("p1", 9)}, "p2"},
      {{record("p1", 9), record("p2", 9)}, "p1"},
      {{record("p1", 3), record(std::nullopt, 9)}, std::nullopt},
      {{record("gone", 9)}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(QL::save(data_, c.records));
    auto profile = game::InstantPlay::likely_profile(data_);
    EXPECT_EQ(profile ? profile->id : std::nullopt, c.expected) << c.expected.value_or("none");
  }
}

TEST_F(InstantPlayTest, ProfileBlockers) {
  struct Case {
    std::optional<std::string> version;
    std::vector<std::string> mods;
    std::optional<std::string> recorded_vulkan;
    std::optional<std::string> reason;
  };
  const std::string vulkan = "it runs VulkanMod, whose window can't be hidden";
  // 1.8.9 and 1.9.4 are recognised versions that are refused, while 1.99 is not recognised and
  // gets the same reason as no version at all. The jar is matched by name without regard to case,
  // and a name ending in ".disabled" doesn't count. A jar recorded in the state file as
  // vulkanModFile is exempt, but only under that exact name: recording "other.jar" doesn't excuse
  // "vulkanmod-x.JAR".
  const Case cases[] = {
      {"1.21.1", {"sodium.jar"}, std::nullopt, std::nullopt},
      {"26.3", {}, std::nullopt, "Minecraft 26.3 can't run as a waiting game"},
      {"1.8.9", {}, std::nullopt, "Minecraft 1.8.9 can't run as a waiting game"},
      {"1.9.4", {}, std::nullopt, "Minecraft 1.9.4 can't run as a waiting game"},
      {"1.99", {}, std::nullopt, "its Minecraft version is unknown"},
      {std::nullopt, {}, std::nullopt, "its Minecraft version is unknown"},
      {"1.21.4", {"VulkanMod_1.21-0.5.jar"}, std::nullopt, vulkan},
      {"1.21.4", {"vulkanmod-x.JAR"}, "other.jar", vulkan},
      {"1.21.4", {"VulkanMod.jar"}, "VulkanMod.jar", std::nullopt},
      {"1.21.4", {"VulkanMod.jar.disabled"}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    fs::remove_all(mods());
    fs::create_directories(mods());
    for (const auto& mod : c.mods) write_file(mods() / mod, "jar");
    const fs::path state = dori_core::instance::dir(data_, "p1") / "dori-performance-mods.json";
    // Removed for each case so that a jar recorded by an earlier one can't exempt this one's.
    fs::remove(state);
    if (c.recorded_vulkan) write_file(state, R"({"enabled":true,"vulkanModFile":")" + *c.recorded_vulkan + "\"}");
    Instance profile = profile_;
    // Changed on the copy and not saved, since profile_blocker judges the profile it is given.
    profile.mc_version = c.version;
    EXPECT_EQ(service_->profile_blocker(profile), c.reason) << c.version.value_or("null");
  }
}

TEST_F(InstantPlayTest, LinksTheGameLeftInItsFolderAreNotFollowed) {
  // `outside` holds jars and an options file; the profile's links point
  // there. The fingerprint and the stamp see the profile's own files only.
  struct Case {
    std::string name;
    std::function<void(const fs::path& outside)> build;
    std::vector<std::string> own_mods;
    bool own_options = false;
  };
  const fs::path dir = dori_core::instance::dir(data_, "p1");
  const fs::path options = dir / "options.txt";
  // A linked mods folder reads as empty, a linked jar is left out of the list, and a linked
  // options file reads as "none". A real subfolder of mods does belong to the fingerprint, as
  // "folder" in the last case shows.
  const Case cases[] = {
      {"mods folder linked", [&](const fs::path& outside) { fs::create_directory_symlink(outside, mods()); }, {}},
      {"linked jar beside an own one",
       [&](const fs::path& outside) {
         write_file(mods() / "a.jar", "a");
         fs::create_symlink(outside / "VulkanMod.jar", mods() / "b.jar");
       },
       {"a.jar"}},
      {"options file linked", [&](const fs::path& outside) { fs::create_symlink(outside / "options.txt", options); },
       {}},
      {"own files",
       [&](const fs::path&) {
         write_file(mods() / "a.jar", "a");
         fs::create_directories(mods() / "folder");
         write_file(options, "fov:70\n");
       },
       {"a.jar", "folder"},
       true},
  };
  // "size:mtime" of the file itself.
  const auto stamp = [](const fs::path& path) {
    // lstat describes the path itself and not a link's target. The time is in whole milliseconds:
    // 3 s and 250,000,000 ns give 3250.
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1'000'000);
  };
  const fs::path outside = home_.path() / "outside";
  write_file(outside / "VulkanMod.jar", "a big jar");
  write_file(outside / "options.txt", "fov:90\nrenderDistance:32\n");
  for (const Case& c : cases) {
    // When mods is a link, remove_all deletes the link and not what it points to, so the jars in
    // `outside` survive for the next case.
    fs::remove_all(mods());
    fs::remove(options);
    c.build(outside);
    // The settings part comes first, with the garbage collector as its third value. Each entry of
    // the mods folder then adds "name:size:mtime;".
    std::string fingerprint = "AUTO:4096:AUTO:true;";
    for (const std::string& mod : c.own_mods) fingerprint += mod + ":" + stamp(mods() / mod) + ";";
    EXPECT_EQ(service_->setup_fingerprint(profile_), fingerprint) << c.name;
    EXPECT_EQ(game::InstantPlay::options_stamp(data_, profile_), c.own_options ? stamp(options) : "none") << c.name;
    // `outside` contains a VulkanMod.jar, so following the linked folder would produce a blocker
    // here.
    EXPECT_EQ(service_->profile_blocker(profile_), std::nullopt) << c.name;
  }
}

TEST_F(InstantPlayTest, ReasonsNotToStartAreLoggedOncePerChange) {
  // Five hours left counts as expiring and seven doesn't, so the limit lies between the two.
  const game::PlaySession expiring = game::PlaySession::make("t", "u", "n", dori::clock::now_millis() + 5 * 3'600'000);
  EXPECT_TRUE(expiring.token_expiring);
  EXPECT_FALSE(game::PlaySession::make("t", "u", "n", dori::clock::now_millis() + 7 * 3'600'000).token_expiring);

  const std::string general = "[INFO] [instant-play] not starting a waiting game: ";
  struct Case {
    std::optional<game::MemoryMb> memory;
    bool ai_access;
    bool token_expiring;
    std::string reason;
  };
  // The free memory needed depends on the total: 3993 MB of 16384 and 3584 MB of 8000, and both
  // cases are one MB short. A total of 8000 gets past the "8 GB" check, which 7499 fails.
  const Case cases[] = {
      {game::MemoryMb{16'384, 12'000}, false, true, "the account's token is about to expire"},
      {game::MemoryMb{16'384, 12'000}, true, false, "AI Access is on"},
      {std::nullopt, false, false, "memory could not be read"},
      {game::MemoryMb{7'499, 7'000}, false, false, "less than 8 GB of memory"},
      {game::MemoryMb{16'384, 3'992}, false, false, "not enough free memory (3992 MB free, 3993 MB needed)"},
      {game::MemoryMb{8'000, 3'583}, false, false, "not enough free memory (3583 MB free, 3584 MB needed)"},
  };
  for (const Case& c : cases) {
    memory_ = c.memory;
    ASSERT_TRUE(dori_core::settings::Settings::modify(data_, [&](auto& s) { s.ai_access = c.ai_access; }));
    game::PlaySession s = session();
    s.token_expiring = c.token_expiring;
    // Refusing to start is a success and not an error. The second call finds the same reason and
    // stays silent, so one line is expected for two calls.
    EXPECT_EQ(logged([&] {
                EXPECT_TRUE(service_->try_start(s));
                EXPECT_TRUE(service_->try_start(s));
              }),
              general + c.reason + "\n");
  }
  EXPECT_EQ(starts_, 0);

  // Enough memory: the start is allowed, and the same reason is logged anew.
  memory_ = game::MemoryMb{16'384, 3'993};
  // 3993 MB is exactly what is needed, so the limit itself is enough.
  start_waiting();
  EXPECT_EQ(starts_, 1);
  // The slot has to be empty again, because try_start does nothing while a game waits and would
  // log no reason.
  service_->release();
  memory_ = game::MemoryMb{16'384, 3'992};
  EXPECT_EQ(logged([&] { EXPECT_TRUE(service_->try_start(session())); }),
            general + "not enough free memory (3992 MB free, 3993 MB needed)\n");

  // A profile reason names the profile.
  Instance old = profile_;
  old.mc_version = "1.8.9";
  // Saved this time, because try_start loads the likely profile from disk.
  ASSERT_TRUE(Instance::save(data_, old));
  EXPECT_EQ(logged([&] { EXPECT_TRUE(service_->try_start(session())); }),
            "[INFO] [instant-play] not starting a waiting game for Pack: Minecraft 1.8.9 can't run as a waiting game\n");
}

TEST_F(InstantPlayTest, HiddenStartParksTheGameAndPlayShowsIt) {
  EXPECT_EQ(logged([&] { start_waiting(); }), "[INFO] [instant-play] starting Pack (1.21.1) hidden\n");
  auto waiting = *service_->waiting();
  EXPECT_EQ(waiting.launch_tag, "tag1");
  EXPECT_EQ(waiting.park_signal, dori_core::instance::logs_dir(data_, "p1") / "park_tag1.signal");
  // The game stays hidden as long as this file is missing; creating it is the order to show.
  EXPECT_FALSE(fs::exists(waiting.park_signal));
  EXPECT_EQ(waiting.options_stamp->get(), "none");
  // A second start while one waits does nothing.
  EXPECT_TRUE(service_->try_start(session()));
  EXPECT_EQ(starts_, 1);

  Phases phases;
  bool ordinary = false;
  std::optional<dori::Result<game::Launched>> got;
  const std::string lines = logged([&] {
    got = service_->hand_over(profile_, session(), phases, std::nullopt, [&]() -> dori::Result<game::Launched> {
      ordinary = true;
      return dori::Error("not used");
    });
  });
  ASSERT_TRUE(got && *got);
  // Handed to the teardown straight away, so that the script is killed even if a later check ends
  // the test.
  handed_.push_back((*got)->process);
  EXPECT_FALSE(ordinary);
  EXPECT_EQ(lines, "[INFO] [instant-play] showing the waiting game (pid " +
                       std::to_string(waiting.process->pid()) + ")\n");
  EXPECT_EQ(phases.seen, std::vector<std::string>{"Starting Minecraft..."});
  EXPECT_EQ((*got)->launch_tag, "tag1");
  EXPECT_EQ((*got)->process, waiting.process);
  EXPECT_EQ(slurp(waiting.park_signal), "show");
  // The script writes this after reading "show", so it proves that the signal reached the game. It
  // polls every 0.05 s, hence the wait.
  EXPECT_TRUE(wait_until([&] { return slurp(home_.path() / "shown") == "shown\n"; }));
  EXPECT_FALSE(service_->waiting());

  // The handed-over game ending later leaves the service alone.
  EXPECT_EQ(logged([&] {
              // The capture lasts until the watch thread has let go of the service, so a line
              // about the game ending would still be caught.
              waiting.process->terminate();
              waiting.process->wait();
              EXPECT_TRUE(own_threads_done());
            }),
            "");
  // Still 0: the end of a game that was handed over must not set off the ten-minute pause meant
  // for waiting games that end by themselves.
  EXPECT_EQ(service_->ended_at(), 0);
  EXPECT_TRUE(fs::exists(waiting.park_signal));
  // Play just ended: a game counts as starting for 20 s.
  EXPECT_EQ(logged([&] { EXPECT_TRUE(service_->try_start(session())); }),
            "[INFO] [instant-play] not starting a waiting game: a game is starting\n");
}

TEST_F(InstantPlayTest, TheShowSignalIsNeverWrittenThroughALinkTheGameLeft) {
  auto waiting = start_waiting();
  write_file(home_.path() / "bashrc", "export PATH=/usr/bin\n");
  // The link is placed after the start, exactly where hand_over will want to write "show".
  fs::create_symlink(home_.path() / "bashrc", waiting.park_signal);
  Phases phases;
  int ordinary = 0;
  std::optional<dori::Result<game::Launched>> got;
  (void)logged([&] {
    got = service_->hand_over(profile_, session(), phases, std::nullopt, [&]() -> dori::Result<game::Launched> {
      ++ordinary;
      return dori::Error("ordinary");
    });
  });
  EXPECT_EQ(ordinary, 1) << "the waiting game cannot be signalled: the ordinary start runs";
  EXPECT_EQ(slurp(home_.path() / "bashrc"), "export PATH=/usr/bin\n");
  // symlink_status looks at the link itself; a plain exists() would follow it and find bashrc.
  EXPECT_FALSE(fs::exists(fs::symlink_status(waiting.park_signal)));
  EXPECT_EQ(slurp(home_.path() / "bashrc"), "export PATH=/usr/bin\n") << "removing the signal removes the link only";
}

TEST_F(InstantPlayTest, AWaitingGameThatDoesNotFitThePlayIsStoppedAndTheOrdinaryStartRuns) {
  struct Case {
    const char* name;
    std::function<void(Instance&, game::PlaySession&, std::optional<std::string>&)> change;
  };
  // Each case spoils one thing in an otherwise matching Play. The waiting game was started without
  // a server, so naming one is enough, and a new token counts even for the same account. The mods
  // case changes neither profile nor session, just the folder behind the fingerprint.
  const Case cases[] = {
      {"server", [](Instance&, game::PlaySession&, std::optional<std::string>& server) { server = "mc.example:25565"; }},
      {"profile", [](Instance& p, game::PlaySession&, std::optional<std::string>&) { p.ram_max_mb = 4096; }},
      {"token", [](Instance&, game::PlaySession& s, std::optional<std::string>&) { s.access_token = "other"; }},
      {"uuid", [](Instance&, game::PlaySession& s, std::optional<std::string>&) { s.uuid = "uuid-2"; }},
      {"ai", [](Instance&, game::PlaySession&, std::optional<std::string>&) {
         game::ai_launches().put("p1", {});
       }},
      {"mods", [this](Instance&, game::PlaySession&, std::optional<std::string>&) {
         write_file(mods() / "new.jar", "x");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(mods());
    auto waiting = start_waiting();
    Instance profile = profile_;
    game::PlaySession s = session();
    std::optional<std::string> server;
    c.change(profile, s, server);
    Phases phases;
    int ordinary = 0;
    std::optional<dori::Result<game::Launched>> got;
    const std::string lines = logged([&] {
      got = service_->hand_over(profile, s, phases, server, [&]() -> dori::Result<game::Launched> {
        ++ordinary;
        return dori::Error("ordinary");
      });
    });
    (void)game::ai_launches().take("p1");
    EXPECT_EQ(lines, "[INFO] [instant-play] the waiting game does not match this Play - launching the ordinary way\n");
    EXPECT_EQ(ordinary, 1);
    // The result of the ordinary start is passed on as it is, its failure included.
    ASSERT_TRUE(got && !*got);
    EXPECT_EQ(got->error().text(), "ordinary");
    EXPECT_FALSE(waiting.process->is_running());
    // A process ended by a signal is reported as 128 plus its number, here 128 + 15 = 143. It
    // shows that the game was asked to end with SIGTERM and not killed outright.
    EXPECT_EQ(waiting.process->exit_status(), 128 + SIGTERM);
    EXPECT_FALSE(fs::exists(waiting.park_signal));
    EXPECT_TRUE(phases.seen.empty());
    EXPECT_FALSE(service_->waiting());
    service_ = game::InstantPlay::create(env(), [this](const Instance& p, const game::PlaySession& ps) {
      return fake_start(p, ps);
    }, [this] { return memory_; });  // no start grace from this Play
  }
}

// Two promises fix the order of the race: the hidden start enters its callback and stops there,
// Play runs to its end, and only then does the start go on. A promise can be set once, so the test
// allows for a single hidden start.
TEST_F(InstantPlayTest, PlayPressedDuringTheHiddenStartClosesTheNewGame) {
  std::promise<void> entered;
  std::promise<void> go_on;
  auto proceed = go_on.get_future().share();
  before_start_ = [&] {
    entered.set_value();
    proceed.wait();
  };
  ::testing::internal::CaptureStdout();
  // try_start blocks inside the hook, so it needs a thread of its own.
  auto hidden = std::async(std::launch::async, [&] { return service_->try_start(session()); });
  entered.get_future().wait();
  Phases phases;
  bool ordinary = false;
  // Has to return while the hidden start is still held; if hand_over waited for that start, the
  // test would hang here. The slot is empty at this point, so the ordinary start runs.
  auto got = service_->hand_over(profile_, session(), phases, std::nullopt, [&]() -> dori::Result<game::Launched> {
    ordinary = true;
    return dori::Error("ordinary");
  });
  go_on.set_value();
  // Closing the surplus game is not an error of the start. Waiting for the result also makes sure
  // that the line about it has been logged before the capture is read.
  EXPECT_TRUE(hidden.get());
  dori_core::flush_log();  // the console copies are written
  const std::string lines = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ordinary);
  EXPECT_NE(lines.find("[INFO] [instant-play] Play was pressed meanwhile - closing the waiting game\n"),
            std::string::npos)
      << lines;
  EXPECT_FALSE(service_->waiting());
}

TEST_F(InstantPlayTest, AGameThatEndsByItselfEmptiesTheSlotAndPausesStartsFor10Minutes) {
  // The short sleep leaves start_waiting time to find the game in the slot before it ends.
  game_body_ = "sleep 0.2; exit 3";
  ::testing::internal::CaptureStdout();
  auto waiting = start_waiting();
  EXPECT_TRUE(wait_until([&] { return !service_->waiting().has_value(); }));
  EXPECT_TRUE(own_threads_done());
  dori_core::flush_log();  // the console copies are written
  const std::string lines = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(lines.find("[INFO] [instant-play] the waiting game ended by itself (exit 3) - not retrying for 10 minutes\n"),
            std::string::npos)
      << lines;
  EXPECT_GT(service_->ended_at(), 0);

  // Installed after the game has ended, so ended_at was taken from the real clock and the test
  // counts on from there.
  dori::testsupport::FakeClock clock;
  // Ten minutes are 600,000 ms, so this is one millisecond too early. The step of 1 ms below lands
  // exactly on the limit, where a start is allowed again.
  clock.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(service_->ended_at() + 599'999)));
  EXPECT_EQ(logged([&] { EXPECT_TRUE(service_->try_start(session())); }),
            "[INFO] [instant-play] not starting a waiting game: the last waiting game ended by itself a moment ago\n");
  clock.advance(1ms);
  game_body_ = kParkedGame;
  EXPECT_TRUE(service_->try_start(session()));
  // The first game and this one; the refused try did not reach fake_start.
  EXPECT_EQ(starts_, 2);
}

TEST_F(InstantPlayTest, AChangedOptionsFileKeepsTheGameCurrentOnlyWithin3Minutes) {
  dori::testsupport::FakeClock clock;
  clock.set_wall(std::chrono::system_clock::now());
  fs::create_directories(mods());
  write_file(mods() / "a.jar", "a");
  const fs::path options = dori_core::instance::dir(data_, "p1") / "options.txt";
  write_file(options, "fov:70\n");
  auto waiting = start_waiting();
  EXPECT_TRUE(service_->is_current_for(waiting, profile_));
  const std::string first = waiting.options_stamp->get();
  EXPECT_NE(first, "none");

  struct Case {
    std::chrono::milliseconds after;
    bool current;
  };
  // Two minutes after the start a changed options file is accepted and its new stamp stored; at
  // four minutes the three-minute window is over and the same kind of change makes the game stale.
  for (const Case& c : {Case{120'000ms, true}, Case{240'000ms, false}}) {
    write_file(options, "fov:" + std::to_string(c.after.count()) + "\n");
    // Same size each time: a distinct time marks the change even when both
    // writes fall in one tick of the file system's clock.
    fs::last_write_time(options, fs::file_time_type::clock::now() + c.after);
    clock.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(waiting.started_at) + c.after));
    EXPECT_EQ(service_->is_current_for(waiting, profile_), c.current) << c.after.count();
  }
  // The stamp stored at 2 minutes is seen by every copy.
  EXPECT_NE(service_->waiting()->options_stamp->get(), first);

  // Any change of the mods folder or of the memory settings makes it stale.
  const std::string fingerprint = service_->setup_fingerprint(profile_);
  struct stat st {};
  ASSERT_EQ(::stat((mods() / "a.jar").c_str(), &st), 0);
  // "a.jar" holds one byte, hence the size 1 before the time in milliseconds.
  EXPECT_EQ(fingerprint, "AUTO:4096:AUTO:true;a.jar:1:" +
                             std::to_string(st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1'000'000) + ";");
  write_file(mods() / "b.jar", "b");
  const std::string with_b = service_->setup_fingerprint(profile_);
  // The new jar is added behind the unchanged part for a.jar, which is why the old fingerprint is
  // still a prefix.
  EXPECT_TRUE(with_b.starts_with(fingerprint) && with_b.find(";b.jar:1:") != std::string::npos) << with_b;
  ASSERT_TRUE(dori_core::settings::Settings::modify(
      data_, [](auto& s) { s.gc = dori_core::settings::GarbageCollector::Zgc; }));
  // Only the collector's place differs from before, from AUTO to ZGC.
  EXPECT_TRUE(service_->setup_fingerprint(profile_).starts_with("AUTO:4096:ZGC:true;a.jar:1:"));
}

TEST_F(InstantPlayTest, UpkeepRestartsAStaleGameOnTheSecondRoundAndReleasesWhenOff) {
  ASSERT_TRUE(service_->try_start(session()));
  auto first = *service_->waiting();
  // The game is up to date, so the round leaves it alone and nothing counts towards a restart.
  service_->upkeep_round(session());
  EXPECT_EQ(service_->waiting()->launch_tag, "tag1");

  fs::create_directories(mods());
  write_file(mods() / "added.jar", "x");
  // The first round to see the new jar just takes note of it: the old game keeps running, and the
  // next round replaces it if it is still out of date.
  service_->upkeep_round(session());
  EXPECT_EQ(service_->waiting()->launch_tag, "tag1");
  EXPECT_TRUE(first.process->is_running());
  const std::string lines = logged([&] { service_->upkeep_round(session()); });
  EXPECT_EQ(lines,
            "[INFO] [instant-play] setup changed - restarting the waiting game\n"
            "[INFO] [instant-play] starting Pack (1.21.1) hidden\n");
  EXPECT_FALSE(first.process->is_running());
  auto second = *service_->waiting();
  EXPECT_EQ(second.launch_tag, "tag2");

  // Nobody signed in: nothing happens.
  service_->upkeep_round(std::nullopt);
  EXPECT_EQ(service_->waiting()->launch_tag, "tag2");

  ASSERT_TRUE(dori_core::settings::Settings::modify(data_, [](auto& s) { s.instant_play = false; }));
  // Switching the setting off releases the game without a log line, unlike a restart.
  EXPECT_EQ(logged([&] { service_->upkeep_round(session()); }), "");
  EXPECT_FALSE(service_->waiting());
  EXPECT_FALSE(second.process->is_running());
  EXPECT_FALSE(fs::exists(second.park_signal));
}

TEST_F(InstantPlayTest, UpkeepEndsTheWaitingGameOnceThePropertyOptsOut) {
  auto waiting = start_waiting();
  service_->upkeep_round(session());
  ASSERT_TRUE(service_->waiting());
  // The setting on disk stays on, so it is the property, read again in the round, that ends the
  // game.
  const ScopedEnv opted_out("DORI_NO_INSTANT_PLAY", "true");
  service_->upkeep_round(session());
  EXPECT_FALSE(service_->waiting());
  EXPECT_FALSE(waiting.process->is_running());
}

// Rounds on a clock the test moves: the first round starts the waiting
// game; signing out keeps it; another account replaces it only on the
// second round in a row that finds it out of date.
TEST_F(InstantPlayTest, UpkeepStartsKeepsAndReplacesByAccount) {
  dori::testsupport::FakeClock clock;
  const game::PlaySession other{"token-2", "uuid-2", "Alex", false};
  service_->upkeep_round(session());
  ASSERT_TRUE(service_->waiting());
  const game::WaitingGame first = *service_->waiting();
  EXPECT_EQ(first.launch_tag, "tag1");
  EXPECT_EQ(first.session.uuid, "uuid-1");

  // One outdated round is not enough, and a round that fits in between starts the count over: the
  // other account comes once, the first account resets it, and the swap to tag2 follows after the
  // next two outdated rounds in a row.
  const struct {
    const char* round;
    std::optional<game::PlaySession> session;
    const char* waiting;
  } rounds[] = {
      {"signed out", std::nullopt, "tag1"},
      {"signed out again", std::nullopt, "tag1"},
      {"another account, once", other, "tag1"},
      {"the first account fits again", session(), "tag1"},
      {"another account, once more", other, "tag1"},
      {"another account, the second round in a row", other, "tag2"},
      {"the new game fits its account", other, "tag2"},
  };
  for (const auto& r : rounds) {
    clock.advance(10s);
    service_->upkeep_round(r.session);
    ASSERT_TRUE(service_->waiting()) << r.round;
    EXPECT_EQ(service_->waiting()->launch_tag, r.waiting) << r.round;
  }
  EXPECT_EQ(service_->waiting()->session.uuid, "uuid-2");
  EXPECT_FALSE(first.process->is_running());
  EXPECT_FALSE(fs::exists(first.park_signal));
  // The seven rounds bring about one replacement, so with the first game there are two starts.
  EXPECT_EQ(starts_, 2);
}

// While a game of the player's runs nothing starts, nor within 20 s of the
// last round that saw it running.
TEST_F(InstantPlayTest, UpkeepWaits20SecondsAfterARunningGame) {
  dori::testsupport::FakeClock clock;
  const pid_t pid = spawn_script(write_script(home_.path(), "played.sh", "while :; do sleep 0.05; done"));
  ASSERT_GT(pid, 0);
  auto process = game::start_watcher(pid);
  ASSERT_TRUE(process);
  // Nothing else stops this endless script, so the teardown has to.
  handed_.push_back(*process);
  auto listed = game::RunningGame::make(profile_, dori_core::instance::dir(data_, "p1"), "/log", *process, std::nullopt);
  ASSERT_TRUE(listed);
  game::add_running_game(*listed);
  // The last of these rounds sees the game 30 s in, and the 20 s of waiting count from that round.
  for (int round = 0; round < 3; ++round) {
    clock.advance(10s);
    service_->upkeep_round(session());
  }
  // The list is shared by the whole program, so the entry must not stay for later tests. The
  // process itself runs on until the teardown: being on the list is what holds starts back.
  game::remove_running_game((*listed)->id);
  EXPECT_FALSE(service_->waiting()) << "nothing starts beside a running game";

  const struct {
    std::chrono::milliseconds after;
    // 10 s + 9.999 s is one millisecond short of 20 s, and the last millisecond completes it.
    bool started;
  } rounds[] = {{10s, false}, {9'999ms, false}, {1ms, true}};
  for (const auto& r : rounds) {
    clock.advance(r.after);
    service_->upkeep_round(session());
    EXPECT_EQ(service_->waiting().has_value(), r.started) << r.after.count();
  }
  EXPECT_EQ(starts_, 1);
}

// A failed start is a warning of the round; the next round tries again.
TEST_F(InstantPlayTest, AFailedUpkeepStartIsWarnedAndTriedAgain) {
  dori::testsupport::FakeClock clock;
  start_failure_ = "no room for the game";
  // The warning is expected both times: a failed start is reported on each round, whereas an
  // unchanged reason for not starting is logged once.
  for (int round = 0; round < 2; ++round) {
    dori::testsupport::capture_stderr();
    service_->upkeep_round(session());
    dori_core::flush_log();  // the console copies are written
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[WARN] [instant-play] upkeep failed: no room for the game\n");
    clock.advance(10s);
  }
  start_failure_.reset();
  service_->upkeep_round(session());
  EXPECT_TRUE(service_->waiting());
}

TEST_F(InstantPlayTest, ReleaseForStopsOnlyThatProfilesGameAndReachesTheInstalledService) {
  auto waiting = start_waiting();
  // Makes the service reachable through current() for the whole program. It is taken out again at
  // the end, or later tests would find it installed.
  game::InstantPlay::install(service_);
  // "p2" isn't the profile of the waiting game, so nothing is stopped or logged.
  EXPECT_EQ(logged([&] { game::InstantPlay::current()->release_for("p2"); }), "");
  EXPECT_TRUE(waiting.process->is_running());
  EXPECT_EQ(logged([&] { game::InstantPlay::current()->release_for("p1"); }),
            "[INFO] [instant-play] releasing the waiting game: Pack is about to change\n");
  EXPECT_FALSE(waiting.process->is_running());
  game::InstantPlay::install(nullptr);
  EXPECT_FALSE(game::InstantPlay::has_instance());
}

TEST_F(InstantPlayTest, SwitchingOnStartsTheGameAfterASecondAndTheUpkeepStartsOnce) {
  // With nobody signed in this starts nothing, which the count of one start below confirms.
  service_->switched_on([] { return std::nullopt; });
  const auto t0 = std::chrono::steady_clock::now();
  service_->switched_on([this] { return session(); });
  ASSERT_TRUE(wait_until([&] { return service_->waiting().has_value(); }));
  // Measured in real time, as no fake clock is installed here; 900 ms leaves some slack below the
  // full second.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 900ms);
  EXPECT_EQ(starts_, 1);

  // The first call starts the upkeep and the second reports that it already runs. Neither supplies
  // a session, so the rounds have no account to start a game for.
  EXPECT_TRUE(service_->start_upkeep([] { return std::nullopt; }));
  EXPECT_FALSE(service_->start_upkeep([] { return std::nullopt; }));
}

}  // namespace
