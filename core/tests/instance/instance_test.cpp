/*
 * Covers the life of a profile record: writing, saving, creating, listing and deleting it under a
 * data folder. Tests tend to write through one call and check both the raw JSON and what list
 * returns, because key order, escapes and unknown members all have to survive. The stored id
 * decides which folder an operation touches, so ids that are not one plain folder name are tried
 * against write, save and delete. Creation depends on the clock, which is replaced by a fake where
 * times matter, and deletion informs the network backend, which a spy stands in for.
 */
#include "dori/core/instance/instance.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <regex>

#include "dori/core/network/backend.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using namespace dori_core::instance;
using dori_core::Json;
using dori::testsupport::FakeClock;
using dori::testsupport::TempDir;
using dori::testsupport::read_file;
using dori::testsupport::write_file;

fs::path record_path(const TempDir& data, const std::string& id) { return data / "instances" / id / "instance.json"; }

// The folder and the id inside the text are given separately, so a test can make them disagree.
void write_record(const TempDir& data, const std::string& folder, const std::string& text) {
  write_file(record_path(data, folder), text);
}

std::vector<std::string> listed_ids(const fs::path& data) {
  std::vector<std::string> ids;
  for (const auto& p : list(data)) ids.push_back(p.id.value_or("<none>"));
  return ids;
}

TEST(InstanceWrite, EveryFieldInOrderWithEscapes) {
  TempDir data;
  Instance p;
  p.id = "abc";
  p.name = "A&B <x>='y'";
  p.mc_version = "1.21.4";
  p.icon = Icon::builtin("grass");
  // Unknown members are kept at two levels: inside the icon and on the profile itself. Each must
  // be written after the known members of its own object.
  p.icon->extra["tint"] = 3;
  p.created_at_epoch_millis = 1700000000123;
  p.ram_min_mb = 1024;
  p.ram_max_mb = 6144;
  p.extra_jvm_args = "-XX:+UseG1GC";
  p.extra["sandbox"] = true;
  // Empty containers must be written as [] and {} on one line, and must not be left out as if they
  // were absent.
  p.extra["tags"] = Json::array();
  p.extra["more"] = Json::object();
  ASSERT_TRUE(Instance::write(data.path(), p));
  EXPECT_EQ(read_file(record_path(data, "abc")),
            "{\n"
            "  \"id\": \"abc\",\n"
            "  \"name\": \"A\\u0026B \\u003cx\\u003e\\u003d\\u0027y\\u0027\",\n"
            "  \"mcVersion\": \"1.21.4\",\n"
            "  \"icon\": {\n"
            "    \"kind\": \"BUILTIN\",\n"
            "    \"value\": \"grass\",\n"
            "    \"tint\": 3\n"
            "  },\n"
            "  \"createdAtEpochMillis\": 1700000000123,\n"
            "  \"ramMinMb\": 1024,\n"
            "  \"ramMaxMb\": 6144,\n"
            "  \"extraJvmArgs\": \"-XX:+UseG1GC\",\n"
            "  \"sandbox\": true,\n"
            "  \"tags\": [],\n"
            "  \"more\": {}\n"
            "}");
  auto listed = list(data.path());
  ASSERT_EQ(listed.size(), 1u);
  // Equality with the original shows that nothing was lost or changed on the way, extra members
  // included.
  EXPECT_EQ(listed[0], p);
}

TEST(InstanceWrite, RoundTripKeepsUnknownKeysInFileOrder) {
  TempDir data;
  write_record(data, "p1",
               R"({"zeta": {"n": [1, 2.5, null]}, "id": "p1", "createdAtEpochMillis": 5, "alpha": "x", "name": null})");
  auto listed = list(data.path());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_FALSE(listed[0].name.has_value());
  ASSERT_TRUE(Instance::write(data.path(), listed[0]));
  EXPECT_EQ(read_file(record_path(data, "p1")),
            "{\n"
            "  \"id\": \"p1\",\n"
            "  \"createdAtEpochMillis\": 5,\n"
            "  \"zeta\": {\n"
            "    \"n\": [\n"
            "      1,\n"
            "      2.5,\n"
            "      null\n"
            "    ]\n"
            "  },\n"
            "  \"alpha\": \"x\"\n"
            "}");
}

