// The party mod fix: the note, switched-off mods, catalogue downloads from
// the loopback file host and the relaunch.

#include "dori/net/party/mod_fix.hpp"

#include "dori/core/instance/paths.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "party/fake_lookup.hpp"
#include "party/notes_over_bounds.hpp"
#include "social/social_fixture.hpp"

namespace dori_net::party::mod_fix {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_core::instance::Instance;
using social::testing::Reply;
using testing::FakeLookup;
using testing::version_with_file;

// Fixture for one pass of the mod fix. run_cycle writes a note into the data folder and runs it,
// and the test then reads the outcome from the profile folder, from notices_ and from relaunched_.
// The last two add up over the runs of a test, so a test with several notes clears what it wants
// to check afresh.
class ModFixTest : public social::testing::SocialTest {
 protected:
  ModFixTest() {
    use_world_as_file_host();
    Instance profile;
    profile.id = "p1";
    profile.name = "Mine";
    profile.mc_version = "1.21";
    EXPECT_TRUE(Instance::save(world_.data_dir(), profile));
    context_ = std::make_shared<Context>();
    context_->core = core_;
    context_->catalogue = lookup_;
    // Both callbacks only record what they are given, so no game starts. They capture this, so
    // context_ must not call them once the fixture is gone.
    context_->notice = std::make_shared<const Notice>(
        [this](const std::string& title, const std::string& text) { notices_.push_back(title + ": " + text); });
    context_->relaunch = std::make_shared<const Relaunch>(
        [this](const Instance& p, const std::optional<std::string>& server) {
          // A relaunch without a server is recorded as "p1@-", so it can't be confused with one
          // that names a server.
          relaunched_.push_back(p.id.value_or("") + "@" + server.value_or("-"));
        });
  }
  fs::path folder() const { return dori_core::instance::dir(world_.data_dir(), "p1"); }
  fs::path note() const { return world_.data_dir() / "config/pending-mod-fix.json"; }
  Json fresh_note() {
    // The pid is 2^32, beyond a 32-bit process id, so the note never looks like one from a game
    // still running. The gameDir ends in "/x/.." and x doesn't exist, so it matches the profile
    // only when the path is reduced as text.
    return Json{{"at", dori::clock::now_millis()}, {"pid", 4294967296LL}, {"gameDir", folder().string() + "/x/.."},
                {"remove", Json::array()}, {"add", Json::array()}};
  }
  void run_cycle(const Json& note) {
    // The parameter hides the method of the same name, hence this->note() for the path.
    write_file(this->note(), note.dump());
    cycle(*context_);
    hooks_->run_all();
  }
  // A project whose one file the file host serves.
  void project(const std::string& name, const std::string& filename, const std::string& bytes,
               std::optional<std::string> sha1) {
    // The hash is passed apart from the bytes, so a test can claim a wrong one or none at all.
    server().route("GET", "/data/" + name, Reply::text(bytes));
    lookup_->by_project[name] = {version_with_file(world_.base_url() + "/data/" + name, filename, std::move(sha1))};
  }

