/*
 * Tests the order of loader versions and the file that pins one of them for a profile. Reading
 * trims and checks the file's text, and falls back to the caller's default if the file is missing,
 * malformed or names too old a version. Setting writes the bare version text, or deletes the file
 * when the choice is empty or equals the default. The two sides meet in that file, so tests write
 * it directly to check the reader and read it back to check the writer.
 */
#include "dori/core/launch/loader.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <optional>
#include <string>

#include "dori/core/log_file.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::launch::compare_loader_versions;
using dori_core::launch::fabric_loader_file;
using dori_core::launch::set_fabric_loader_pin;
using dori_core::mods::pinned_fabric_loader;

constexpr const char* kId = "3f1c2a9e-0000-4000-8000-000000000001";
// Differs from each pin in the tables below that is accepted, so a fallback cannot be mistaken for
// one.
constexpr const char* kDefault = "0.19.5";

// Text from the first + or - on is cut before the split at dots; otherwise "1.0+x.5" would gain a
// third part 5 and rank above 1.0. Each part then counts by its leading digits, with 0 for none,
// so "2.0a.5" reads as 2, 0, 5. Missing parts count as 0, which makes 1.0 equal to 1.0.0.
TEST(LoaderVersionOrder, PartsAreLeadingNumbersBeforeAnySuffix) {
  const auto less = std::strong_ordering::less;
  const auto equal = std::strong_ordering::equal;
  const auto greater = std::strong_ordering::greater;
  struct Case {
    const char* a;
    const char* b;
    std::strong_ordering order;
  } cases[] = {
      {"0.19.3", "0.19.10", less},
      {"0.20.0", "0.19.99", greater},
      {"1.0", "1.0.0", equal},
      {"0.19.3", "0.19.3.1", less},
      {"0.19.3-beta", "0.19.3", equal},
      {"0.16.10+build.7", "0.16.10", equal},
      {"1.0+x.5", "1.0", equal},
      {"1.0-rc.2+b.9", "1.0.0", equal},
      {"", "0", equal},
      {"", "0.0.1", less},
      {"2.0a.5", "2.0.5", equal},
      {"1.2a", "1.2", equal},
      {"a.b", "0.0", equal},
      {"99999999999999999999", "0", equal},  // over 64 bits counts 0
      {"9223372036854775807", "9223372036854775806", greater},
      {"0.19..3", "0.19.0.3", equal},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_loader_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must mirror the result, so each row also tests the opposite
    // direction.
    const auto reversed = c.order == less ? greater : c.order == greater ? less : equal;
    EXPECT_EQ(compare_loader_versions(c.b, c.a), reversed) << c.b << " vs " << c.a;
  }
}

// A pin holds if the trimmed text starts with a digit, has no foreign characters and ranks at
// least as high as 0.19.3. "0.19.3-beta" passes because its suffix does not count in the order,
// and "1" passes as 1.0.0.
TEST(LoaderPin, FileContentDecidesBetweenPinAndDefault) {
  struct Case {
    // Literals are split after bytes such as \xA0, since a hex escape would swallow the digit 0
    // that follows.
    std::string content;
    std::optional<std::string> pin;  // none: the default
  } cases[] = {
      {"0.19.3", "0.19.3"},
      {"\n\n0.19.3\n\n", "0.19.3"},
      {"0.20.0\n", "0.20.0"},
      {"\t 0.20.0\r\n", "0.20.0"},
      {"\xC2\xA0" "0.20.0\xE3\x80\x80", "0.20.0"},  // Unicode white space at both ends
      {"0.19.3+local", "0.19.3+local"},
      {"0.19.3-beta", "0.19.3-beta"},
      {"1", "1"},
      {"0.19.2", std::nullopt},
      {"0.16.14", std::nullopt},
      {"v0.20.0", std::nullopt},
      {"r0.20.0", std::nullopt},
      {"0.20 .0", std::nullopt},
      {"0.20.0_1", std::nullopt},
      {"0.20.0\xC3\xA9", std::nullopt},  // a non-ASCII letter
      {"0.20.0\xFF", std::nullopt},      // not UTF-8
      {"", std::nullopt},
      {" \n\t", std::nullopt},
      {"+0.20.0", std::nullopt},
      {"0.19.10", "0.19.10"},  // numbers, not text: 10 is above 3
      {"0.100", "0.100"},
      {"0.9.30", std::nullopt},
      {"0.19.2+0.19.3", std::nullopt},  // the build part never counts
      {"0.20.0\n0.21.0\n", std::nullopt},  // two lines are not one version
      {"\xEF\xBB\xBF" "0.20.0", std::nullopt},  // a byte-order mark is not white space
  };
  for (const auto& c : cases) {
    TempDir data;
    write_file(fabric_loader_file(data.path(), kId), c.content);
    EXPECT_EQ(pinned_fabric_loader(data.path(), kId, kDefault), c.pin.value_or(kDefault)) << '"' << c.content << '"';
  }
}