// Absent optional members are left out of the file, but the creation time is always a number: a
// record that never had one gains an explicit 0 when it is written.
TEST(InstanceWrite, MissingCreationTimeIsWrittenAsZero) {
  TempDir data;
  write_record(data, "p1", R"({"id": "p1"})");
  auto listed = list(data.path());
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_TRUE(Instance::write(data.path(), listed[0]));
  EXPECT_EQ(read_file(record_path(data, "p1")), "{\n  \"id\": \"p1\",\n  \"createdAtEpochMillis\": 0\n}");
}

// Covers no id, an empty one, dot names, names with a slash and one with a NUL byte. Joined to a
// path, these would name another folder or be cut short.
TEST(InstanceWrite, RefusesMissingOrUnsafeIds) {
  for (std::optional<std::string> id :
       {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"."},
        std::optional<std::string>{".."}, std::optional<std::string>{"a/b"}, std::optional<std::string>{"../x"},
        std::optional<std::string>{std::string("a\0b", 3)}}) {
    TempDir data;
    Instance p;
    p.id = id;
    p.name = "n";
    // Both functions have the same signature, so one loop can hold them to the same refusal and
    // message.
    for (auto* op : {&Instance::write, &Instance::save}) {
      auto st = op(data.path(), p);
      ASSERT_FALSE(st) << id.value_or("<none>");
      EXPECT_EQ(st.error().message, "This profile has no id");
    }
    // The refusal must come before any folder is made, so even "instances" may not exist.
    EXPECT_TRUE(fs::is_empty(data.path())) << id.value_or("<none>");
  }
}

TEST(InstanceSave, CreatesFoldersAndWrapsWriteFailure) {
  TempDir data;
  Instance p;
  p.id = "p1";
  p.name = "Mine";
  ASSERT_TRUE(Instance::save(data.path(), p));
  for (const char* sub : {"mods", "resourcepacks", "shaderpacks", "schematics", "config/worldedit/schematics", "logs"})
    EXPECT_TRUE(fs::is_directory(data / "instances/p1" / sub)) << sub;

  fs::remove(record_path(data, "p1"));
  // A file cannot be renamed over a folder, so the write fails even for root, where permission
  // bits would not stop it.
  fs::create_directories(record_path(data, "p1") / "blocker");  // a folder where the file goes
  auto st = Instance::save(data.path(), p);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, "Failed to save profile Mine");
  // The outer message names the profile; the underlying reason must still be reachable as the
  // cause.
  ASSERT_NE(st.error().cause, nullptr);

  // Without a name the message shows the word null, and building it must not fail on the empty
  // optional.
  p.name.reset();
  st = Instance::save(data.path(), p);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, "Failed to save profile null");
}

TEST(InstanceCreate, NewProfileWithUuidFoldersAndGuideMarker) {
  TempDir data;
  FakeClock clock;
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(1772373909123)));  // 2026-03-01T14:05:09.123Z
  auto made = Instance::create(data.path(), "My Pack", "1.21.4", Icon::builtin("diamond"));
  ASSERT_TRUE(made) << made.error().full();
  ASSERT_TRUE(made->id);
  // The pattern is a random UUID in lower case: the third group starts with 4 and the fourth with
  // 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(*made->id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << *made->id;
  EXPECT_EQ(made->created_at_epoch_millis, 1772373909123);
  // Memory limits and JVM arguments stay unset in a new profile and are not filled with defaults.
  EXPECT_FALSE(made->ram_min_mb || made->ram_max_mb || made->extra_jvm_args);
  EXPECT_TRUE(made->extra.empty());
  EXPECT_TRUE(fs::is_directory(data / "instances" / *made->id / "mods"));
  // The marker holds the creation time as UTC text, taken from the same fake clock as the number
  // in the record.
  EXPECT_EQ(read_file(data / "instances" / *made->id / "dori/guide-pending"), "2026-03-01T14:05:09.123Z");

  auto listed = list(data.path());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], *made);

  // No icon is also allowed, and a second call with the clock unchanged must still give another
  // id.
  auto other = Instance::create(data.path(), "Second", "1.20.1", std::nullopt);
  ASSERT_TRUE(other);
  EXPECT_NE(*other->id, *made->id);
}

