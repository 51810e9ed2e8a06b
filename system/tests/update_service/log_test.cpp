/*
 * Checks the update log through real files in the fixture's home: when update.log moves to
 * update.log.1, how its time stamps read, and that a line still reaches the launcher log when its
 * folder can't be made.
 */
#include <gtest/gtest.h>

#include "dori/system/update_service/log.hpp"
#include "game_jars/fixture.hpp"
#include "scoped_env.hpp"

namespace {

namespace fs = std::filesystem;
namespace us = dori_system::update_service;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_system::testing::JarWorld;
using dori_system::testing::ScopedEnv;

class UpdateLog : public JarWorld {
 protected:
  fs::path dir() const { return us::updates_dir(env_); }
};

// The limit itself still fits: a log of exactly that size gets the line appended, one byte more
// moves it to update.log.1 and starts a new file.
TEST_F(UpdateLog, RotatesOnlyAboveTheLimit) {
  struct Case {
    std::uintmax_t size;
    bool rotated;
  };
  for (const Case c : {Case{us::kUpdateLogLimit, false}, Case{us::kUpdateLogLimit + 1, true}}) {
    SCOPED_TRACE(c.size);
    // Both files are written anew, so the second case doesn't see the first one's rotation.
    fs::remove_all(dir());
    write_file(dir() / "update.log.1", "older rotation");
    write_file(dir() / "update.log", std::string(c.size, 'x'));
    us::log(env_, "next line");
    const std::string log = read_file(dir() / "update.log");
    if (c.rotated) {
      EXPECT_EQ(read_file(dir() / "update.log.1"), std::string(c.size, 'x')) << "the older rotation is replaced";
      EXPECT_TRUE(log.starts_with("[")) << log.substr(0, 40);
      EXPECT_TRUE(log.ends_with("] next line\n"));
    } else {
      EXPECT_EQ(read_file(dir() / "update.log.1"), "older rotation");
      EXPECT_TRUE(log.starts_with(std::string(c.size, 'x')));
      EXPECT_TRUE(log.ends_with("] next line\n"));
    }
  }
}

TEST_F(UpdateLog, TimeStampsLeaveOutSecondZero) {
  // The expected texts are in UTC, so the zone is pinned before any stamp is made.
  ScopedEnv tz("TZ", std::string("UTC"));
  const std::int64_t at_minute = 1'738'332'300'000;  // 2025-01-31T14:05:00Z
  EXPECT_EQ(us::time_stamp(at_minute), "2025-01-31T14:05");
  EXPECT_EQ(us::time_stamp(at_minute + 1000), "2025-01-31T14:05:01");
  EXPECT_EQ(us::time_stamp(at_minute + 59'999), "2025-01-31T14:05:59");

  clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(at_minute)));
  us::log(env_, "two\nlines");
  EXPECT_EQ(read_file(dir() / "update.log"), "[2025-01-31T14:05] two\nlines\n");
}

TEST_F(UpdateLog, EchoedEvenWhenTheFolderCannotBeMade) {
  // A plain file at the folder's path makes creating the folder fail.
  write_file(dir(), "a file where the folder belongs");
  us::log(env_, "still seen");
  EXPECT_NE(launcher_log().find("[INFO] Updater: still seen"), std::string::npos);
  EXPECT_EQ(read_file(dir()), "a file where the folder belongs");
}

}  // namespace
