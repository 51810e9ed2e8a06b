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

// This test program run again as `nobody` with --gtest_filter=`filter`:
// root keeps more power than an ordinary user (capabilities, the files root
// owns), so what must hold for a user is checked as one too.
struct NobodyRun {
  std::optional<std::string> skipped;  // why it could not run as nobody here
  int exit_code = -1;
  std::string output;
};
NobodyRun rerun_as_nobody(const std::string& filter);

}  // namespace dori::testsupport
