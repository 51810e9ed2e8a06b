/*
 * Checks how a profile's renderer choice is read, interpreted and stored. The tests put small text
 * files under instances/p1 of a temporary data folder, call the launch functions and compare the
 * answer or the files left behind. For chosen_renderer the game version decides which file counts:
 * dori-renderer.txt for 1.21.11 and graphics-api.txt for 26.1, both only with the mod's Vulkan
 * support, and options.txt for the other versions tried. set_renderer writes the choice to all of
 * these, so the reading side finds it for either kind of version.
 */
#include "dori/core/launch/renderer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
namespace launch = dori_core::launch;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

struct File {
  const char* name;
  const char* text;
};

TEST(Renderer, ChosenRenderer) {
  struct Case {
    const char* mc;
    bool support;
    std::vector<File> files;
    const char* expected;
  };
  // The single-word files are trimmed but matched by case, so " vulkan\n" counts and "Vulkan" does
  // not. The options.txt value also loses its quotes and may be in any case, so " VULKAN " counts,
  // while "vulkan2" fails because the whole value is compared. With two backend lines the first
  // one wins. A status of "opengl (fallback)" overrides the choice for 1.21.11, the cut-off
  // "openg" does not, and 26.1 ignores the status file.
  const std::vector<Case> cases = {
      // Without the client mod's Vulkan support these two stay on OpenGL.
      {"1.21.11", false, {{"dori-renderer.txt", "vulkan"}, {"options.txt", "preferredGraphicsBackend:\"vulkan\""}},
       "opengl"},
      {"26.1", false, {{"graphics-api.txt", "vulkan"}, {"options.txt", "preferredGraphicsBackend:\"vulkan\""}},
       "opengl"},
      // With it, the stored choice decides unless the game reported a fallback.
      {"1.21.11", true, {{"dori-renderer.txt", "vulkan"}, {"dori-renderer-status.txt", "opengl (fallback)"}},
       "opengl"},
      {"1.21.11", true, {{"dori-renderer.txt", "vulkan"}, {"dori-renderer-status.txt", "openg"}}, "vulkan"},
      {"1.21.11", true, {{"dori-renderer.txt", " vulkan\n"}}, "vulkan"},
      {"1.21.11", true, {{"dori-renderer.txt", "Vulkan"}}, "opengl"},
      {"1.21.11", true, {{"graphics-api.txt", "vulkan"}}, "opengl"},
      {"1.21.11", true, {}, "opengl"},
      {"26.1", true, {{"graphics-api.txt", "vulkan"}, {"dori-renderer-status.txt", "opengl"}}, "vulkan"},
      {"26.1", true, {{"dori-renderer.txt", "vulkan"}}, "opengl"},
      {"26.2", false, {{"options.txt", "maxFps:260\r\npreferredGraphicsBackend:\" VULKAN \"\r\n"}}, "vulkan"},
      {"26.2", false, {{"graphics-api.txt", "vulkan"}}, "opengl"},
      {"26.2", false, {}, "opengl"},
      {"27", false, {{"options.txt", "preferredGraphicsBackend:\"opengl\"\npreferredGraphicsBackend:\"vulkan\""}},
       "opengl"},
      {"1.21.4", false, {{"options.txt", "preferredGraphicsBackend:vulkan"}}, "vulkan"},
      {"1.21.4", false, {{"options.txt", "preferredGraphicsBackend:\"default\""}}, "opengl"},
      {"1.21.4", false, {{"options.txt", "preferredGraphicsBackend:\"vulkan2\""}}, "opengl"},
      {"1.21.4", false, {{"options.txt", "preferredGraphicsBackend:\"vulkan\"\r"}}, "vulkan"},
      {"1.21.4", false, {}, "opengl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mc) + (c.support ? " with support" : "") +
                 (c.files.empty() ? "" : std::string(" ") + c.files.front().text));
    // A new folder for each row, since a file left from the row before could decide the answer.
    TempDir dir;
    for (const File& f : c.files) write_file(dir / "instances" / "p1" / f.name, f.text);
    EXPECT_EQ(launch::chosen_renderer(dir.path(), "p1", c.mc, c.support), c.expected);
    // The overload taking an Env has no support argument, and this Env yields no support, so only
    // the rows without it can be compared.
    if (!c.support) {
      dori_core::Env env;
      env.data_dir = dir.path();
      EXPECT_EQ(launch::chosen_renderer(env, "p1", c.mc), c.expected);
    }
  }
}