// The record of a fresh profile made under the given name, with these
// saved-profile files of the client mod already present.
std::string saved_name_after_create(const std::string& name, const std::vector<std::string>& saved) {
  TempDir data;
  for (const auto& slug : saved) write_file(data / "saved-profiles" / (slug + ".json"), "{}");
  auto made = Instance::create(data.path(), name, "1.21.4", std::nullopt);
  // The error is returned in place of the name, so the caller's comparison fails and prints the
  // reason.
  if (!made) return "failed: " + made.error().full();
  EXPECT_EQ(made->name, name) << "the record keeps the name as given";
  auto text = read_file(data / "instances" / *made->id / "dori/active-profile.json");
  auto json = Json::parse(text);
  // Parsing and dumping again gives the text without spaces, so equality shows the file was
  // written in compact form.
  EXPECT_EQ(text, json.dump()) << "compact form";
  return json.at("name").get<std::string>();
}

// The name is trimmed, Unicode spaces included, and a blank one becomes "Profile". Its slug is
// then compared with the saved files, and a number from 2 up is added until it is free. "My Pack!"
// has the slug "my-pack-" with a final dash, so it meets my-pack-.json but not my-pack.json. With
// profile and profile-2 both taken, the result is "Profile 3".
TEST(InstanceCreate, SavedProfileNameIsTrimmedAndAvoidsTakenSlugs) {
  struct Case {
    std::string name;
    std::vector<std::string> saved;
    std::string want;
  } cases[] = {
      {"   ", {}, "Profile"},
      {"   ", {"profile"}, "Profile 2"},
      {"", {"profile", "profile-2"}, "Profile 3"},
      {"My Pack!", {"my-pack-"}, "My Pack! 2"},
      {"My Pack!", {"my-pack"}, "My Pack!"},
      {"  Mine\u00a0\t", {}, "Mine"},
      {"\u3000Wide\u2029", {"wide"}, "Wide 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saved_name_after_create(c.name, c.saved), c.want) << "name \"" << c.name << "\"";
  }
}

TEST(InstanceCreate, SecondProfileOfTheSameNameGetsAnotherId) {
  TempDir data;
  auto first = Instance::create(data.path(), "Twin", "1.21.4", std::nullopt);
  ASSERT_TRUE(first);
  // The client mod stores the first one's saved profile before the second.
  write_file(data / "saved-profiles/twin.json", "{}");
  auto second = Instance::create(data.path(), "Twin", "1.21.4", std::nullopt);
  ASSERT_TRUE(second);
  EXPECT_NE(*first->id, *second->id);
  EXPECT_EQ(read_file(data / "instances" / *first->id / "dori/active-profile.json"), R"({"name":"Twin"})");
  // Only the name for the saved profile gets the number; the first profile's file must stay as it
  // was.
  EXPECT_EQ(read_file(data / "instances" / *second->id / "dori/active-profile.json"), R"({"name":"Twin 2"})");
}

// The fraction has no digits, three or six, whichever is the shortest that holds the time cut down
// to whole microseconds. So 999 ns gives no fraction, 1000 ns gives .000001, and 250 ms plus 999
// ns gives .250.
TEST(InstanceCreate, GuideMarkerFraction) {
  using namespace std::chrono;
  const auto noon = sys_days(year(2026) / 3 / 1) + hours(12);
  struct Case {
    nanoseconds past_noon;
    const char* want;
  } cases[] = {
      {nanoseconds(0), "2026-03-01T12:00:00Z"},
      {nanoseconds(500), "2026-03-01T12:00:00Z"},
      {nanoseconds(999), "2026-03-01T12:00:00Z"},
      {nanoseconds(1000), "2026-03-01T12:00:00.000001Z"},
      {milliseconds(250), "2026-03-01T12:00:00.250Z"},
      {microseconds(250125), "2026-03-01T12:00:00.250125Z"},
      {microseconds(250000) + nanoseconds(999), "2026-03-01T12:00:00.250Z"},
  };
  for (const auto& c : cases) {
    TempDir data;
    FakeClock clock;
    // The cast fits the nanosecond sum to the clock's own duration type, which does not convert
    // implicitly if it is coarser.
    clock.set_wall(dori::clock::WallTime(duration_cast<dori::clock::WallTime::duration>(noon.time_since_epoch() + c.past_noon)));
    auto made = Instance::create(data.path(), "n", "1.21.4", std::nullopt);
    ASSERT_TRUE(made);
    EXPECT_EQ(read_file(data / "instances" / *made->id / "dori/guide-pending"), c.want);
    // The record keeps whole milliseconds only, so the marker can be more precise than the number:
    // 250125 microseconds past noon counts as 250 ms.
    EXPECT_EQ(made->created_at_epoch_millis, duration_cast<milliseconds>(noon.time_since_epoch() + c.past_noon).count());
  }
}

TEST(InstanceCreate, ClockBefore1970GivesZeroCreationTime) {
  TempDir data;
  FakeClock clock;
  clock.set_wall(dori::clock::WallTime(std::chrono::seconds(-3600)));
  auto made = Instance::create(data.path(), "n", "1.21.4", std::nullopt);
  ASSERT_TRUE(made);
  // The number is held at zero for a time before the epoch, while the marker still shows the real
  // time, one hour before midnight.
  EXPECT_EQ(made->created_at_epoch_millis, 0);
  EXPECT_EQ(read_file(data / "instances" / *made->id / "dori/guide-pending"), "1969-12-31T23:00:00Z");
}

TEST(InstanceCreate, UnreadableSavedProfilesFolderGivesTheBaseName) {
  TempDir data;
  // A plain file with the folder's name makes every lookup below it fail with something other than
  // a simple "not found".
  write_file(data / "saved-profiles", "a file where the folder belongs");
  auto made = Instance::create(data.path(), "n", "1.21.4", std::nullopt);
  ASSERT_TRUE(made);
  // A saved-profile folder that cannot be looked into takes the base name.
  EXPECT_EQ(read_file(data / "instances" / *made->id / "dori/active-profile.json"), R"({"name":"n"})");
}

TEST(InstanceCreate, GuideMarkerIsClearedOnRequest) {
  TempDir data;
  auto made = Instance::create(data.path(), "n", "1.21.4", std::nullopt);
  ASSERT_TRUE(made);
  const fs::path marker = data / "instances" / *made->id / "dori/guide-pending";
  ASSERT_TRUE(fs::exists(marker));
  clear_guide_pending(data.path(), *made->id);
  EXPECT_FALSE(fs::exists(marker));
  // Just the marker goes; its neighbour in the same folder has to stay.
  EXPECT_TRUE(fs::exists(marker.parent_path() / "active-profile.json"));
  clear_guide_pending(data.path(), *made->id);  // already gone: nothing happens

  write_file(data / "dori/guide-pending", "outside");
  for (const char* id : {"", ".", "..", "../.."}) clear_guide_pending(data / "instances" / "x", id);
  EXPECT_TRUE(fs::exists(data / "dori/guide-pending"));
}

// Saving is also a repair step: content folders that were removed since the last save come back,
// nested ones included.
TEST(InstanceSave, RecreatesRemovedContentFolders) {
  TempDir data;
  Instance p;
  p.id = "p1";
  ASSERT_TRUE(Instance::save(data.path(), p));
  fs::remove_all(data / "instances/p1/mods");
  fs::remove_all(data / "instances/p1/config");
  ASSERT_TRUE(Instance::save(data.path(), p));
  EXPECT_TRUE(fs::is_directory(data / "instances/p1/mods"));
  EXPECT_TRUE(fs::is_directory(data / "instances/p1/config/worldedit/schematics"));
}

TEST(InstancePaths, OnlyJoinComponents) {
  EXPECT_EQ(icon_path("/d", "abc"), fs::path("/d/instances/abc/icon.png"));
  EXPECT_EQ(resourcepacks_dir("/d", "abc"), fs::path("/d/instances/abc/resourcepacks"));
  EXPECT_EQ(shaderpacks_dir("/d", "abc"), fs::path("/d/instances/abc/shaderpacks"));
  EXPECT_EQ(saves_dir("/d", "abc"), fs::path("/d/instances/abc/saves"));
  // Asking for a path must not create anything on disk.
  EXPECT_FALSE(fs::exists("/d/instances/abc"));
}

// Remembers the profiles whose waiting game was released.
class ReleaseSpy final : public dori_core::network::NoBackend {
 public:
  // Must be constructed before the spy is installed, since it remembers the backend in place at
  // that moment for restore to bring back.
  ReleaseSpy() : previous_(dori_core::network::backend()) {}
  std::vector<std::string> released() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can read it while further releases come
    // in.
    return released_;
  }
  void restore() const { dori_core::network::install(previous_); }

  void release_waiting_game(const std::string& id) override {
    std::lock_guard lock(mutex_);
    released_.push_back(id);
  }

 private:
  std::shared_ptr<dori_core::network::Backend> previous_;
  mutable std::mutex mutex_;
  std::vector<std::string> released_;
};

