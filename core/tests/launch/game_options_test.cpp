/*
 * Checks how a profile's options.txt is read and rewritten, first through the line helpers and
 * then through the steps that edit it at launch. Tests prepare files in a temporary folder, call
 * one function and compare the resulting bytes, so line endings and untouched files count too. A
 * directory named options.txt serves as the usual way to provoke a failure. The launch steps are
 * judged by what they leave behind: the file, a marker or pending file, and log lines.
 */
#include "dori/core/launch/game_options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dori/core/launch/renderer.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace dori_core::launch;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using Lines = std::vector<std::string>;

constexpr const char* kFirstRunInfo = "[INFO] New profile: unlimited FPS and VSync off as starting video settings";

// Keeps a missing file apart from an empty one, which matters where a step must not create
// options.txt.
std::optional<std::string> file_or_none(const fs::path& p) {
  if (!fs::exists(p)) return std::nullopt;
  return read_file(p);
}

TEST(GameOptions, ReadSplitsAtLineFeeds) {
  struct Case {
    std::optional<std::string> file;
    Lines lines;
  };
  // A line feed ends a line, and one carriage return directly before it is dropped: "a:1\r\r\n"
  // keeps the first of its two. A carriage return elsewhere is ordinary text. A final line feed
  // adds no empty line, and a missing file reads as an empty list, not as an error.
  const std::vector<Case> cases = {
      {std::nullopt, {}},
      {"", {}},
      {"a:1", {"a:1"}},
      {"a:1\nb:2\n", {"a:1", "b:2"}},
      {"a:1\r\nb:2\r\n", {"a:1", "b:2"}},
      {"a:1\rb:2\r", {"a:1\rb:2\r"}},
      {"a:1\r\r\nb:2", {"a:1\r", "b:2"}},
      {"a:1\n\nb:2", {"a:1", "", "b:2"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.file) write_file(dir / "options.txt", *c.file);
    auto lines = read_lines(dir.path(), "options.txt");
    ASSERT_TRUE(lines) << lines.error().full();
    EXPECT_EQ(*lines, c.lines) << (c.file ? *c.file : "(missing)");
  }
}

TEST(GameOptions, ReadFailureOtherThanMissingIsAnError) {
  TempDir dir;
  // A directory exists under the name but cannot be read as a file, so this error differs from
  // "not found". Treating it as an empty list would let set_option_line go on to write.
  fs::create_directories(dir / "options.txt");
  EXPECT_FALSE(read_lines(dir.path(), "options.txt"));
  EXPECT_FALSE(set_option_line(dir.path(), "options.txt", "a:", "a:1"));

  // Text that is not UTF-8 is a failure too, and the file is left as it was.
  write_file(dir / "latin1" / "options.txt", "lang:fran\xe7" "ais\n");
  EXPECT_FALSE(read_lines(dir.path(), "latin1/options.txt"));
  EXPECT_FALSE(set_option_line(dir.path(), "latin1/options.txt", "a:", "a:1"));
  EXPECT_EQ(read_file(dir / "latin1" / "options.txt"), "lang:fran\xe7" "ais\n");

  // The game writes the file: one larger than any options file is no list
  // of lines (a file of line feeds would cost 32 times its size), and is
  // left as it was.
  const std::string line_feeds((1u << 20) + 1, '\n');
  write_file(dir / "huge" / "options.txt", line_feeds);
  EXPECT_FALSE(read_lines(dir.path(), "huge/options.txt"));
  EXPECT_FALSE(set_option_line(dir.path(), "huge/options.txt", "a:", "a:1"));
  EXPECT_EQ(read_file(dir / "huge" / "options.txt"), line_feeds);
}

TEST(GameOptions, WriteCreatesTheFolderAndReplacesTheFileThroughATemporary) {
  TempDir dir;
  const fs::path profile = dir / "new" / "profile";
  ASSERT_TRUE(write_lines(profile, "options.txt", {"a:1", "", "b:2"}));
  // Every line gets a line feed, the last one included, and an empty list gives an empty file.
  EXPECT_EQ(read_file(profile / "options.txt"), "a:1\n\nb:2\n");
  ASSERT_TRUE(write_lines(profile, "options.txt", {"c:3"}));
  EXPECT_EQ(read_file(profile / "options.txt"), "c:3\n");
  ASSERT_TRUE(write_lines(profile, "options.txt", {}));
  EXPECT_EQ(read_file(profile / "options.txt"), "");
  // The name may contain a subfolder, which is created along with the profile folder.
  ASSERT_TRUE(write_lines(dir / "other", "config/servers.txt", {"x"}));
  EXPECT_EQ(read_file(dir / "other" / "config" / "servers.txt"), "x\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(profile), fs::directory_iterator()), 1) << "no temporary file stays";

  // A failed rename leaves the target untouched and removes the temporary.
  fs::create_directories(dir / "blocked" / "options.txt" / "inside");
  EXPECT_FALSE(write_lines(dir / "blocked", "options.txt", {"a:1"}));
  EXPECT_TRUE(fs::is_directory(dir / "blocked" / "options.txt" / "inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "blocked"), fs::directory_iterator()), 1);
}

TEST(GameOptions, SetReplacesEveryMatchingLineOrAppends) {
  struct Case {
    std::optional<std::string> before;
    std::string after;
  };
  // The key must stand at the start of the line, with its colon and in the same case, so "xkey:1",
  // "key" and "Key:1" are kept and a new line is appended. Duplicates are all replaced, which
  // leaves no old value for the game to pick up. Rewriting turns CRLF endings into plain line
  // feeds.
  const std::vector<Case> cases = {
      {std::nullopt, "key:new\n"},
      {"a:1\nb:2\n", "a:1\nb:2\nkey:new\n"},
      {"key:old\na:1\nkey:older", "key:new\na:1\nkey:new\n"},
      {"xkey:1\nkey", "xkey:1\nkey\nkey:new\n"},
      {"Key:1\r\na:2\r\n", "Key:1\na:2\nkey:new\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.before) write_file(dir / "options.txt", *c.before);
    ASSERT_TRUE(set_option_line(dir.path(), "options.txt", "key:", "key:new"));
    EXPECT_EQ(read_file(dir / "options.txt"), c.after);
  }
}

TEST(GameOptions, SetOptionLineOnAProfileWithoutOptions) {
  TempDir dir;
  const fs::path profile = dir / "instances" / "p1";
  const fs::path file = profile / "options.txt";
  ASSERT_TRUE(set_option_line(profile, "options.txt", "renderDistance:", "renderDistance:16"));
  EXPECT_EQ(read_file(file), "renderDistance:16\n");

  write_file(file, "renderDistance:8\nfov:0.5\nrenderDistance:32");
  ASSERT_TRUE(set_option_line(profile, "options.txt", "renderDistance:", "renderDistance:16"));
  EXPECT_EQ(read_file(file), "renderDistance:16\nfov:0.5\nrenderDistance:16\n");
}

TEST(GameOptions, SarcioJar) {
  struct Case {
    std::vector<const char*> names;
    bool found;
  };
  // A name matches when it begins with "sarcio" and ends in ".jar", in any case. A disabled jar
  // fails at the end of the name, "my-sarcio.jar" at its beginning.
  const std::vector<Case> cases = {
      {{"Sarcio-1.2.jar"}, true},
      {{"sodium.jar", "SARCIO.JAR"}, true},
      {{"sarcio-1.2.jar.disabled"}, false},
      {{"my-sarcio.jar"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directories(dir / "mods");
    for (const char* name : c.names) write_file(dir / "mods" / name, "jar");
    EXPECT_EQ(has_sarcio_jar(dir / "mods"), c.found) << (c.names.empty() ? "(empty)" : c.names.front());
  }
  TempDir dir;
  EXPECT_FALSE(has_sarcio_jar(dir / "missing"));
  // This name would match in a real folder, so the false result below can only come from the link.
  write_file(dir / "elsewhere" / "sarcio-1.0.jar", "x");
  fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
  EXPECT_FALSE(has_sarcio_jar(dir / "linked")) << "a linked folder is not listed";
}

TEST(GameOptions, FirstRunVideoSettings) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    bool legacy;
    std::optional<std::string> after;  // nothing: file stays missing
    bool info;
  };
  // Only missing keys are added, at the end and in a fixed order, and the last two only for legacy
  // versions. Values already present stay: with enableVsync:true in the file, just maxFps:260 is
  // added.
  const std::vector<Case> cases = {
      {"new profile", std::nullopt, false, "maxFps:260\nenableVsync:false\n", true},
      {"new legacy profile", std::nullopt, true,
       "maxFps:260\nenableVsync:false\nrenderClouds:fast\nentityShadows:false\n", true},
      {"fps already set", "maxFps:120\nenableVsync:true\n", false, "maxFps:120\nenableVsync:true\n", false},
      {"vsync already set", "enableVsync:true\nfov:0.5", false, "enableVsync:true\nfov:0.5\nmaxFps:260\n", true},
      {"legacy with clouds", "renderClouds:true", true,
       "renderClouds:true\nmaxFps:260\nenableVsync:false\nentityShadows:false\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A new capture for each case keeps the message of an earlier profile from satisfying this
    // one.
    LogCapture log;
    const fs::path profile = dir / "instances" / "p1";
    if (c.before) write_file(profile / "options.txt", *c.before);
    apply_first_run_options(profile, c.legacy);
    EXPECT_EQ(file_or_none(profile / "options.txt"), c.after);
    EXPECT_EQ(log.has(kFirstRunInfo), c.info);
    // The marker is written even when nothing had to be added, so a player's later changes are not
    // touched again.
    EXPECT_EQ(file_or_none(profile / "dori-first-run-options.done"), "1");
  }
}

TEST(GameOptions, FirstRunRunsOnceAndRetriesAfterAFailure) {
  TempDir dir;
  const fs::path profile = dir / "p1";
  // The marker alone stops the step, even though the profile has no options.txt.
  write_file(profile / "dori-first-run-options.done", "1");
  apply_first_run_options(profile, true);
  EXPECT_FALSE(fs::exists(profile / "options.txt"));

  const fs::path broken = dir / "p2";
  fs::create_directories(broken / "options.txt");
  {
    LogCapture log;
    apply_first_run_options(broken, false);
    EXPECT_EQ(log.count("[WARN] Couldn't write the starting video settings: "), 1u);
    EXPECT_FALSE(fs::exists(broken / "dori-first-run-options.done"));
  }
  // The directory is empty, so remove can delete it. With no marker left by the failed attempt,
  // the next call tries again.
  fs::remove(broken / "options.txt");
  apply_first_run_options(broken, false);
  EXPECT_EQ(read_file(broken / "options.txt"), "maxFps:260\nenableVsync:false\n");
  EXPECT_TRUE(fs::exists(broken / "dori-first-run-options.done"));
}

TEST(GameOptions, PendingGraphicsApiIsMovedIntoOptions) {
  TempDir dir;
  const fs::path data = dir.path();
  const fs::path profile = data / "instances" / "p1";
  EXPECT_EQ(graphics_api_pending_file(data, "p1"), profile / "graphics-api-pending.txt");

  apply_pending_graphics_api(data, "p1");
  EXPECT_FALSE(fs::exists(profile / "options.txt"));

  write_file(profile / "options.txt", "preferredGraphicsBackend:\"opengl\"\nfov:0.5");
  // The surrounding blanks are trimmed and the value gets quotes, so "  vulkan \n" becomes
  // preferredGraphicsBackend:"vulkan". The pending file goes away afterwards, or it would override
  // a later choice on the next launch.
  write_file(profile / "graphics-api-pending.txt", "  vulkan \n");
  apply_pending_graphics_api(data, "p1");
  EXPECT_EQ(read_file(profile / "options.txt"), "preferredGraphicsBackend:\"vulkan\"\nfov:0.5\n");
  EXPECT_FALSE(fs::exists(profile / "graphics-api-pending.txt"));
}

TEST(GameOptions, PendingGraphicsApiStaysWhenOptionsCannotBeWritten) {
  TempDir dir;
  const fs::path profile = dir / "instances" / "p1";
  fs::create_directories(profile / "options.txt");
  write_file(profile / "graphics-api-pending.txt", "vulkan");
  // The pending choice may be deleted only after options.txt has been written. Otherwise a failed
  // write would lose it.
  apply_pending_graphics_api(dir.path(), "p1");
  EXPECT_EQ(read_file(profile / "graphics-api-pending.txt"), "vulkan");
}

TEST(GameOptions, LegacyVersionsUseJavasNetworkTransport) {
  struct Case {
    const char* name;
    bool legacy;
    std::optional<std::string> before;
    const char* mod;  // a file in mods, or nullptr
    std::optional<std::string> after;
  };
  // If the first transport line is already off, the file is not rewritten: the second line and the
  // missing final line feed both stay. A matching jar in mods also leaves the setting alone, and a
  // modern version does not even get an options.txt.
  const std::vector<Case> cases = {
      {"native transport on", true, "a:1\nuseNativeTransport:true", nullptr, "a:1\nuseNativeTransport:false\n"},
      {"no line", true, std::nullopt, nullptr, "useNativeTransport:false\n"},
      {"first line already off", true, "useNativeTransport:false\nuseNativeTransport:true", nullptr,
       "useNativeTransport:false\nuseNativeTransport:true"},
      {"sarcio jar", true, "useNativeTransport:true", "Sarcio-1.2.JAR", "useNativeTransport:true"},
      {"not a sarcio jar", true, "useNativeTransport:true", "sarcio-1.2.jar.disabled", "useNativeTransport:false\n"},
      {"modern version", false, "useNativeTransport:true", nullptr, "useNativeTransport:true"},
      {"modern version without options", false, std::nullopt, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.before) write_file(dir / "options.txt", *c.before);
    if (c.mod) write_file(dir / "mods" / c.mod, "jar");
    // The legacy flag decides, not the version text: the modern cases pass "1.8.9" too and still
    // change nothing.
    apply_java_network_transport(dir.path(), c.legacy, "1.8.9");
    EXPECT_EQ(file_or_none(dir / "options.txt"), c.after);
  }
}

TEST(GameOptions, NetworkTransportFailureIsLogged) {
  TempDir dir;
  LogCapture log;
  // The step returns nothing to check here, so the single warning, which names the version it was
  // given, is how the failure shows.
  fs::create_directories(dir / "options.txt");
  apply_java_network_transport(dir.path(), true, "1.9.4");
  EXPECT_EQ(log.count("[WARN] Couldn't switch Minecraft 1.9.4 to Java's network transport: "), 1u);
}

}  // namespace
