/*
 * Builds a temporary data folder for each case, writes the given files into the profile p1, and
 * compares the string from chosen_renderer with the expected renderer. In these cases "vulkan"
 * comes only from the preferredGraphicsBackend line of options.txt, and whatever gives no valid
 * choice ends as "opengl".
 */
#include "dori/core/renderer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

TEST(Renderer, ChosenRenderer) {
  struct File {
    const char* name;
    const char* text;
  };
  struct Case {
    const char* mc;
    std::vector<File> files;
    const char* expected;
  };
  // The value is trimmed and compared without case, so " VULKAN " before a CRLF counts, as does
  // vulkan without quotes. It must match whole: "vulkan2" gives opengl. Of two
  // preferredGraphicsBackend lines the first wins, and graphics-api.txt alone changes nothing on
  // 26.2.
  const std::vector<Case> cases = {
      // Without the client mod's Vulkan support these two stay on OpenGL.
      {"1.21.11", {{"dori-renderer.txt", "vulkan"}, {"options.txt", "preferredGraphicsBackend:\"vulkan\""}}, "opengl"},
      {"26.1", {{"graphics-api.txt", "vulkan"}, {"options.txt", "preferredGraphicsBackend:\"vulkan\""}}, "opengl"},
      {"26.2", {{"options.txt", "maxFps:260\r\npreferredGraphicsBackend:\" VULKAN \"\r\n"}}, "vulkan"},
      {"26.2", {{"graphics-api.txt", "vulkan"}}, "opengl"},
      {"26.2", {}, "opengl"},
      {"27", {{"options.txt", "preferredGraphicsBackend:\"opengl\"\npreferredGraphicsBackend:\"vulkan\""}}, "opengl"},
      {"1.21.4", {{"options.txt", "preferredGraphicsBackend:vulkan"}}, "vulkan"},
      {"1.21.4", {{"options.txt", "preferredGraphicsBackend:\"default\""}}, "opengl"},
      {"1.21.4", {{"options.txt", "preferredGraphicsBackend:\"vulkan2\""}}, "opengl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mc) + (c.files.empty() ? "" : std::string(" ") + c.files.back().text));
    TempDir dir;
    dori_core::Env env;
    env.data_dir = dir.path();
    for (const File& f : c.files) write_file(dir / "instances" / "p1" / f.name, f.text);
    EXPECT_EQ(dori_core::launch::chosen_renderer(env, "p1", c.mc), c.expected);
  }
}

TEST(Renderer, UnreadableOptionsCountAsNoChoice) {
  TempDir dir;
  dori_core::Env env;
  env.data_dir = dir.path();
  // A folder in the place of options.txt cannot be read as a file, whatever rights the test runs
  // with.
  fs::create_directories(dir / "instances" / "p1" / "options.txt");
  EXPECT_EQ(dori_core::launch::chosen_renderer(env, "p1", "26.3"), "opengl");
}

}  // namespace