// Member initializers run before SetUp, so the spy has already taken note of the real backend when
// it is installed. TearDown brings that one back, also after a failed ASSERT, and later tests do
// not see the spy.
class InstanceDelete : public testing::Test {
 protected:
  void SetUp() override { dori_core::network::install(spy); }
  void TearDown() override { spy->restore(); }

  std::shared_ptr<ReleaseSpy> spy = std::make_shared<ReleaseSpy>();
  TempDir data;
};

TEST_F(InstanceDelete, RemovesTheTreeButNotWhatLinksPointAt) {
  auto made = Instance::create(data.path(), "Gone", "1.21.4", std::nullopt);
  ASSERT_TRUE(made);
  const fs::path folder = data / "instances" / *made->id;
  write_file(folder / "saves/world/level.dat", "w");
  write_file(data / "outside/keep.txt", "keep");
  // The deletion has to remove this link as an entry and not walk into it, or keep.txt would be
  // lost.
  fs::create_directory_symlink(data / "outside", folder / "mods/linked");
  Instance other;
  other.id = "other";
  ASSERT_TRUE(Instance::save(data.path(), other));

  ASSERT_TRUE(delete_profile(data.path(), *made));
  // symlink_status looks at the entry itself, so even a broken link left under that name would be
  // noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
  EXPECT_EQ(read_file(data / "outside/keep.txt"), "keep");
  EXPECT_TRUE(fs::exists(data / "instances/other/instance.json"));
  // Exactly one release, for the deleted id: a game still waiting on this profile is let go.
  EXPECT_EQ(spy->released(), std::vector<std::string>{*made->id});

  ASSERT_TRUE(delete_profile(data.path(), *made)) << "a folder already gone counts as deleted";
}

