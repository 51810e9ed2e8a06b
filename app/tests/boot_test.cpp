// The start-up boot of the launcher program: the switch into an
// installer-free build, the engine hand-back, the wait after an update and
// the start request, each run as a child process with a temporary home.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "launcher_process.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::recorded_args;
using dori::testsupport::TempHome;
using dori::testsupport::write_file;
using dori_launcher::testing::read_or_empty;
using dori_launcher::testing::start;
using dori_launcher::testing::stop;
using dori_launcher::testing::wait_for_text;
using dori_launcher::testing::wait_status;

class Boot : public ::testing::Test {
 protected:
  fs::path data() const { return home_.data_dir(); }
  fs::path native() const { return data() / "launcher-native"; }
  fs::path args_file() const { return home_.path() / "args.txt"; }
  fs::path engine_file() const { return home_.path() / "engine.txt"; }
  std::string installed() const { return "--installed-exe=" + (home_.path() / "opt/dori-launcher").string(); }
  // A program that records its arguments and DORI_ENGINE, then ends.
  fs::path recorder(const fs::path& dir, const std::string& name) const {
    return dori::testsupport::write_script(dir, name,
                                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                               args_file().string() + "'\necho \"$DORI_ENGINE\" > '" +
                                               engine_file().string() + "'");
  }
  // An unpacked build of `version` named in current.txt.
  void prepared(const std::string& version) {
    write_file(native() / version / "dori-launcher-app.json", R"({"kind":"native","binary":"bin/next"})");
    recorder(native() / version / "bin", "next");
    write_file(native() / "current.txt", version);
  }
  void age(const fs::path& file, int seconds) {
    const timespec at[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), at, 0), 0);
  }
  std::string update_log() const { return read_or_empty(data() / "updates/update.log"); }
  fs::path launcher_log() const { return data() / "logs/launcher.log"; }
  // Starts the launcher; true when it ended with exit code 0 by itself.
  bool ran_to_end(const std::vector<std::string>& args) {
    const int status = wait_status(start(args));
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // Starts a launcher that keeps running, waits until it is up and ends it.
  void runs_normally(const std::vector<std::string>& args) {
    fs::remove(launcher_log());  // the text waited for is this run's
    const pid_t pid = start(args);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(wait_for_text(launcher_log(), "keeps running until it is stopped"));
    stop(pid);
  }

  TempHome home_;
};

