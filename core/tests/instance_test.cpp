/*
 * Checks profile records on disk: the exact JSON written, what reading accepts, and the order of
 * the list. Records go into a temp data folder at instances/<id>/instance.json, either through
 * write, save and create or as raw text, and come back through list() or as plain file text.
 * Writing and saving share one rule for ids, while saving also makes the profile's folders. The
 * last tests work in memory on the extra keys, whose order matters because it ends up in the file.
 */
#include "dori/core/instance.hpp"

#include <gtest/gtest.h>

#include <regex>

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

// Plants raw text without going through the writer, so a test can store records the writer would
// never produce. The folder name is given apart from the text, which lets the two disagree about
// the id.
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
  // An unknown key inside the icon is kept as well and is written after kind and value.
  p.icon->extra["tint"] = 3;
  p.created_at_epoch_millis = 1700000000123;
  p.ram_min_mb = 1024;
  p.ram_max_mb = 6144;
  p.extra_jvm_args = "-XX:+UseG1GC";
  p.extra["sandbox"] = true;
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
  EXPECT_EQ(listed[0], p);
}

TEST(InstanceWrite, RoundTripKeepsUnknownKeysInFileOrder) {
  TempDir data;
  // "zeta" stands before the id here and "alpha" after it. Once rewritten, both follow the known
  // fields but keep their order among themselves. A null name reads as no name and is dropped,
  // whereas the null inside the unknown "zeta" is kept.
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

TEST(InstanceWrite, MissingCreationTimeIsWrittenAsZero) {
  TempDir data;
  write_record(data, "p1", R"({"id": "p1"})");
  auto listed = list(data.path());
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_TRUE(Instance::write(data.path(), listed[0]));
  EXPECT_EQ(read_file(record_path(data, "p1")), "{\n  \"id\": \"p1\",\n  \"createdAtEpochMillis\": 0\n}");
}

TEST(InstanceWrite, RefusesMissingOrUnsafeIds) {
  // The last id holds a NUL byte. Its length of 3 is given because a string built from the bare
  // literal would end at "a" and look like a valid id.
  for (std::optional<std::string> id :
       {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"."},
        std::optional<std::string>{".."}, std::optional<std::string>{"a/b"}, std::optional<std::string>{"../x"},
        std::optional<std::string>{std::string("a\0b", 3)}}) {
    TempDir data;
    Instance p;
    p.id = id;
    p.name = "n";
    // Both functions have the same signature, so one loop can hold them to the same refusal and
    // the same message.
    for (auto* op : {&Instance::write, &Instance::save}) {
      auto st = op(data.path(), p);
      ASSERT_FALSE(st) << id.value_or("<none>");
      EXPECT_EQ(st.error().message, "profile without id");
    }
    // Not even the instances folder may appear, so the id has to be checked before anything is
    // created.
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
  // With something inside it, the folder cannot be replaced by the new file, so the write is sure
  // to fail even though the profile's own folders are fine.
  fs::create_directories(record_path(data, "p1") / "blocker");  // a folder where the file goes
  auto st = Instance::save(data.path(), p);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, "Failed to save profile Mine");
  // The outer message names the profile, and the cause keeps the underlying error for whoever
  // needs the detail.
  ASSERT_NE(st.error().cause, nullptr);

  p.name.reset();
  st = Instance::save(data.path(), p);
  ASSERT_FALSE(st);
  // A profile without a name shows up as the word null in the message.
  EXPECT_EQ(st.error().message, "Failed to save profile null");
}

TEST(InstanceCreate, NewProfileWithUuidFoldersAndGuideMarker) {
  TempDir data;
  FakeClock clock;
  // The clock is set before the profile is made, because the same instant is expected twice: as
  // milliseconds in the record and as ISO text in the guide marker.
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(1772373909123)));  // 2026-03-01T14:05:09.123Z
  auto made = Instance::create(data.path(), "My Pack", "1.21.4", Icon::builtin("diamond"));
  ASSERT_TRUE(made) << made.error().full();
  ASSERT_TRUE(made->id);
  // The pattern is that of a random UUID: the third group opens with the version digit 4, the
  // fourth with 8, 9, a or b for the variant.
  EXPECT_TRUE(std::regex_match(*made->id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << *made->id;
  EXPECT_EQ(made->created_at_epoch_millis, 1772373909123);
  EXPECT_FALSE(made->ram_min_mb || made->ram_max_mb || made->extra_jvm_args);
  EXPECT_TRUE(made->extra.empty());
  EXPECT_TRUE(fs::is_directory(data / "instances" / *made->id / "mods"));
  EXPECT_EQ(read_file(data / "instances" / *made->id / "dori/guide-pending"), "2026-03-01T14:05:09.123Z");

  auto listed = list(data.path());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], *made);

  auto other = Instance::create(data.path(), "Second", "1.20.1", std::nullopt);
  ASSERT_TRUE(other);
  EXPECT_NE(*other->id, *made->id);
}