TEST_F(InstanceDelete, RefusesIdsThatAreNotOnePlainName) {
  Instance victim;
  victim.id = "victim";
  ASSERT_TRUE(Instance::save(data.path(), victim));
  write_file(data / "keep.txt", "keep");
  // Joined to the instances folder, ".." gives the data folder, and "victim/.." gives the
  // instances folder with all profiles. The absolute path replaces whatever stands before it when
  // joined, so it would name the data folder itself.
  for (std::optional<std::string> id :
       {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"."},
        std::optional<std::string>{".."}, std::optional<std::string>{"../instances"},
        std::optional<std::string>{"victim/.."}, std::optional<std::string>{data.path().string()}}) {
    Instance p;
    p.id = id;
    p.name = "n";
    auto st = delete_profile(data.path(), p);
    ASSERT_FALSE(st) << id.value_or("<none>");
    EXPECT_EQ(st.error().message, "This profile has no id");
  }
  EXPECT_TRUE(fs::exists(data / "instances/victim/instance.json"));
  EXPECT_EQ(read_file(data / "keep.txt"), "keep");
}

TEST_F(InstanceDelete, SkipsWhatCannotBeRemovedAndReportsUnlistableTrees) {
  // Root ignores the permission bits this test depends on, so nothing would be stuck.
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  Instance p;
  p.id = "p1";
  p.name = "Stuck";
  ASSERT_TRUE(Instance::save(data.path(), p));
  const fs::path locked = data / "instances/p1/mods";
  write_file(locked / "a.jar", "jar");
  write_file(data / "instances/p1/logs/latest.log", "log");
  ::chmod(locked.c_str(), 0555);
  // With mode 0555 the folder can be listed, but nothing can be removed from it. That counts as
  // success: a.jar stays, and everything else, such as logs, still goes.
  EXPECT_TRUE(delete_profile(data.path(), p));
  EXPECT_TRUE(fs::exists(locked / "a.jar"));
  EXPECT_FALSE(fs::exists(data / "instances/p1/logs"));

  ::chmod(locked.c_str(), 0);
  // With mode 0 the folder cannot even be listed, and this does count as a failure. The mode is
  // set back before the ASSERT, so the temporary folder can be cleaned up whatever the outcome.
  auto st = delete_profile(data.path(), p);
  ::chmod(locked.c_str(), 0755);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, "Failed to delete profile Stuck");
}

