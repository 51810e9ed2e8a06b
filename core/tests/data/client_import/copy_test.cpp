/*
 * Checks the copying of a folder into a profile and the adapters that turn the progress of one
 * step into progress of the whole import. A copy keeps files the profile already has, does not
 * follow links on either side, and goes on after a file that fails, which it logs. Progress
 * arrives through a plain function and a context pointer, collected here in a vector.
 */
#include "dori/core/data/client_import/copy.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log_capture.hpp"

namespace dori_core::data::client_import {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

// The context is the vector handed over with the callback; a plain function pointer cannot carry
// it by itself.
void record(void* context, double fraction) { static_cast<std::vector<double>*>(context)->push_back(fraction); }

class CopyFolder : public ::testing::Test {
 protected:
  fs::path source() const { return dir_ / "source"; }
  fs::path profile() const { return dir_ / "profile"; }
  dori::Status copy() { return copy_folder(source(), profile(), "config", &record, &calls_); }

  TempDir dir_;
  std::vector<double> calls_;
};

TEST_F(CopyFolder, ReportsAfterEachFourMebibytesWhenAllIsDoneAndAtTheEnd) {
  // These 3 MiB stay below the reporting step of 4 MiB. With the second file the sum is 5 of 5
  // MiB, which reports 1.0, and the end of the copy reports 1.0 once more.
  write_file(source() / "big.bin", std::string(3u << 20, 'a'));
  write_file(source() / "deep/small.bin", std::string(2u << 20, 'b'));
  ASSERT_TRUE(copy());
  EXPECT_EQ(calls_, (std::vector<double>{1.0, 1.0})) << "nothing after the first file";
  EXPECT_EQ(fs::file_size(profile() / "config/big.bin"), 3u << 20);
  EXPECT_EQ(read_file(profile() / "config/deep/small.bin"), std::string(2u << 20, 'b'));
}

TEST_F(CopyFolder, EmptyMissingAndExistingFilesAndLinks) {
  ASSERT_TRUE(copy());
  EXPECT_TRUE(calls_.empty()) << "a missing source is no work";
  fs::create_directories(source());
  ASSERT_TRUE(copy());
  // A folder that exists but is empty still reports its end, unlike a missing one.
  EXPECT_EQ(calls_, (std::vector<double>{1.0}));

  calls_.clear();
  write_file(source() / "keep.txt", "theirs");
  write_file(source() / "new.txt", "new");
  write_file(dir_ / "outside/secret.txt", "secret");
  fs::create_symlink(dir_ / "outside/secret.txt", source() / "link.txt");
  fs::create_directory_symlink(dir_ / "outside", source() / "linked-dir");
  write_file(profile() / "config/keep.txt", "mine");
  ASSERT_TRUE(copy());
  EXPECT_EQ(read_file(profile() / "config/keep.txt"), "mine") << "never replaced";
  EXPECT_EQ(read_file(profile() / "config/new.txt"), "new");
  // symlink_status looks at the entry itself, so a copied link would be noticed even if its target
  // were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(profile() / "config/link.txt")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(profile() / "config/linked-dir")));
  EXPECT_EQ(calls_.back(), 1.0);
}

TEST_F(CopyFolder, AFileThatCannotBeCopiedIsLoggedAndTheRestGoesOn) {
  LogCapture log;
  write_file(source() / "sub/a.txt", "a");
  write_file(source() / "b.txt", "b");
  write_file(profile() / "config/sub", "a file where the folder would go");
  // The copy still counts as a success although one file failed; the log is where the failure
  // shows.
  ASSERT_TRUE(copy());
  EXPECT_EQ(read_file(profile() / "config/b.txt"), "b");
  EXPECT_EQ(log.count("[INFO] Import: couldn't copy " + (source() / "sub/a.txt").string() + " ("), 1u)
      << testing::PrintToString(log.lines());
  EXPECT_TRUE(log.has("[INFO] Import: 1 file(s) from " + source().string() +
                      " couldn't be copied (in use or no permission)"));
}

TEST_F(CopyFolder, NothingIsWrittenThroughALinkInsideTheProfile) {
  write_file(source() / "options.json", "x");
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directories(profile());
  // The target folder itself is the link, so following it would put files outside the profile.
  fs::create_directory_symlink(dir_ / "elsewhere", profile() / "config");
  LogCapture log;
  ASSERT_TRUE(copy());
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere/options.json"));
  // The refused file is reported like any other that could not be copied.
  EXPECT_EQ(log.count("[INFO] Import: couldn't copy"), 1u);
}

TEST(ImportAdapters, StepsMapOntoTheWholeImport) {
  ImportProgress shared;
  std::vector<double> overall;
  std::vector<std::string> texts;
  shared.progress = [&](double f) { overall.push_back(f); };
  shared.status = [&](std::string_view t) { texts.emplace_back(t); };
  // Two of eight units are done and the worlds step weighs three, so half of it gives (2 + 0.5 *
  // 3) / 8 = 0.4375.
  shared.total = 8;
  shared.add(2);
  StepAdapter worlds{&shared, 3};
  world_copy_progress(&worlds, 0.5);
  EXPECT_EQ(overall, (std::vector<double>{0.4375}));
  EXPECT_EQ(texts, (std::vector<std::string>{"Worlds  \u00b7  50%"}));

  StepAdapter plain{&shared, 1};
  step_progress(&plain, 2.0);  // clamped to the step
  step_progress(&plain, -1.0);
  // 2.0 counts as 1.0 and gives (2 + 1) / 8 = 0.375; -1.0 counts as 0 and gives 2 / 8 = 0.25.
  // Reports do not add up: the finished part moves through add alone.
  EXPECT_EQ(overall, (std::vector<double>{0.4375, 0.375, 0.25}));
  // 12.5 percent; rounding halves to even would show 12.
  world_copy_progress(&worlds, 0.125);
  EXPECT_EQ(texts.back(), "Worlds  \u00b7  13%") << "halves upward";
  // Now 12 of 8 units are done, so the uncapped result would exceed 1.
  shared.add(10);
  step_progress(&plain, 1.0);
  EXPECT_EQ(overall.back(), 1.0) << "capped";
}

}  // namespace
}  // namespace dori_core::data::client_import