TEST(InstanceList, LeavesOutUnusableRecordsOnly) {
  TempDir data;
  write_record(data, "good", R"({"id": "good", "createdAtEpochMillis": 10})");
  struct Bad {
    const char* folder;
    const char* text;
  };
  // 2147483648 is one more than a 32-bit int holds. 1e3 is a whole number but is written as a
  // floating one, so it is refused like 1.5. A null time is refused although a missing one is
  // allowed. The record in "other-id" is well formed but names another folder, and accepting it
  // would list "good" twice.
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
           Bad{"other-id", R"({"id": "good"})"},
           Bad{"dotdot", R"({"id": ".."})"},
       }) {
    write_record(data, bad.folder, bad.text);
  }
  // A folder without a record and a file among the folders are passed over, with no error and no
  // effect on the good profile.
  fs::create_directories(data / "instances/no-record");
  write_file(data / "instances/plain-file", "{}");
  EXPECT_EQ(listed_ids(data.path()), std::vector<std::string>{"good"});
}

TEST(InstanceList, OldestFirstWithEqualTimesInListingOrder) {
  TempDir data;
  write_record(data, "late", R"({"id": "late", "createdAtEpochMillis": 300})");
  // No creation time counts as 0, which puts this one after -5 and before 100.
  write_record(data, "undated", R"({"id": "undated"})");
  write_record(data, "early", R"({"id": "early", "createdAtEpochMillis": -5})");
  write_record(data, "same-a", R"({"id": "same-a", "createdAtEpochMillis": 100})");
  write_record(data, "same-b", R"({"id": "same-b", "createdAtEpochMillis": 100})");

  std::vector<std::string> same_order;
  // The order of a directory listing is not specified, so the expected order of the two equal
  // times is taken from a listing of the same folder. Sorting must leave equal entries in that
  // order.
  for (const auto& e : fs::directory_iterator(data / "instances")) {
    auto name = e.path().filename().string();
    if (name.rfind("same-", 0) == 0) same_order.push_back(name);
  }
  std::vector<std::string> expected{"early", "undated"};
  expected.insert(expected.end(), same_order.begin(), same_order.end());
  expected.push_back("late");
  EXPECT_EQ(listed_ids(data.path()), expected);
}

TEST(InstanceList, MissingFolderIsEmptyAndLoadAllCreatesIt) {
  TempDir data;
  EXPECT_TRUE(list(data.path()).empty());
  EXPECT_FALSE(fs::exists(data / "instances"));
  EXPECT_TRUE(load_all(data.path()).empty());
  EXPECT_TRUE(fs::is_directory(data / "instances"));
}

TEST(InstanceExtra, RemovalMovesLastKeyIntoTheGap) {
  Json extra = Json::object();
  extra["lowMemory"] = true;
  extra["reserveMemory"] = false;
  extra["sandbox"] = true;
  remove_extra(extra, "lowMemory");
  EXPECT_EQ(extra.dump(), R"({"sandbox":true,"reserveMemory":false})");
  // This key is now the last one, so nothing moves into its place. Removing a key that is not
  // there changes nothing.
  remove_extra(extra, "reserveMemory");
  EXPECT_EQ(extra.dump(), R"({"sandbox":true})");
  remove_extra(extra, "absent");
  EXPECT_EQ(extra.dump(), R"({"sandbox":true})");
}

TEST(InstanceExtra, ReserveMemoryChoiceAndSandboxSwitch) {
  Instance p;
  p.extra["reserveMemory"] = true;
  // The text "true" is not the boolean true, so the sandbox does not count as switched on.
  p.extra["sandbox"] = "true";
  p.extra["other"] = 1;
  EXPECT_FALSE(sandbox_enabled(p.extra));

  Instance off = with_reserve_memory(p, false);
  EXPECT_EQ(off.extra.dump(), R"({"reserveMemory":false,"sandbox":"true","other":1})");
  Instance cleared = with_reserve_memory(p, std::nullopt);
  // Clearing the choice removes the key. Its place, the first, is taken by the last key, "other",
  // while "sandbox" stays second. Setting a value instead, as above, changes it in place.
  EXPECT_EQ(cleared.extra.dump(), R"({"other":1,"sandbox":"true"})");
  EXPECT_EQ(p.extra["reserveMemory"], true);  // the copy is independent

  p.extra["sandbox"] = true;
  EXPECT_TRUE(sandbox_enabled(p.extra));
}

}  // namespace