// One bad record must cost only itself. 2147483648 is one more than a signed 32-bit number holds,
// 1e3 is refused although its value is whole, and a null creation time is refused although a
// missing one is accepted. Wrong types, a broken object and bytes that are not UTF-8 also leave
// the record out.
TEST(InstanceList, LeavesOutUnusableRecordsOnly) {
  TempDir data;
  write_record(data, "good", R"({"id": "good", "createdAtEpochMillis": 10})");
  struct Bad {
    const char* folder;
    const char* text;
  };
  for (const Bad& bad : {
           Bad{"ram-range", R"({"id": "ram-range", "ramMaxMb": 2147483648})"},
           Bad{"fraction", R"({"id": "fraction", "createdAtEpochMillis": 1.5})"},
           Bad{"exponent", R"({"id": "exponent", "ramMinMb": 1e3})"},
           Bad{"name-number", R"({"id": "name-number", "name": 5})"},
           Bad{"null-time", R"({"id": "null-time", "createdAtEpochMillis": null})"},
           Bad{"icon-text", R"({"id": "icon-text", "icon": "diamond"})"},
           Bad{"icon-kind", R"({"id": "icon-kind", "icon": {"kind": 1}})"},
           Bad{"array", R"([1, 2])"},
           Bad{"broken", R"({"id": "broken")"},
           Bad{"not-utf8", "{\"id\": \"not-utf8\", \"name\": \"\xff\"}"},
       }) {
    write_record(data, bad.folder, bad.text);
  }
  // A folder without a record and a plain file among the profile folders are passed over silently.
  fs::create_directories(data / "instances/no-record");
  write_file(data / "instances/plain-file", "{}");
  EXPECT_EQ(listed_ids(data.path()), std::vector<std::string>{"good"});
}

// The folder name is not compared with the stored id: the record lists as
// written, and the operations on it go by the stored id, which must still be
// a plain folder name before anything is written or removed.
TEST(InstanceList, ARecordNamingAnotherIdListsAsWritten) {
  TempDir data;
  write_record(data, "folder", R"({"id": "stored", "name": "Moved", "createdAtEpochMillis": 1})");
  write_record(data, "dotdot", R"({"id": "..", "createdAtEpochMillis": 2})");
  write_record(data, "no-id", R"({"createdAtEpochMillis": 3})");
  const std::vector<Instance> listed = list(data.path());
  // The creation times 1, 2 and 3 fix the order, so the indexes used below are reliable.
  ASSERT_EQ(listed_ids(data.path()), (std::vector<std::string>{"stored", "..", "<none>"}));
  EXPECT_EQ(listed[0].name, "Moved");

  ASSERT_TRUE(Instance::save(data.path(), listed[0]));
  // Saving goes by the stored id and makes a second folder; the one the record came from is
  // neither moved nor removed.
  EXPECT_TRUE(fs::exists(record_path(data, "stored")));
  EXPECT_TRUE(fs::exists(record_path(data, "folder")));
  // Being listed does not make a record usable: ".." and a missing id are refused by both
  // operations.
  for (const Instance& unusable : {listed[1], listed[2]}) {
    EXPECT_EQ(Instance::save(data.path(), unusable).error().text(), "This profile has no id");
    EXPECT_EQ(delete_profile(data.path(), unusable).error().text(), "This profile has no id");
  }
  EXPECT_TRUE(fs::exists(record_path(data, "dotdot")));
  // This is where a record with the id ".." would land if it were joined to the instances folder.
  EXPECT_FALSE(fs::exists(data / "instance.json"));
}

