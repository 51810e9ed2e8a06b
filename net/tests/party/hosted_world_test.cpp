// Joining a hosted world: the note, the temporary profile with the host's
// mods, the janitor with live and zombie child processes.

#include "dori/net/party/hosted_world.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "party/fake_lookup.hpp"
#include "party/notes_over_bounds.hpp"
#include "social/social_fixture.hpp"

namespace dori_net::party {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_core::instance::Instance;
using social::testing::Reply;

using testing::FakeLookup;

// A child process whose command line names `text`, in a process group of
// its own so that its sleep ends with it; killed and reaped at the end.
class Child {
 public:
  explicit Child(const std::string& text) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      ::execl("/bin/sh", "sh", "-c", "sleep 30", text.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ > 0) ::setpgid(pid_, pid_);  // the group exists whichever runs first
  }
  ~Child() {
    kill();
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  // Ends it and its sleep without reaping it: a zombie is left.
  void kill() {
    if (pid_ > 0) ::kill(-pid_, SIGKILL);
    siginfo_t info{};
    if (pid_ > 0) ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
  }
  pid_t pid() const { return pid_; }
  // Its command line, arguments joined by spaces: the test program's own
  // until the shell has started.
  std::string command_line() const {
    auto line = dori_core::files::read_file("/proc/" + std::to_string(pid_) + "/cmdline");
    if (!line) return {};
    std::replace(line->begin(), line->end(), '\0', ' ');
    return *line;
  }

 private:
  pid_t pid_ = -1;
};

class HostedWorldTest : public social::testing::SocialTest {
 protected:
  HostedWorldTest() {
    use_world_as_file_host();
    worker_.core = core_;
    worker_.mod_sync = std::make_shared<mod_sync::Context>();
    worker_.mod_sync->data_dir = world_.data_dir();
    worker_.catalogue = lookup_;
    hooks_world_.relaunch = [this](const Instance& profile) { relaunched_.push_back(profile); };
    hooks_world_.notice = [this](const std::string& title, const std::string& text) {
      notices_.push_back(title + ": " + text);
    };
  }
  fs::path note() const { return world_.data_dir() / "config/pending-world-join.json"; }
  void write_note(Json note) { write_file(this->note(), note.dump()); }
  Json fresh_note() {
    const std::string jar = "host jar";
    server().route("GET", "/data/known.jar", Reply::text(jar));
    lookup_->by_hash[mod_sync::sha1_hex(jar)] =
        testing::version_with_file(world_.base_url() + "/data/known.jar", "known.jar", mod_sync::sha1_hex(jar));
    return Json{{"relaunch", "TRUE"},
                {"at", dori::clock::now_millis()},
                {"pid", 4294967295LL},
                {"version", version(0)},
                {"hostName", "Rob"},
                {"world", "w-1"},
                {"mods", Json::array({Json{{"name", "Known"}, {"file", "known.jar"}, {"sha1", mod_sync::sha1_hex(jar)},
                                           {"url", "https://elsewhere.example/x.jar"}},
                                      Json{{"id", "secret"}}})}};
  }
  // A supported version, counted from the newest.
  static std::string version(std::size_t back) {
    const auto& rows = dori_core::launch::SupportedVersion::all();
    return rows[rows.size() - 1 - back].mc_version;
  }
  void round() {
    join_hosted_world(worker_, hooks_world_);
    hooks_->run_all();
  }
  std::vector<Instance> profiles() { return dori_core::instance::load_all(world_.data_dir()); }