TEST(Renderer, UnreadableFilesCountAsNoChoice) {
  TempDir dir;
  const fs::path profile = dir / "instances" / "p1";
  // A folder under the file's name exists but cannot be read as text, which makes the read fail
  // without relying on permissions.
  fs::create_directories(profile / "options.txt");
  fs::create_directories(profile / "graphics-api.txt");
  EXPECT_EQ(launch::chosen_renderer(dir.path(), "p1", "26.3", false), "opengl");
  EXPECT_EQ(launch::read_renderer_choice(dir.path(), "p1", "26.1"), "default");
  // Text that is not UTF-8 cannot be read as text either.
  write_file(profile / "dori-renderer.txt", "vulkan\xff");
  EXPECT_EQ(launch::read_renderer_choice(dir.path(), "p1", "1.21.11"), "default");
  // The name has to be free before a file can be written there; remove succeeds because the folder
  // is empty.
  fs::remove(profile / "options.txt");
  // The first line alone would give vulkan. The bad byte on the second line makes the whole file
  // count as unreadable.
  write_file(profile / "options.txt", "preferredGraphicsBackend:\"vulkan\"\n\xff");
  EXPECT_EQ(launch::chosen_renderer(dir.path(), "p1", "26.2", false), "opengl");
}

// read_renderer_choice returns the stored word trimmed but otherwise unchanged, so "OpenGL" keeps
// its capitals. Unlike chosen_renderer it goes to graphics-api.txt for 1.21.4 too, and a profile
// without the file gives "default".
TEST(Renderer, ReadChoiceComesFromTheVersionsFile) {
  TempDir dir;
  write_file(dir / "instances" / "p1" / "dori-renderer.txt", "\tvulkan \n");
  write_file(dir / "instances" / "p1" / "graphics-api.txt", "OpenGL");
  EXPECT_EQ(launch::read_renderer_choice(dir.path(), "p1", "1.21.11"), "vulkan");
  EXPECT_EQ(launch::read_renderer_choice(dir.path(), "p1", "26.1"), "OpenGL");
  EXPECT_EQ(launch::read_renderer_choice(dir.path(), "p1", "1.21.4"), "OpenGL");
  EXPECT_EQ(launch::read_renderer_choice(dir.path(), "p2", "26.1"), "default");
}

TEST(Renderer, PathsAndVersionQuestions) {
  const fs::path data = "/data";
  EXPECT_EQ(launch::options_file(data, "p1"), fs::path("/data/instances/p1/options.txt"));
  EXPECT_EQ(launch::graphics_api_file(data, "p1"), fs::path("/data/instances/p1/graphics-api.txt"));
  EXPECT_EQ(launch::graphics_api_pending_file(data, "p1"), fs::path("/data/instances/p1/graphics-api-pending.txt"));

  struct Case {
    const char* mc;
    bool offered;
    bool available;  // the client mod's Vulkan support is never there in these tests
  };
  // Being offered and being available are separate answers: 1.21.11 and 26.1 offer the choice
  // although Vulkan is missing without the mod. The match is exact for those two, so 26.1.1 is not
  // offered, while from 26.2 on the number is compared and a leading plus is accepted.
  const Case cases[] = {
      {"1.21.11", true, false}, {"26.1", true, false},  {"26.2", true, true},    {"27", true, true},
      {"1.21.4", false, false}, {"26.1.1", false, false}, {"", false, false}, {"+26.3", true, true},
  };
  TempDir dir;
  dori_core::Env env;
  env.data_dir = dir.path();
  env.game_data_dir = dir.path();
  for (const Case& c : cases) {
    EXPECT_EQ(launch::renderer_choice_offered(c.mc), c.offered) << c.mc;
    EXPECT_EQ(launch::vulkan_available(env, c.mc), c.available) << c.mc;
  }
}

class SetRenderer : public ::testing::Test {
 protected:
  fs::path profile() const { return dir_ / "instances" / "p1"; }
  // Gives nullopt for a missing file, which keeps it apart from an empty one. A folder also passes
  // fs::exists, so the tests do not ask for a name they have turned into a folder.
  std::optional<std::string> file(const std::string& name) const {
    if (!fs::exists(profile() / name)) return std::nullopt;
    return read_file(profile() / name);
  }
  TempDir dir_;
};

