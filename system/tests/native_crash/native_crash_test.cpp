/*
 * Runs the check for a crash of the previous run against real files in temporary folders. The
 * fixture tests plant logs with chosen names, texts and modification times, call
 * check_previous_run, and look at the returned flag, the path handed over by previous_crash and
 * the marker file with its version and library. Taking a crash empties the slot that the check
 * filled, so each check is followed by one take at most where the path matters. The last test does
 * without the fixture: a child process dies of a real signal, and the parent runs the check on the
 * log it left.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/system/native_crash/native_crash.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"
#include "scoped_env.hpp"

namespace {

namespace fs = std::filesystem;
namespace nc = dori_system::native_crash;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_system::testing::ScopedEnv;

// The path of the crash log the check found, taken.
std::optional<fs::path> taken_path() {
  // The call itself consumes the crash, so a second call after the same check returns nullopt.
  auto crash = nc::previous_crash();
  if (!crash) return std::nullopt;
  return crash->path;
}

// In milliseconds, and a whole number of seconds, so the division by 1000 in set_age loses
// nothing.
constexpr std::int64_t kNow = 1'750'000'000'000;
constexpr std::int64_t kDay = 86'400'000;

// Gives each test its own home and temporary folder. Member order matters: tmpdir_ reads the path
// of tmp_, and the constructor body asks for the data folder only after home_ exists.
class CrashCheck : public ::testing::Test {
 protected:
  CrashCheck() {
    env_.launcher_version = "1.6.3";
    env_.data_dir = dori_core::files::data_root(false);
    // File times are computed from kNow, so the clock has to stand at the same instant for a log
    // to have the age a test asks for.
    clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(kNow)));
    // Properties outlive a single test and a found graphics crash leaves this one at "true", so it
    // is reset before each test.
    dori_system::properties::set("dori.no3d", "");
  }
  // A crash log in `dir` modified `age` milliseconds before now.
  fs::path crash(const fs::path& dir, const std::string& name, const std::string& text, std::int64_t age = kDay) {
    const fs::path path = dir / name;
    write_file(path, text);
    // Writing stamps the file with the real time, so the age must be set after it.
    set_age(path, age);
    return path;
  }
  // Modified `age` milliseconds before now.
  static void set_age(const fs::path& path, std::int64_t age) {
    const std::int64_t at = kNow - age;
    // Access and modification time, in whole seconds. Two logs given the same age get exactly
    // equal times, which the tie between logs relies on.
    const timespec times[2] = {{at / 1000, 0}, {at / 1000, 0}};
    // Flag 0 follows symbolic links: for a planted link, the log it points to gets the new time.
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  fs::path logs() const { return dori_core::files::data_dir(env_) / "logs"; }
  // "(none)" keeps a missing marker apart from one that exists but is empty.
  std::string marker() const {
    return fs::exists(nc::safe_graphics_path(env_)) ? read_file(nc::safe_graphics_path(env_)) : "(none)";
  }

  dori::testsupport::TempHome home_;
  dori::testsupport::TempDir tmp_;
  ScopedEnv tmpdir_{"TMPDIR", tmp_.path().string()};
  dori::testsupport::FakeClock clock_;
  dori_core::Env env_;
};

TEST_F(CrashCheck, OnlyThisLaunchersRecentUnreportedLogsCount) {
  const std::string ours = "# A fatal error has been detected by Dori Client Launcher\nC  [libGLX_mesa.so.0+0x10]";
  // No digits, a letter after the digits, and upper case: the text would qualify, so the name
  // alone rules these out.
  for (const char* name : {"hs_err_pid.log", "hs_err_pid12a.log", "HS_ERR_PID12.LOG"}) crash(home_.path(), name, ours);
  // Names a graphics library and is only a second old, but does not mention the launcher.
  crash(home_.path(), "hs_err_pid7.log", "a crash of another program in libGL", 1000);
  // Too old at 15 days, while other tests here accept logs of 3 days.
  crash(tmp_.path(), "hs_err_pid8.log", ours, 15 * kDay);
  const fs::path reported = crash(logs(), "hs_err_pid9.log", ours, 1000);
  // The list has CRLF line ends and an unrelated first entry, so the path must match without its
  // '\r' and on a later line.
  write_file(nc::reported_list_path(env_), "/elsewhere\r\n" + reported.string() + "\r\n");
  EXPECT_FALSE(nc::check_previous_run(env_));
  EXPECT_FALSE(nc::previous_crash());
  EXPECT_EQ(marker(), "(none)");

  // This text identifies the launcher by another name than `ours` does, and its library is
  // recognised by the start of "libnvidia-glcore.so".
  const fs::path found = crash(tmp_.path(), "hs_err_pid10.log", "dado-divovu-launcher 1.6.3\nC  [libnvidia-glcore.so+0x4]");
  EXPECT_TRUE(nc::check_previous_run(env_));
  EXPECT_EQ(taken_path(), found);
  EXPECT_FALSE(nc::previous_crash()) << "taking it empties the slot";
  EXPECT_EQ(marker(), "1.6.3 libnvidia");
  EXPECT_EQ(dori_system::properties::get("dori.no3d"), "true");
}

TEST_F(CrashCheck, TheNewestWinsAndTheFirstOfEqualTimes) {
  // The oldest log loses although it sits in the folder searched first; the two after it share one
  // time, so only the search order decides between them.
  crash(home_.path(), "hs_err_pid1.log", "net.dori-client.launcher in libEGL", 3 * kDay);
  crash(home_.path(), "hs_err_pid2.log", "Dori Client Launcher in libGLX and libnvidia", kDay);
  crash(logs(), "hs_err_pid3.log", "Dori Client Launcher in libvulkan", kDay);
  EXPECT_TRUE(nc::check_previous_run(env_));
  EXPECT_EQ(taken_path(), home_.path() / "hs_err_pid2.log") << "home is searched before the logs folder";
  EXPECT_EQ(marker(), "1.6.3 libGL") << "libGL comes first in the table and is part of libGLX";
}

TEST_F(CrashCheck, OnlyRegularFilesOfThisUserCount) {
  const std::string ours = "Dori Client Launcher\nC  [libGL.so.1+0x10]";
  // Ours, and older than anything planted: the check settles on it.
  const fs::path kept = crash(home_.path(), "hs_err_pid1.log", "Dori Client Launcher, no library named", 3 * kDay);
  // It has a matching name and is newer than `kept`, yet lies in a subfolder of home, so it is
  // reachable only through the planted link.
  const fs::path elsewhere = crash(home_.path() / "elsewhere", "hs_err_pid2.log", ours);
  const fs::path planted = tmp_.path() / "hs_err_pid4242.log";
  struct Case {
    const char* what;
    bool as_root;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a FIFO", false, [&] { ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0); }},
      {"a link to a crash log", false, [&] { fs::create_symlink(elsewhere, planted); }},
      {"another user's crash log", true,
       [&] {
         write_file(planted, ours);
         // Giving a file away needs root, hence as_root; other users skip this case.
         ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.as_root && ::geteuid() != 0) continue;
    fs::remove(nc::safe_graphics_path(env_));
    c.plant();
    // Two days newer than `kept` and naming libGL: if the planted file were accepted, the flag,
    // the path and the marker would all change.
    set_age(planted, kDay);
    // Opening a FIFO for reading can block until a writer comes. On a thread of its own such a
    // check becomes a reported failure instead of a hung test.
    auto check = std::async(std::launch::async, [&] { return nc::check_previous_run(env_); });
    if (check.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
      ADD_FAILURE() << "the check waits on the planted file";
      // A writer lets a reader blocked in open go on.
      dori::UniqueFd writer(::open(planted.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    // get() waits without limit, so it has to come after the writer above has freed a blocked
    // check.
    EXPECT_FALSE(check.get());
    EXPECT_EQ(taken_path(), kept);
    EXPECT_EQ(marker(), "(none)");
    fs::remove(planted);
  }
}

TEST_F(CrashCheck, OnlyTheFirst200000BytesAreRead) {
  // One offset lies inside the first 200'000 bytes and one beyond them, in a text of about five
  // million.
  const std::pair<std::size_t, const char*> cases[] = {{199'000, "1.6.3 libGL"}, {300'000, "(none)"}};
  for (const auto& [at, expected] : cases) {
    SCOPED_TRACE(at);
    std::string text = "Dori Client Launcher\n" + std::string(5'000'000, 'x');
    // Replaces five characters with five, so the length and the offsets stay as they were.
    text.replace(at, 5, "libGL");
    const fs::path log = crash(tmp_.path(), "hs_err_pid5.log", text);
    fs::remove(nc::safe_graphics_path(env_));
    nc::check_previous_run(env_);
    const auto taken = nc::previous_crash();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->path, log);
    EXPECT_EQ(taken->head, text.substr(0, 200'000)) << "the offer gets what was read";
    EXPECT_EQ(marker(), expected);
  }
}

TEST_F(CrashCheck, TheMarkerBelongsToOneVersion) {
  struct Case {
    const char* marker;
    bool on;
    bool kept;
  };
  // No log exists here, so the flag comes from the marker alone. "1.6" is a prefix of "1.6.3" and
  // still no match; a marker of another version is also deleted.
  const Case cases[] = {{"1.6.3 libGL", true, true}, {"1.6.2 libGL", false, false}, {"1.6 libGL", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    write_file(nc::safe_graphics_path(env_), c.marker);
    EXPECT_EQ(nc::check_previous_run(env_), c.on);
    EXPECT_EQ(fs::exists(nc::safe_graphics_path(env_)), c.kept);
  }
  // The prefix the other way round: the running version is now the shorter one.
  env_.launcher_version = "1.6";
  write_file(nc::safe_graphics_path(env_), "1.6.3 libGL");
  EXPECT_FALSE(nc::check_previous_run(env_));
}

TEST(CrashLog, AFatalSignalLeavesACrashLogTheCheckFinds) {
  // The death test runs this test again in a new process, which writes into
  // the folder this one made.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr const char* kShared = "DORI_TEST_CRASH_DATA";
  std::optional<dori::testsupport::TempDir> made;
  fs::path data;
  // Set only in the rerun process, which then leaves `made` empty; the folder stays owned by the
  // process that created it.
  if (const char* inherited = std::getenv(kShared)) {
    data = inherited;
  } else {
    made.emplace();
    data = made->path();
  }
  // Exported before the death test starts, because the new process learns the folder from its
  // inherited environment.
  ScopedEnv shared(kShared, data.string());
  fs::create_directories(data / "logs");
  // Exit code 3 marks a failed installation; it is no death by signal, so the test fails then too.
  EXPECT_EXIT(
      {
        if (!nc::install_crash_log(data / "logs", "1.6.3").ok()) std::_Exit(3);
        ::raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  std::optional<fs::path> written;
  for (const auto& entry : fs::directory_iterator(data / "logs")) written = entry.path();
  ASSERT_TRUE(written);
  const std::string text = read_file(*written);
  EXPECT_NE(text.find("A fatal error has been detected by Dori Client Launcher (dado-divovu-launcher 1.6.3"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("#  SIGSEGV (11)"), std::string::npos) << text;
  EXPECT_NE(text.find("libc.so"), std::string::npos) << "frames name their library\n" << text;
  EXPECT_EQ(text.find("r-xp"), std::string::npos) << "never the whole map";

  // Points home and the temporary folder at the test's data, so logs lying in the real ones cannot
  // be picked up.
  ScopedEnv home("HOME", data.string());
  ScopedEnv tmp("TMPDIR", data.string());
  dori_core::Env env;
  env.launcher_version = "1.6.3";
  env.data_dir = data;
  EXPECT_FALSE(nc::check_previous_run(env)) << "no graphics library in it";
  EXPECT_EQ(taken_path(), *written);
}

}  // namespace