  std::shared_ptr<FakeLookup> lookup_ = std::make_shared<FakeLookup>();
  WorldWorker worker_;
  WorldHooks hooks_world_;
  std::vector<Instance> relaunched_;
  std::vector<std::string> notices_;
};

TEST_F(HostedWorldTest, NotePreparesATemporaryProfileAndRelaunches) {
  // A list of temporary profiles that does not read is kept, not lost.
  const fs::path list = world_.data_dir() / "config" / "temporary-world-profiles.json";
  dori::testsupport::write_file(list, R"(["old-temp")");
  write_note(fresh_note());
  round();
  ASSERT_EQ(relaunched_.size(), 1u) << (notices_.empty() ? "" : notices_[0]);
  EXPECT_EQ(dori::testsupport::kept_aside(list), std::vector<std::string>{R"(["old-temp")"});
  const Instance profile = relaunched_[0];
  EXPECT_EQ(profile.name, "World: Rob");
  EXPECT_EQ(profile.mc_version, version(0));
  EXPECT_EQ(notices_, std::vector<std::string>{"Some mods aren't on Modrinth: secret - ask Rob for them."});
  const fs::path folder = dori_core::instance::dir(world_.data_dir(), *profile.id);
  EXPECT_EQ(read_file(dori_core::instance::mods_dir(world_.data_dir(), *profile.id) / "known.jar"), "host jar");
  EXPECT_EQ(read_file(folder / "dori-world-temporary"), "Temporary profile for a hosted world");
  auto rewritten = Json::parse(read_file(note()));
  ASSERT_EQ(rewritten.size(), 2u);
  EXPECT_EQ(rewritten.begin().key(), "world");
  EXPECT_EQ(rewritten["world"], "w-1");
  EXPECT_EQ(recorded_temporary_profiles(world_.data_dir()), std::vector<std::string>{*profile.id});

  // The same host again reuses the profile; another version switches it.
  auto again = fresh_note();
  again["version"] = version(1);
  write_note(again);
  round();
  ASSERT_EQ(relaunched_.size(), 2u);
  EXPECT_EQ(relaunched_[1].id, profile.id);
  EXPECT_EQ(relaunched_[1].mc_version, version(1));
  EXPECT_EQ(profiles().size(), 1u);
}

TEST_F(HostedWorldTest, NotesThatAskNothingStayStaleOnesGoFailuresAreShown) {
  for (const Json& relaunch : {Json(false), Json(1)}) {
    auto note = fresh_note();
    note["relaunch"] = relaunch;
    write_note(note);
    round();
    EXPECT_TRUE(fs::exists(this->note()));
  }
  auto stale = fresh_note();
  stale["at"] = dori::clock::now_millis() - 11 * 60'000;
  write_note(stale);
  round();
  EXPECT_FALSE(fs::exists(note()));
  EXPECT_TRUE(notices_.empty());

  auto running = fresh_note();
  running["pid"] = static_cast<std::int64_t>(::getpid());
  write_note(running);
  round();
  EXPECT_TRUE(fs::exists(note()));
  EXPECT_TRUE(relaunched_.empty());

  for (const char* key : {"at", "world"}) {
    auto broken = fresh_note();
    broken.erase(key);
    write_note(broken);
    round();
    EXPECT_FALSE(fs::exists(note())) << key;
    ASSERT_FALSE(notices_.empty()) << key;
    EXPECT_EQ(notices_.back(), std::string("Couldn't relaunch: the note has no \"") + key + "\"");
  }
  EXPECT_TRUE(relaunched_.empty());  // without "world" the profile is not started
}

// The game writes the note: one larger than a note can hold, or naming more
// mods than a list may, is refused before any lookup, profile or relaunch.
TEST_F(HostedWorldTest, ANoteIsBoundedBeforeItIsUsed) {
  const auto entry = [](std::size_t i) { return Json{{"id", "m" + std::to_string(i)}}; };
  testing::expect_each_refused(fresh_note(), "mods", entry, notices_, "Couldn't relaunch", [&](const Json& over) {
    write_note(over);
    round();
    EXPECT_FALSE(fs::exists(note()));
    EXPECT_TRUE(relaunched_.empty());
    EXPECT_TRUE(profiles().empty());
  });
}

TEST_F(HostedWorldTest, JanitorRemovesOnlyItsOwnProfilesNoGameRunsFrom) {
  write_note(fresh_note());
  round();
  ASSERT_EQ(relaunched_.size(), 1u);
  const std::string id = *relaunched_[0].id;
  const fs::path folder = fs::absolute(dori_core::instance::dir(world_.data_dir(), id));

  // A user's profile holding the marker is never touched.
  auto user = Instance::create(world_.data_dir(), "World: Mine", "0.0.1", std::nullopt);
  ASSERT_TRUE(user);
  write_file(dori_core::instance::dir(world_.data_dir(), *user->id) / "dori-world-temporary", "x");

  WorldWorker restarted;  // a new run: the times are unknown
  restarted.core = core_;
  restarted.mod_sync = worker_.mod_sync;
  {
    Child game(folder.string());
    // The janitor goes by command lines: the game counts once its own shows.
    ASSERT_TRUE(eventually([&] { return game.command_line().find(folder.string()) != std::string::npos; },
                           std::chrono::minutes(1)));
    EXPECT_TRUE(is_process_running(game.pid()));
    join_hosted_world(restarted, hooks_world_);
    EXPECT_EQ(profiles().size(), 2u);  // its game runs

    game.kill();  // a zombie now: no command line, not running
    EXPECT_FALSE(is_process_running(game.pid()));
    join_hosted_world(restarted, hooks_world_);
  }
  auto left = profiles();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].id, user->id);
  EXPECT_TRUE(recorded_temporary_profiles(world_.data_dir()).empty());
  EXPECT_FALSE(is_process_running(-1));
  EXPECT_FALSE(is_process_running(4294967296LL));
}

}  // namespace
}  // namespace dori_net::party