// The profile folder does not exist beforehand, so set_renderer has to create it. The last two
// checks read the result back through options.txt and through dori-renderer.txt.
TEST_F(SetRenderer, StoresTheChoiceInEveryFileOfAMissingProfileFolder) {
  ASSERT_TRUE(launch::set_renderer(dir_.path(), "p1", "vulkan"));
  EXPECT_EQ(file("options.txt"), "preferredGraphicsBackend:\"vulkan\"\n");
  EXPECT_EQ(file("graphics-api-pending.txt"), "vulkan");
  EXPECT_EQ(file("graphics-api.txt"), "vulkan");
  EXPECT_EQ(file("dori-renderer.txt"), "vulkan");
  EXPECT_EQ(launch::chosen_renderer(dir_.path(), "p1", "1.21.11", true), "vulkan");
  EXPECT_EQ(launch::chosen_renderer(dir_.path(), "p1", "26.2", false), "vulkan");
}

TEST_F(SetRenderer, DropsTheGameReportAndForVulkanTheVulkanState) {
  struct Case {
    const char* value;
    bool state_kept;
  };
  // Each pass writes all its input files again, so what the previous value removed or changed does
  // not matter.
  for (const Case& c : {Case{"vulkan", false}, Case{"opengl", true}, Case{"default", true}}) {
    SCOPED_TRACE(c.value);
    // The mixed line ends and the missing final newline show that the rewrite ends each line with
    // a plain newline. The backend line is replaced where it stands, between its neighbours.
    write_file(profile() / "options.txt", "fov:0.5\r\npreferredGraphicsBackend:\"x\"\nrenderDistance:8");
    // Longer than any of the new values, so leftover text would show if the file were not cut to
    // the new length.
    write_file(profile() / "graphics-api-pending.txt", "an older, longer choice");
    write_file(profile() / "dori-renderer-status.txt", "opengl");
    write_file(profile() / "config" / "dori-vulkan-state.properties", "phase=running\n");
    ASSERT_TRUE(launch::set_renderer(dir_.path(), "p1", c.value));
    EXPECT_EQ(file("options.txt"),
              "fov:0.5\npreferredGraphicsBackend:\"" + std::string(c.value) + "\"\nrenderDistance:8\n");
    EXPECT_EQ(file("graphics-api-pending.txt"), c.value);
    EXPECT_EQ(file("dori-renderer-status.txt"), std::nullopt);
    EXPECT_EQ(fs::exists(profile() / "config" / "dori-vulkan-state.properties"), c.state_kept);
  }
}

// Blocking one file at a time reveals the order of writing: options.txt, then the pending file,
// then graphics-api.txt. dori-renderer.txt and the removal of the status file come after these.
// There is no rollback, so a failed call can leave the files disagreeing.
TEST_F(SetRenderer, TheFirstFailureEndsItAndEarlierFilesStay) {
  // options.txt cannot be read: nothing else is written.
  fs::create_directories(profile() / "options.txt");
  EXPECT_FALSE(launch::set_renderer(dir_.path(), "p1", "vulkan"));
  EXPECT_EQ(file("graphics-api-pending.txt"), std::nullopt);
  EXPECT_EQ(file("graphics-api.txt"), std::nullopt);

  // graphics-api.txt cannot be written: options.txt and the pending file are.
  fs::remove(profile() / "options.txt");
  write_file(profile() / "dori-renderer-status.txt", "opengl");
  fs::create_directories(profile() / "graphics-api.txt");
  EXPECT_FALSE(launch::set_renderer(dir_.path(), "p1", "vulkan"));
  EXPECT_EQ(file("options.txt"), "preferredGraphicsBackend:\"vulkan\"\n");
  EXPECT_EQ(file("graphics-api-pending.txt"), "vulkan");
  EXPECT_EQ(file("dori-renderer.txt"), std::nullopt);
  EXPECT_EQ(file("dori-renderer-status.txt"), "opengl");
}

// set_options_backend changes options.txt alone and does not create the other choice files.
TEST_F(SetRenderer, OptionsBackendLineOnly) {
  write_file(profile() / "options.txt", "preferredGraphicsBackend:\"vulkan\"\nfov:0.5");
  ASSERT_TRUE(launch::set_options_backend(dir_.path(), "p1", "opengl"));
  EXPECT_EQ(file("options.txt"), "preferredGraphicsBackend:\"opengl\"\nfov:0.5\n");
  EXPECT_EQ(file("graphics-api.txt"), std::nullopt);
  EXPECT_EQ(file("graphics-api-pending.txt"), std::nullopt);
}

}  // namespace