  dori::testsupport::FakeClock clock_;
  std::shared_ptr<FakeLookup> lookup_ = std::make_shared<FakeLookup>();
  std::shared_ptr<Context> context_;
  std::vector<std::string> notices_;
  std::vector<std::string> relaunched_;
};

TEST_F(ModFixTest, SwitchesOffAddsAndRelaunches) {
  write_file(folder() / "mods/old.jar", "old");
  write_file(folder() / "mods/keep.jar", "keep");
  write_file(world_.data_dir() / "outside.jar", "not the profile's");
  // Gives outside.jar a second way in: besides its absolute path it is reachable as
  // link/outside.jar, below mods.
  fs::create_directory_symlink(world_.data_dir(), folder() / "mods/link");
  project("sodium", "sodium.jar", "fast", mod_sync::sha1_hex("fast"));
  // The hash is right here, so only the file name with ".." can be the reason for the refusal.
  project("far", "../evil.jar", "x", mod_sync::sha1_hex("x"));
  project("bad", "bad.jar", "bytes", mod_sync::sha1_hex("other"));
  project("nosha", "nosha.jar", "bytes", std::nullopt);
  lookup_->by_project["elsewhere"] = {version_with_file("https://elsewhere.example/e.jar", "e.jar", "00")};
  // A project the catalogue knows but that has no version to offer.
  lookup_->by_project["none"] = {};

  auto note = fresh_note();
  // Only old.jar is a plain name of a file in mods. The others climb out, are absolute, don't
  // exist or pass through a link; they are passed over without a notice and don't stop the rest.
  note["remove"] = Json::array({"old.jar", "../instance.json", (world_.data_dir() / "outside.jar").string(),
                                "missing.jar", "link/outside.jar"});
  note["add"] = Json::array({Json{{"modrinth", "sodium"}, {"label", "Sodium"}}, Json{{"modrinth", "none"}},
                             Json{{"modrinth", "far"}}, Json{{"modrinth", "bad"}}, Json{{"modrinth", "nosha"}},
                             Json{{"modrinth", "elsewhere"}}});
  note["server"] = "mc.example";
  run_cycle(note);

  EXPECT_FALSE(fs::exists(this->note()));
  // Switching off moves the jar out of mods with its content kept, so the player can put it back.
  EXPECT_EQ(read_file(folder() / "dori-disabled-mods/old.jar"), "old");
  EXPECT_TRUE(fs::exists(folder() / "mods/keep.jar"));
  EXPECT_TRUE(fs::exists(world_.data_dir() / "outside.jar"));
  EXPECT_TRUE(fs::exists(folder() / "instance.json"));
  EXPECT_EQ(read_file(folder() / "mods/sodium.jar"), "fast");
  EXPECT_FALSE(fs::exists(folder() / "mods/bad.jar"));
  EXPECT_FALSE(fs::exists(folder() / "mods/bad.jar.part"));
  EXPECT_FALSE(fs::exists(folder() / "mods/nosha.jar"));
  // "../evil.jar" taken from mods would land here.
  EXPECT_FALSE(fs::exists(folder() / "evil.jar"));
  // One notice gathers every failed add in the order of the note. Entries without a label appear
  // under their project name.
  EXPECT_EQ(notices_, std::vector<std::string>{"Some mods couldn't be added: none, far, bad, nosha, elsewhere - not "
                                               "on Modrinth for Minecraft 1.21."});
  // The failed adds don't hold back the relaunch.
  EXPECT_EQ(relaunched_, std::vector<std::string>{"p1@mc.example"});
}

TEST_F(ModFixTest, DownloadsNeverWriteThroughWhatTheGameLeft) {
  // The name an older launcher downloaded through, linked to a file outside.
  write_file(world_.data_dir() / "bashrc", "export PATH=/usr/bin\n");
  fs::create_directories(folder() / "mods");
  // Opening this name for writing would follow the link and overwrite bashrc.
  fs::create_symlink(world_.data_dir() / "bashrc", folder() / "mods/sodium.jar.part");
  project("sodium", "sodium.jar", "fast", mod_sync::sha1_hex("fast"));
  auto note = fresh_note();
  note["add"] = Json::array({Json{{"modrinth", "sodium"}}});
  run_cycle(note);
  EXPECT_EQ(read_file(world_.data_dir() / "bashrc"), "export PATH=/usr/bin\n");
  EXPECT_EQ(read_file(folder() / "mods/sodium.jar"), "fast");
  EXPECT_TRUE(fs::is_symlink(folder() / "mods/sodium.jar.part"));

  // A mods folder that is a link is neither written nor emptied.
  fs::remove_all(folder() / "mods");
  write_file(world_.data_dir() / "shared/old.jar", "old");
  fs::create_directory_symlink(world_.data_dir() / "shared", folder() / "mods");
  note = fresh_note();
  note["remove"] = Json::array({"old.jar"});
  note["add"] = Json::array({Json{{"modrinth", "sodium"}}});
  run_cycle(note);
  EXPECT_EQ(read_file(world_.data_dir() / "shared/old.jar"), "old");
  EXPECT_FALSE(fs::exists(world_.data_dir() / "shared/sodium.jar"));
}

TEST_F(ModFixTest, NotesThatFailOrAreStale) {
  auto no_remove = fresh_note();
  no_remove.erase("remove");
  run_cycle(no_remove);
  // A note that can't be carried out is still removed, so it isn't tried again.
  EXPECT_FALSE(fs::exists(note()));
  EXPECT_EQ(notices_, std::vector<std::string>{"Couldn't fix the mods: the note has no \"remove\""});

  notices_.clear();
  auto stale = fresh_note();
  // One millisecond past the limit of 600'000: the note is dropped without a word.
  stale["at"] = dori::clock::now_millis() - 600'001;
  run_cycle(stale);
  EXPECT_FALSE(fs::exists(note()));
  EXPECT_TRUE(notices_.empty());
  auto edge = fresh_note();
  edge["at"] = std::to_string(dori::clock::now_millis() - 600'000);  // digits in a string count
  run_cycle(edge);
  // relaunched_ was never cleared, so this single entry also shows that the two notes before it
  // relaunched nothing.
  EXPECT_EQ(relaunched_, std::vector<std::string>{"p1@-"});
  EXPECT_TRUE(notices_.empty());

  auto fraction = fresh_note();
  // Text that is no whole number counts as if "at" were absent.
  fraction["at"] = "1.5";
  run_cycle(fraction);
  EXPECT_EQ(notices_, std::vector<std::string>{"Couldn't fix the mods: the note has no \"at\""});

  notices_.clear();
  auto running = fresh_note();
  // The test's own process is surely alive, so the note has to wait and stays on disk.
  running["pid"] = static_cast<std::int64_t>(::getpid());
  run_cycle(running);
  EXPECT_TRUE(fs::exists(note()));

  auto elsewhere = fresh_note();
  elsewhere["gameDir"] = (world_.data_dir() / "instances/other").string();
  run_cycle(elsewhere);
  EXPECT_EQ(notices_, std::vector<std::string>{"Couldn't fix the mods: That game didn't run from a Dori profile."});

  notices_.clear();
  auto string_item = fresh_note();
  // An entry that is a bare string gets the same message as an object without the key.
  string_item["add"] = Json::array({"sodium"});
  run_cycle(string_item);
  EXPECT_EQ(notices_, std::vector<std::string>{"Couldn't fix the mods: the note has no \"modrinth\""});
}

// The game writes the note: one larger than a note can hold, or naming more
// mods than a list may, is refused before any lookup or relaunch.
TEST_F(ModFixTest, ANoteIsBoundedBeforeItIsUsed) {
  const auto entry = [](std::size_t i) { return Json{{"modrinth", "p" + std::to_string(i)}}; };
  // Each refused note must also be gone from disk and must not have led to a relaunch.
  testing::expect_each_refused(fresh_note(), "add", entry, notices_, "Couldn't fix the mods", [&](const Json& over) {
    run_cycle(over);
    EXPECT_FALSE(fs::exists(note()));
    EXPECT_TRUE(relaunched_.empty());
  });
}

TEST(ModFixNormalizeTest, Textual) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A ".." with nothing left to remove is dropped, even in a relative path: "../a/b" gives "a/b",
  // where lexically_normal would keep the "..". In the last case c and b are removed in turn
  // before d is added, which leaves "/a/d".
  for (const Case& c : {Case{"/a/./b/../c", "/a/c"}, Case{"/../a", "/a"}, Case{"../a/b", "a/b"}, Case{"a/b/.", "a/b"},
                        Case{"/a/b/c/../../d", "/a/d"}}) {
    EXPECT_EQ(normalize(c.in), fs::path(c.out)) << c.in;
  }
}

}  // namespace
}  // namespace dori_net::party::mod_fix