TEST(InstanceList, OldestFirstWithEqualTimesInListingOrder) {
  TempDir data;
  write_record(data, "late", R"({"id": "late", "createdAtEpochMillis": 300})");
  // No creation time sorts as 0, hence after the -5 of "early" and before 100.
  write_record(data, "undated", R"({"id": "undated"})");
  write_record(data, "early", R"({"id": "early", "createdAtEpochMillis": -5})");
  write_record(data, "same-a", R"({"id": "same-a", "createdAtEpochMillis": 100})");
  write_record(data, "same-b", R"({"id": "same-b", "createdAtEpochMillis": 100})");

  std::vector<std::string> same_order;
  // The order of directory entries is unspecified, so the expected order of the two equal times is
  // taken from a real listing and not assumed to be alphabetical.
  for (const auto& e : fs::directory_iterator(data / "instances")) {
    auto name = e.path().filename().string();
    if (name.rfind("same-", 0) == 0) same_order.push_back(name);
  }
  std::vector<std::string> expected{"early", "undated"};
  expected.insert(expected.end(), same_order.begin(), same_order.end());
  expected.push_back("late");
  EXPECT_EQ(listed_ids(data.path()), expected);
}

// list is a pure read and treats a missing folder as no profiles, while load_all makes the folder
// as well.
TEST(InstanceList, MissingFolderIsEmptyAndLoadAllCreatesIt) {
  TempDir data;
  EXPECT_TRUE(list(data.path()).empty());
  EXPECT_FALSE(fs::exists(data / "instances"));
  EXPECT_TRUE(load_all(data.path()).empty());
  EXPECT_TRUE(fs::is_directory(data / "instances"));
}

// Removal does not shift the later keys up: the last one moves into the freed place. From
// lowMemory, reserveMemory, sandbox, taking out the first gives sandbox, reserveMemory. Removing
// the last key moves nothing, and an absent key changes nothing.
TEST(InstanceExtra, RemovalMovesLastKeyIntoTheGap) {
  Json extra = Json::object();
  extra["lowMemory"] = true;
  extra["reserveMemory"] = false;
  extra["sandbox"] = true;
  remove_extra(extra, "lowMemory");
  EXPECT_EQ(extra.dump(), R"({"sandbox":true,"reserveMemory":false})");
  remove_extra(extra, "reserveMemory");
  EXPECT_EQ(extra.dump(), R"({"sandbox":true})");
  remove_extra(extra, "absent");
  EXPECT_EQ(extra.dump(), R"({"sandbox":true})");
}

TEST(InstanceExtra, ReserveMemoryChoiceAndSandboxSwitch) {
  Instance p;
  p.extra["reserveMemory"] = true;
  // The text "true" is not the boolean, so the switch counts as off until a real true is stored.
  p.extra["sandbox"] = "true";
  p.extra["other"] = 1;
  EXPECT_FALSE(sandbox_enabled(p.extra));

  // Changing an existing choice keeps its place among the keys, so the written record differs in
  // that value alone.
  Instance off = with_reserve_memory(p, false);
  EXPECT_EQ(off.extra.dump(), R"({"reserveMemory":false,"sandbox":"true","other":1})");
  // No choice means the key is removed, not set to null. Removal fills the gap with the last key,
  // which is why "other" now comes first.
  Instance cleared = with_reserve_memory(p, std::nullopt);
  EXPECT_EQ(cleared.extra.dump(), R"({"other":1,"sandbox":"true"})");
  EXPECT_EQ(p.extra["reserveMemory"], true);  // the copy is independent

  p.extra["sandbox"] = true;
  EXPECT_TRUE(sandbox_enabled(p.extra));
}

}  // namespace
