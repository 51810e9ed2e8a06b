/*
 * Reads the list of active modules from a game folder and checks both the parsing and the refusal
 * of files that are not plain, small and inside that folder. Both tests are tables that build a
 * fresh temporary game folder for each case, put something at
 * config/dado-divovu/active-modules.txt and compare what read_active_modules returns. An empty
 * list and no list are different answers throughout: the first means the file was read and named
 * nothing, the second that there was nothing usable to read.
 */
#include "dori/launcher/data/active_modules.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::app {
namespace {

namespace fs = std::filesystem;
using Names = std::optional<std::vector<std::string>>;

// One invalid UTF-8 byte voids the whole file, so the good line "Zoom" before it is dropped as
// well. The last line needs no line break.
TEST(ActiveModules, TrimmedNonEmptyLinesInFileOrder) {
  const struct {
    const char* name;
    std::optional<std::string> file;
    Names want;
  } cases[] = {
      {"lines", "Zoom\n\n  Freelook \r\nHud", std::vector<std::string>{"Zoom", "Freelook", "Hud"}},
      {"carriage returns", "Zoom\r\nHud\r\n", std::vector<std::string>{"Zoom", "Hud"}},
      {"empty", "", std::vector<std::string>{}},
      {"not UTF-8", "Zoom\n\xff\xfe\n", std::nullopt},
      {"missing", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    dori::testsupport::TempDir game;
    // The "missing" case writes nothing, so even the folders above the file are absent.
    if (c.file) dori::testsupport::write_file(game / "config/dado-divovu/active-modules.txt", *c.file);
    EXPECT_EQ(read_active_modules(game.path()), c.want) << c.name;
  }
}

// The game writes the file: a link, a FIFO, a device or a huge file give
// nothing, at once.
TEST(ActiveModules, OnlyASmallRegularFileOfTheGameFolderIsRead) {
  dori::testsupport::TempDir outside;
  dori::testsupport::write_file(outside / "secret", "PRIVATE KEY\n");
  // The target for the linked folder. Its active-modules.txt is a regular file, so looking at the
  // last part of the path alone would not notice the link.
  fs::create_directories(outside / "dado-divovu");
  dori::testsupport::write_file(outside / "dado-divovu/active-modules.txt", "PRIVATE KEY\n");
  const struct {
    const char* name;
    std::function<void(const fs::path& file)> plant;
  } cases[] = {
      {"a link", [&](const fs::path& file) { fs::create_symlink(outside / "secret", file); }},
      {"a linked folder",
       [&](const fs::path& file) {
         // fs::remove takes a folder only while it is empty, which holds here because nothing has
         // been planted yet; the link then takes over its name.
         fs::remove(file.parent_path());
         fs::create_directory_symlink(outside / "dado-divovu", file.parent_path());
       }},
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"/dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
      {"over 64 KiB", [](const fs::path& file) { dori::testsupport::write_file(file, std::string(65 * 1024, 'a')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dori::testsupport::TempDir game;
    const fs::path file = game / "config/dado-divovu/active-modules.txt";
    fs::create_directories(file.parent_path());
    c.plant(file);
    // Opening a FIFO for reading waits for a writer, and /dev/zero has no end, so a plain open and
    // read would not come back within the second.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(read_active_modules(game.path()), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  }
}

}  // namespace
}  // namespace dori_launcher::app