TEST_F(Boot, HopsIntoTheNewerBuildWithItsArguments) {
  prepared("9.9.9");
  write_file(native() / "booting-9.9.9", "abc");  // not a number: counts as 1
  ASSERT_TRUE(ran_to_end({"--launch", "P", installed()}));
  EXPECT_EQ(recorded_args(args_file()),
            (std::vector<std::string>{"--launch", "P", installed(), "--app-hop=9.9.9", installed()}));
  EXPECT_EQ(read_file(engine_file()), "\n") << "the environment is passed on unchanged";
  EXPECT_EQ(read_file(native() / "booting-9.9.9"), "2");
  const std::string log = update_log();
  EXPECT_NE(log.find("[hop] installed 0.1.0, current.txt 9.9.9, args [--launch, P, " + installed() + "]"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Starting the installer-free update 9.9.9 (installed 0.1.0)"), std::string::npos);
}

TEST_F(Boot, AHoppedBuildThatStartedIsNotRolledBack) {
  dori::testsupport::ScopedEnv headless("DORI_UI_HEADLESS", "1");
  write_file(native() / "9.9.9/dori-launcher-app.json", R"({"kind":"native","binary":"bin/next"})");
  dori::testsupport::write_script(native() / "9.9.9/bin", "next",
                                  std::string("exec '") + DORI_LAUNCHER_EXE + "' \"$@\"");
  write_file(native() / "current.txt", "9.9.9");
  const fs::path counter = native() / "booting-9.9.9";
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE(start);
    fs::remove(data() / "updates/update.log");
    runs_normally({installed()});
    EXPECT_NE(update_log().find("[hop] 9.9.9 is up (headless start)"), std::string::npos) << update_log();
    EXPECT_FALSE(fs::exists(counter));
    if (fs::exists(counter)) age(counter, 100);  // the next start comes later
  }
  EXPECT_FALSE(fs::exists(native() / "failed-9.9.9"));
}

TEST_F(Boot, ABuildThatFailedTwiceIsNotStartedAgain) {
  prepared("9.9.9");
  write_file(native() / "booting-9.9.9", "2");
  age(native() / "booting-9.9.9", 100);
  runs_normally({installed()});
  EXPECT_FALSE(fs::exists(args_file()));
  EXPECT_EQ(read_file(native() / "failed-9.9.9"), "didn't start twice");
  EXPECT_NE(update_log().find("App update 9.9.9 didn't start twice - using the installed 0.1.0"), std::string::npos);

  runs_normally({installed()});
  EXPECT_NE(update_log().find("[hop] not starting 9.9.9: binary true, failed marker true"), std::string::npos);
}

TEST_F(Boot, AYoungCounterOrAFirstFailureStillHops) {
  for (const auto& [count, seconds] : {std::pair{"7", 10}, std::pair{"1", 100}}) {
    SCOPED_TRACE(count);
    prepared("9.9.9");
    write_file(native() / "booting-9.9.9", count);
    age(native() / "booting-9.9.9", seconds);
    ASSERT_TRUE(ran_to_end({installed()}));
    EXPECT_EQ(read_file(native() / "booting-9.9.9"), std::to_string(std::stoi(count) + 1));
  }
}

TEST_F(Boot, NoHopToAnOlderBuildOrFromAHoppedProcess) {
  prepared("0.1.0");
  write_file(native() / "0.0.9/dori-launcher", "x");
  runs_normally({installed()});
  EXPECT_FALSE(fs::exists(native() / "0.1.0"));
  EXPECT_FALSE(fs::exists(native() / "0.0.9"));
  EXPECT_TRUE(fs::exists(native() / "current.txt"));
  EXPECT_NE(update_log().find("[hop] installed version is as new - removing unpacked versions"), std::string::npos);

  prepared("9.9.9");
  runs_normally({installed(), "--app-hop=9.9.9"});
  runs_normally({"-Ddori.noAppUpdate=True", installed()});
  runs_normally({});  // not installed: no manifest beside the test build
  EXPECT_FALSE(fs::exists(args_file()));
  EXPECT_FALSE(fs::exists(native() / "booting-9.9.9"));
}

TEST_F(Boot, AJavaStartIsHandedBackToTheInstalledExecutable) {
  const fs::path exe = recorder(home_.path() / "opt", "installed");
  ASSERT_TRUE(ran_to_end({"-Ddori.fromJava=TRUE", "--launch", "P", "--installed-exe=" + exe.string(),
                          "-Ddori.installedJava=/j", "--app-hop=1", "--engine=java", "-Dx=1"}));
  EXPECT_EQ(recorded_args(args_file()), (std::vector<std::string>{"--launch", "P", "-Dx=1"}));
  EXPECT_EQ(read_file(engine_file()), "java\n");
  EXPECT_EQ(read_file(data() / "launcher-engine"), "java");

  fs::remove(args_file());
  write_file(data() / "launcher-engine", "native");
  runs_normally({"-Ddori.fromJava=true", "--installed-exe=" + exe.string()});
  EXPECT_FALSE(fs::exists(args_file())) << "the native engine stays";
}

TEST_F(Boot, EngineArguments) {
  runs_normally({"--engine= Native ", "--engine=java"});
  EXPECT_EQ(read_file(data() / "launcher-engine"), "native") << "only the first engine argument counts";
  runs_normally({"--engine=jvm"});
  EXPECT_EQ(read_file(data() / "launcher-engine"), "native");
  runs_normally({"--engine=AUTO"});
  EXPECT_FALSE(fs::exists(data() / "launcher-engine"));
}

TEST_F(Boot, AfterAnUpdateItWaitsForTheOldLauncher) {
  const pid_t old = start({"-Ddori.launcherTour=1"});  // stands in for the old launcher
  ASSERT_GT(old, 0);
  ASSERT_TRUE(wait_for_text(launcher_log(), "keeps running"));
  const pid_t fresh = start({"--after-update", "abc", "--after-update", " " + std::to_string(old) + " "});
  // The new one waits while the old one still runs.
  ASSERT_TRUE(wait_for_text(data() / "updates/update.log", "waiting for the old launcher (pid " + std::to_string(old)));
  stop(old);
  ASSERT_TRUE(wait_for_text(data() / "updates/update.log", "[start] single-instance lock"));
  stop(fresh);
  const std::string log = update_log();
  EXPECT_NE(log.find("[start] 0.1.0 started after an update (hop null), waiting for the old launcher (pid " +
                     std::to_string(old) + ")"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[start] old launcher gone after "), std::string::npos);
  EXPECT_NE(log.find("[start] single-instance lock taken"), std::string::npos);

  for (const char* value : {"0", "-5", "4294967296"}) {
    runs_normally({"--after-update", value});
    EXPECT_EQ(update_log().find("waiting for the old launcher (pid " + std::string(value)), std::string::npos);
  }
}

TEST_F(Boot, TheStartRequestCarriesTheLaunchExtras) {
  const pid_t first = start({});
  ASSERT_TRUE(wait_for_text(launcher_log(), "keeps running"));
  ASSERT_TRUE(ran_to_end({"--launch", "MyProfile", "--hidden", "--ai"}));
  EXPECT_TRUE(wait_for_text(launcher_log(), "[single-instance] asked to launch MyProfile\t--hidden --ai"));
  stop(first);
  EXPECT_NE(read_or_empty(launcher_log()).find("==== Dori Client Launcher 0.1.0 starting - "), std::string::npos);
}

TEST_F(Boot, InTourModeTwoLaunchersRunSideBySide) {
  const pid_t first = start({"-Ddori.launcherTour=1"});
  ASSERT_TRUE(wait_for_text(launcher_log(), "keeps running"));
  const pid_t second = start({"-Ddori.launcherTour=1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int status = 0;
  EXPECT_EQ(::waitpid(second, &status, WNOHANG), 0) << "the second one keeps running too";
  stop(second);
  stop(first);
}

}  // namespace
