#pragma once
// Small real executables written by tests: shell scripts made executable.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dori::testsupport {

namespace fs = std::filesystem;

// Writes `body` (a /bin/sh script without the "#!" line) to dir/name, mode 0755.
fs::path write_script(const fs::path& dir, const std::string& name, const std::string& body);

// A fake `java`: records its arguments, one per line, in `args_file`, then
// exits with `exit_code`. Also answers `-version` like a JDK of `major`.
fs::path write_fake_java(const fs::path& dir, const fs::path& args_file, int exit_code = 0, int major = 21);

// Reads back the arguments a fake program recorded.
std::vector<std::string> recorded_args(const fs::path& args_file);

// Runs a program to its end, with standard output and error into `output`
// when given; its exit status, or -1.
int run_program(std::vector<std::string> args, const std::optional<fs::path>& output = std::nullopt);

// This test program run again with --gtest_filter=`filter` in other
// circumstances.
struct Rerun {
  std::optional<std::string> skipped;  // why it could not run so here
  int exit_code = -1;
  std::string output;
};
using NobodyRun = Rerun;

// As `nobody`: root keeps more power than an ordinary user (capabilities,
// the files root owns), so what must hold for a user is checked as one too.
Rerun rerun_as_nobody(const std::string& filter);

// In a user and network namespace of its own (`unshare -rn`), with
// DORI_TEST_OWN_NETWORK set: a network the run may change, such as the
// ports the system hands out.
Rerun rerun_in_own_network(const std::string& filter);
// Inside such a run: takes the one port the system may still hand out, so
// that binding to port 0 on 127.0.0.1 fails. The descriptor holds it; -1
// when this is no such run or the range could not be set.
int take_every_free_port();

}  // namespace dori::testsupport
