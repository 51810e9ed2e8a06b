/*
 * Checks that reset_vulkan_phase rewrites dori-vulkan-state.properties in a game folder's config
 * directory so that its phase lines read idle. Each case writes a file, runs the reset and
 * compares the whole text, which also covers the lines that must survive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/launch/vulkan_state.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

TEST(VulkanState, EveryPhaseLineBecomesIdleAndTheRestIsKeptLineByLine) {
  struct Case {
    std::string before;
    std::string after;
  };
  // A line matches only if it starts with "phase=" in its first column, so "#phase=b", "phases=3"
  // and " phase=c" stay. An unfinished last line gains a newline, but an empty file stays empty.
  const std::vector<Case> cases = {
      {"phase=running\nrenderer=vulkan\n", "phase=idle\nrenderer=vulkan\n"},
      {"renderer=vulkan\nphase=running", "renderer=vulkan\nphase=idle\n"},
      {"phase=a\n#phase=b\nphase=\nphases=3\n phase=c\n", "phase=idle\n#phase=b\nphase=idle\nphases=3\n phase=c\n"},
      {"phase=running\n\nkey=value\n", "phase=idle\n\nkey=value\n"},
      {"", ""},
      // Line ends of another system lose their carriage return.
      {"a=1\r\nphase=run\r\nb=2", "a=1\nphase=idle\nb=2\n"},
      {"phase=run\r\n\r\nb=2\r", "phase=idle\n\nb=2\n"},
  };
  for (const Case& c : cases) {
    TempDir game;
    const fs::path file = game / "config" / "dori-vulkan-state.properties";
    write_file(file, c.before);
    dori_core::launch::reset_vulkan_phase(game.path());
    EXPECT_EQ(read_file(file), c.after) << c.before;
  }
}

TEST(VulkanState, AMissingFileStaysMissing) {
  TempDir game;
  dori_core::launch::reset_vulkan_phase(game.path());
  // Looking for the folder instead of the file also shows that the reset does not create config on
  // its way.
  EXPECT_FALSE(fs::exists(game / "config"));
}

}  // namespace
