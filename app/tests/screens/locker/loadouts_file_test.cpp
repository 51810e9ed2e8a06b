// The saved looks' files: the list's exact file form and its strict
// reading, the per-account active name with its stamp, and an unreadable
// list kept aside rather than written over.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/screens/locker/loadouts.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"

namespace dori_launcher::screens::locker::loadouts {
namespace {

namespace fs = std::filesystem;

// The player and the cached local state outlive a single test, so both are reset before and after.
// The home is declared before the folder because members are initialised in that order and the
// folder is taken from it.
struct LoadoutsFile : ::testing::Test {
  dori::testsupport::TempHome home;
  fs::path dir = home.data_dir();
  void SetUp() override {
    reset_local_state();
    dori_core::data::cape_library::set_player(std::nullopt);
  }
  void TearDown() override {
    dori_core::data::cape_library::set_player(std::nullopt);
    reset_local_state();
  }
  // Plants raw text without going through save, so a test can put down lists that save would not
  // produce.
  void write_list(const std::string& text) {
    ASSERT_TRUE(dori_core::files::write_creating_dirs(path(dir), text));
  }
  // The marker keeps a missing file apart from an empty one.
  std::string file() { return dori_core::files::read_file(path(dir)).value_or("<missing>"); }
};

// Reading is all or nothing: one wrong value anywhere gives no looks at all, not the list without
// the bad entry. That matters because a half-read list would lose the rest at the next save.
TEST_F(LoadoutsFile, OnlyAWholeListOfGoodLooksReads) {
  struct Case {
    const char* what;
    const char* text;
    // How many looks must come back; 0 stands for a refused text.
    std::size_t looks;
  };
  // Numbers are strict in one direction only. 5.0 is refused where a whole number belongs, while 1
  // is accepted for a float. 4294967296 is 2^32, the first value that no longer fits 32 bits.
  const Case cases[] = {
      {"null", "null", 0},
      {"a number", "3", 0},
      {"an object", "{}", 0},
      {"not JSON", "[{\"name\": ", 0},
      {"text after the value", "[] x", 0},
      {"one bad switch empties the list", R"([{"name": "a"}, {"nameStyleOn": "yes"}])", 0},
      {"a fraction where a whole number belongs", R"([{"wearColors": {"hat": 5.0}}])", 0},
      {"the whole number reads", R"([{"wearColors": {"hat": 5}}])", 1},
      {"a colour beyond 32 bits", R"([{"wingsSettings": {"color": 4294967296}}])", 0},
      {"an element that is not an object", R"([{}, 1])", 0},
      {"a null element", R"([null])", 0},
      {"a float written whole reads", R"([{"auraSettings": {"size": 1}}])", 1},
      {"a null member reads as missing", R"([{"cape": null, "wear": {"head": null}}])", 1},
      {"unknown keys are ignored", R"([{"hat": [1, 2], "name": "a"}])", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.text).size(), c.looks) << c.what;
}

// A missing file is an ordinary empty list, not an error, and saving no looks still writes a valid
// file.
TEST_F(LoadoutsFile, MissingReadsEmptyAndAnEmptyListWritesBrackets) {
  EXPECT_TRUE(load(dir).empty());
  ASSERT_TRUE(save(dir, {}));
  EXPECT_EQ(file(), "[]");
}

// Compares the file character by character, since the form itself is part of the contract: key
// order, indentation, escapes and the spelling of numbers.
TEST_F(LoadoutsFile, ALookIsWrittenInTheFileFormExactly) {
  Loadout l;
  l.name = R"(<a & "b">)";
  l.wings = "w";
  // Picks values that are awkward to write: NaN has no JSON form and becomes null, 0.1f must come
  // out as 0.1 without its binary tail, and whole floats keep a ".0" while the colour does not.
  l.wings_settings = dori_core::data::wings::WingLook{std::numeric_limits<float>::quiet_NaN(), 0.1f, 1.0f, 6, 1, 1, -3};
  l.aura = "au";
  // The small density is written with an exponent, as 1.0E-4, and 0x1000005 as the decimal
  // 16777221.
  l.aura_settings = dori_core::data::auras::AuraLook{1.6f, 0.25f, 1e-4f, 0x1000005};
  l.name_style_on = false;
  l.wear = TextMap{{"head", "x"}};
  // Keys are sorted by byte value, so "Z" is written before "a", whatever order they were given
  // in.
  l.wear_colors = NumberMap{{"a", 2}, {"Z", 1}};
  // A map that is set but empty is written as {}, while one that is not set is left out, as the
  // second look shows by being {} itself.
  l.wear_offsets = NumberMap{};
  l.extras = TextMap{{"shield", ""}, {"pet", "p"}};
  ASSERT_TRUE(save(dir, {l, Loadout{}}));
  EXPECT_EQ(file(),
            "[\n"
            "  {\n"
            "    \"name\": \"\\u003ca \\u0026 \\\"b\\\"\\u003e\",\n"
            "    \"wings\": \"w\",\n"
            "    \"aura\": \"au\",\n"
            "    \"wingsSettings\": {\n"
            "      \"scale\": null,\n"
            "      \"offsetY\": 0.1,\n"
            "      \"offsetZ\": 1.0,\n"
            "      \"spread\": 6.0,\n"
            "      \"flapSpeed\": 1.0,\n"
            "      \"flapStrength\": 1.0,\n"
            "      \"color\": -3\n"
            "    },\n"
            "    \"auraSettings\": {\n"
            "      \"size\": 1.6,\n"
            "      \"speed\": 0.25,\n"
            "      \"density\": 1.0E-4,\n"
            "      \"color\": 16777221\n"
            "    },\n"
            "    \"nameStyleOn\": false,\n"
            "    \"wear\": {\n"
            "      \"head\": \"x\"\n"
            "    },\n"
            "    \"wearColors\": {\n"
            "      \"Z\": 1,\n"
            "      \"a\": 2\n"
            "    },\n"
            "    \"wearOffsets\": {},\n"
            "    \"extras\": {\n"
            "      \"pet\": \"p\",\n"
            "      \"shield\": \"\"\n"
            "    }\n"
            "  },\n"
            "  {}\n"
            "]");
  const std::vector<Loadout> back = load(dir);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, l.name);
  EXPECT_EQ(back[0].wings_settings->scale, 0.0f) << "null reads as the missing member";
  // The short decimal form must still name the same float, or looks would drift with each save.
  EXPECT_EQ(back[0].wings_settings->offset_y, 0.1f);
  EXPECT_EQ(back[0].wear_colors, l.wear_colors);
  EXPECT_FALSE(back[0].cape);
  EXPECT_FALSE(back[1].name);
}

// An empty settings object counts as present and fills up with defaults, which differ by kind:
// wings take 0 throughout, auras take 1 for size, speed and density.
TEST_F(LoadoutsFile, EmptySettingsReadAsTheirDefaultsAndUnknownKeysAreNotWrittenBack) {
  write_list(R"([{"cape": null, "wingsSettings": {}, "auraSettings": {}, "hat": 1}])");
  const std::vector<Loadout> looks = load(dir);
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_FALSE(looks[0].cape);
  EXPECT_EQ(looks[0].wings_settings, (dori_core::data::wings::WingLook{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(looks[0].aura_settings, (dori_core::data::auras::AuraLook{1, 1, 1, 0}));
  ASSERT_TRUE(save(dir, looks));
  EXPECT_EQ(file().find("hat"), std::string::npos) << file();
}

// The list is shared between accounts, but the active name lives in a file under the current
// player's folder, so the player set at the time decides which name is read or written.
TEST_F(LoadoutsFile, TheActiveNameIsPerAccountAndTrimmed) {
  const fs::path a = dir / "config/accounts/aaaa/loadout-active.txt";
  dori_core::data::cape_library::set_player("aaaa");
  ASSERT_TRUE(set_active(dir, "Cosy"));
  dori_core::data::cape_library::set_player("bbbb");
  EXPECT_EQ(active_name(dir), "") << "the other account has none";
  ASSERT_TRUE(set_active(dir, "Party"));
  ASSERT_TRUE(save(dir, {Loadout{.name = "Cosy"}, Loadout{.name = "Party"}}));
  dori_core::data::cape_library::set_player("aaaa");
  // Going back to the first player must find its own name, not the one remembered for the second.
  EXPECT_EQ(active_name(dir), "Cosy");
  EXPECT_EQ(load(dir).size(), 2u) << "one list for both";
  EXPECT_EQ(dori_core::files::read_file(a).value_or(""), "Cosy");

  // Another writer: a new stamp makes the name read again.
  ASSERT_TRUE(dori_core::files::write_atomic(a, "Party and more\n"));
  // The file was written behind set_active's back, so the remembered name has to give way. Only
  // the line end is trimmed; the spaces inside the name stay.
  EXPECT_EQ(active_name(dir), "Party and more");

  // Clearing the name leaves an empty file in place instead of removing it.
  ASSERT_TRUE(set_active(dir, ""));
  EXPECT_EQ(dori_core::files::read_file(a).value_or("<missing>"), "");
  EXPECT_EQ(active_name(dir), "");
  EXPECT_FALSE(active_stamp(dir / "elsewhere"));
}

// An unreadable list loads as empty, so a plain save afterwards would wipe out looks the player
// still has on disk. Save therefore keeps the old text under another name first.
TEST_F(LoadoutsFile, AnUnreadableListIsKeptAsideBeforeItIsWrittenOver) {
  write_list(R"([{"nameStyleOn": "yes"}])");
  EXPECT_TRUE(load(dir).empty());
  ASSERT_TRUE(save(dir, {Loadout{.name = "New"}}));
  const std::vector<std::string> first{R"([{"nameStyleOn": "yes"}])"};
  EXPECT_EQ(dori::testsupport::kept_aside(path(dir)), first);
  ASSERT_EQ(load(dir).size(), 1u);
  ASSERT_TRUE(save(dir, {}));
  EXPECT_EQ(dori::testsupport::kept_aside(path(dir)), first) << "a readable list is written over as it is";
  // A second unreadable list is kept beside the first, not over it.
  write_list(R"([{"nameStyleOn": 2}])");
  ASSERT_TRUE(save(dir, {}));
  EXPECT_EQ(dori::testsupport::kept_aside(path(dir)).size(), 2u);
}

// What stands in the list's place reads only when it is a regular file
// within the limits: anything else is none, and never waited on.
TEST_F(LoadoutsFile, OnlyARegularFileWithinTheLimitsReads) {
  const std::string one = file_text({Loadout{.name = "Kept"}});
  // Builds the shortest list of n looks: 0 gives [] and 2 gives [{},{}]. Even 5,001 of them take
  // only 15,004 bytes, so the count limit is met long before the size limit.
  const auto empty_looks = [](std::size_t n) {
    std::string text = "[";
    for (std::size_t i = 0; i < n; ++i) text += i == 0 ? "{}" : ",{}";
    return text + "]";
  };
  const fs::path elsewhere = home.path() / "elsewhere.json";
  dori::testsupport::write_file(elsewhere, one);
  const fs::path list = path(dir);
  struct Case {
    const char* what;
    std::function<void()> plant;
    // Whether save must keep what it finds: regular files are kept, a FIFO or a link is simply
    // replaced.
    bool kept_aside;
  };
  // The oversized list is a good list padded with spaces to 2,097,153 bytes, so nothing but its
  // size can refuse it.
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0); }, false},
      {"a link to a list", [&] { fs::create_symlink(elsewhere, list); }, false},
      {"over 2 MiB", [&] { write_list(one + std::string((2u << 20) + 1 - one.size(), ' ')); }, true},
      {"over 5,000 looks", [&] { write_list(empty_looks(5001)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, both the list and the copies kept aside, so the count
    // below belongs to this case alone. For a link this removes the link and not its target.
    fs::remove(list);
    fs::create_directories(list.parent_path());
    dori::testsupport::remove_kept_aside(list);
    c.plant();
    // Opening a FIFO for reading can block until a writer comes, so the read runs on its own
    // thread and a timeout becomes a test failure instead of a hang.
    auto read = std::async(std::launch::async, [&] { return read_list(dir); });
    if (read.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
      ADD_FAILURE() << "the read waits on the planted file";
      // A writer lets a reader blocked in open go on.
      const dori::UniqueFd writer(::open(list.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    // Has to come after the writer above: get waits for the thread, and a reader still blocked in
    // open would hold it for good.
    EXPECT_FALSE(read.get());
    ASSERT_TRUE(save(dir, {Loadout{.name = "New"}}));
    EXPECT_EQ(dori::testsupport::kept_aside(list).size(), c.kept_aside ? 1u : 0u);
    ASSERT_EQ(load(dir).size(), 1u);
    EXPECT_EQ(dori::testsupport::read_file(elsewhere), one) << "nothing is written through a link";
  }
  // Both limits are inclusive: exactly 5,000 looks and exactly 2 MiB still read.
  write_list(empty_looks(5000));
  EXPECT_EQ(load(dir).size(), 5000u);
  write_list(one + std::string((2u << 20) - one.size(), ' '));
  EXPECT_EQ(load(dir).size(), 1u);
}

// Kills a process in the middle of repeated saves. Whatever moment the signal hits, the list must
// be the old text or the complete new one.
TEST_F(LoadoutsFile, AWriterKilledWhileSavingLeavesTheOldListWhole) {
  std::vector<Loadout> old(3, Loadout{.name = "Old"});
  ASSERT_TRUE(save(dir, old));
  const std::string before = file();
  // The child sends one byte just before its first save, so the kill does not come before it has
  // started.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // About a megabyte of names makes a save long enough to be interrupted, yet stays within both
    // reading limits, so a finished list can be told from a cut one.
    std::vector<Loadout> big(5000, Loadout{.name = std::string(200, 'n')});
    (void)!::write(ready[1], "x", 1);
    // The child must not return into the test runner, so it saves until it is killed.
    for (;;) (void)save(dir, big);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  const std::string after = file();
  // A cut text would parse to no looks, so a count of 5,000 proves that the new list is complete.
  EXPECT_TRUE(after == before || parse(after).size() == 5000u) << "the list is one whole version";
}

}  // namespace
}  // namespace dori_launcher::screens::locker::loadouts