TEST(LoaderPin, MissingFileGivesTheDefaultSilently) {
  TempDir data;
  // Capturing starts before the read, so that any warning from it would be caught.
  dori::testsupport::capture_stderr();
  EXPECT_EQ(pinned_fabric_loader(data.path(), kId, kDefault), kDefault);
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(LoaderPin, UnusableProfileIdsNeverReachTheDisk) {
  TempDir data;
  // A pin that "../x" would find if it were joined as a path.
  write_file(data / "x" / "fabric-loader.txt", "0.20.0");
  for (const std::string id : {"../x", "", ".", "..", "a/b"}) {
    EXPECT_EQ(pinned_fabric_loader(data.path(), id, kDefault), kDefault) << id;
    // Reading an unusable id quietly gives the default, but setting a pin for one has to report
    // failure.
    auto st = set_fabric_loader_pin(data.path(), id, kDefault, std::string("0.21.0"));
    EXPECT_FALSE(st) << id;
  }
  EXPECT_EQ(read_file(data / "x" / "fabric-loader.txt"), "0.20.0");
  // The refusal comes before any folder is created.
  EXPECT_FALSE(fs::exists(data / "instances"));
}

// Choosing the default deletes the file instead of storing its number, so the profile follows
// whatever default is passed later. Deleting a pin that does not exist is a success.
TEST(LoaderPin, SettingWritesOrDeletesThePin) {
  struct Case {
    bool file_before;
    std::optional<std::string> chosen;
    std::optional<std::string> file_after;
  } cases[] = {
      {false, "0.20.1", "0.20.1"},
      {true, "0.21.0", "0.21.0"},
      {true, kDefault, std::nullopt},
      {true, std::nullopt, std::nullopt},
      {false, kDefault, std::nullopt},
      {false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir data;
    const fs::path file = fabric_loader_file(data.path(), kId);
    // The earlier pin differs from each choice, so a file that was left alone would show.
    if (c.file_before) write_file(file, "0.20.0");
    auto st = set_fabric_loader_pin(data.path(), kId, kDefault, c.chosen);
    // The streamed part runs only when the assertion fails, so error() is not called on a success.
    ASSERT_TRUE(st) << c.chosen.value_or("(none)") << ": " << st.error().full();
    if (c.file_after) {
      EXPECT_EQ(read_file(file), *c.file_after);
      EXPECT_EQ(pinned_fabric_loader(data.path(), kId, kDefault), *c.file_after);
    } else {
      EXPECT_FALSE(fs::exists(file)) << c.chosen.value_or("(none)");
    }
  }
}

// The file is read directly here because pinned_fabric_loader would pass over 0.16.14 as too old.
TEST(LoaderPin, RepeatingAChoiceGivesTheSameFile) {
  TempDir data;
  const fs::path file = fabric_loader_file(data.path(), kId);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(set_fabric_loader_pin(data.path(), kId, "0.16.10", std::string("0.16.14")));
    EXPECT_EQ(read_file(file), "0.16.14") << "exactly the seven characters, round " << round;
  }
  // The first round deletes the file; the second finds none and must succeed too.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(set_fabric_loader_pin(data.path(), kId, "0.16.10", std::string("0.16.10"))) << round;
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST(LoaderPin, FileSystemFailuresAreReturned) {
  {
    TempDir data;  // a folder with content where the pin file would be
    write_file(fabric_loader_file(data.path(), kId) / "keep", "x");
    // Clearing the pin must fail on a folder with content instead of deleting it with all it
    // holds.
    EXPECT_FALSE(set_fabric_loader_pin(data.path(), kId, kDefault, std::nullopt));
    EXPECT_EQ(pinned_fabric_loader(data.path(), kId, kDefault), kDefault);
  }
  {
    TempDir data;  // a file where the profile folder would be
    write_file(data / "instances" / kId, "not a folder");
    // The profile folder cannot be created where a file has its name, and that file must survive
    // the attempt.
    EXPECT_FALSE(set_fabric_loader_pin(data.path(), kId, kDefault, std::string("0.20.1")));
    EXPECT_EQ(read_file(data / "instances" / kId), "not a folder") << "nothing written";
  }
}

}  // namespace
