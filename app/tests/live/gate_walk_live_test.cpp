// The launcher program with dori.smoke on an X server (run under Xvfb): a
// window script plays inside the throw-away home and ends the launcher with
// its picture and "OK"; outside that home the run is refused and nothing is
// written.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dori/guards.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/loopback_endpoints.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "launcher_process.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_or_empty;
using dori::testsupport::ScopedEnv;

struct GateRun {
  dori::testsupport::TempDir root;
  fs::path home;
  ScopedEnv home_env;
  // Drawing on the CPU: no OpenGL driver to wait for.
  ScopedEnv software{"DORI_SOFTWARE", "1"};
  // SDL's X11 library keeps what the process leaks at exit out of reach.
  ScopedEnv leaks{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"};

  // Every outside service is a local fixture.
  dori::testsupport::FixtureServer server;

  explicit GateRun(const fs::path& below) : home(root / below), home_env("HOME", home.string()) {
    dori::testsupport::write_loopback_endpoints(home / ".dado-divovu", server.base_url());
  }
  // The launcher of the test tree reports each guard failure (a host that
  // is not this machine) on its output: the test fails on it.
  ~GateRun() { EXPECT_EQ(output().find(dori::guards::kFailureLine), std::string::npos) << output(); }
  fs::path out() const { return root / "out"; }
  std::string output() const { return read_or_empty(root / "output.txt"); }
  // The launcher's exit code; -1 when it did not end within 90 s.
  int run(const std::vector<std::string>& args) {
    const pid_t pid = start(args, (root / "output.txt").string());
    EXPECT_GT(pid, 0);
    const int status = wait_status(pid, 90);
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(LiveGateWalk, AWindowScriptPlaysInsideTheGateHomeAndEndsTheLauncher) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  GateRun gate(".cache/dori-rs-gate/app/h");
  dori::testsupport::write_file(gate.root / "script.txt", "# Home as it opens\nshot wait:0\n");
  EXPECT_EQ(
      gate.run({"-Ddori.smoke=" + gate.out().string(), "-Ddori.windowScript=" + (gate.root / "script.txt").string()}),
      0)
      << gate.output();
  EXPECT_EQ(read_or_empty(gate.out() / "script.txt"), "OK\n") << gate.output();
  EXPECT_TRUE(fs::exists(gate.out() / "shot.png")) << gate.output();
}

TEST(LiveGateWalk, OutsideTheGateHomeTheRunIsRefusedAndWritesNothing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  for (const bool script : {false, true}) {
    GateRun gate("Users/x");
    std::vector<std::string> args = {"-Ddori.smoke=" + gate.out().string()};
    if (script) args.push_back("-Ddori.windowScript=" + (gate.root / "none.txt").string());
    EXPECT_EQ(gate.run(args), 0) << gate.output();
    const std::string refusal = script ? "the window script only runs with HOME inside ~/.cache/dori-rs-gate/app\n"
                                       : "the smoke run only runs with HOME inside ~/.cache/dori-rs-gate/app\n";
    EXPECT_NE(gate.output().find(refusal), std::string::npos) << gate.output();
    EXPECT_FALSE(fs::exists(gate.out())) << gate.output();
  }
}

}  // namespace
}  // namespace dori_launcher::testing
