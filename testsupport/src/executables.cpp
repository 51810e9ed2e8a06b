#include "dori/testsupport/executables.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "dori/testsupport/temp_home.hpp"

extern "C" char** environ;

namespace dori::testsupport {

fs::path write_script(const fs::path& dir, const std::string& name, const std::string& body) {
  fs::create_directories(dir);
  fs::path p = dir / name;
  write_file(p, "#!/bin/sh\n" + body + "\n");
  fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec);
  return p;
}

fs::path write_fake_java(const fs::path& dir, const fs::path& args_file, int exit_code, int major) {
  std::string body =
      "if [ \"$1\" = \"-version\" ]; then\n"
      "  echo 'openjdk version \"" + std::to_string(major) + ".0.1\" 2024-01-01' >&2\n"
      "  exit 0\n"
      "fi\n"
      ": > '" + args_file.string() + "'\n"
      "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args_file.string() + "'; done\n"
      "exit " + std::to_string(exit_code);
  return write_script(dir, "java", body);
}

std::vector<std::string> recorded_args(const fs::path& args_file) {
  std::ifstream in(args_file);
  if (!in) throw std::runtime_error("no recorded arguments at " + args_file.string());
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

int run_program(std::vector<std::string> args, const std::optional<fs::path>& output) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    posix_spawn_file_actions_addopen(&actions, 1, output->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc != 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

NobodyRun rerun_as_nobody(const std::string& filter) {
  NobodyRun out;
  if (::geteuid() != 0) {
    out.skipped = "not root: the real runs above already ran as an ordinary user";
    return out;
  }
  if (::access("/usr/bin/setpriv", X_OK) != 0) {
    out.skipped = "no setpriv here (Debian util-linux)";
    return out;
  }
  // The rerun is one whole run: a shard of ctest's must not pass its share on.
  const std::vector<std::string> as_nobody = {"/usr/bin/env",       "-u",
                                              "GTEST_SHARD_INDEX",  "-u",
                                              "GTEST_TOTAL_SHARDS", "-u",
                                              "GTEST_SHARD_STATUS_FILE",
                                              "/usr/bin/setpriv",   "--reuid=65534",
                                              "--regid=65534",      "--clear-groups",
                                              fs::canonical("/proc/self/exe").string()};
  TempDir dir;
  const fs::path log = dir / "log.txt";
  std::vector<std::string> list = as_nobody;
  list.emplace_back("--gtest_list_tests");
  if (run_program(list, log) != 0) {
    out.skipped = "this test program cannot run as nobody: " + read_file(log);
    return out;
  }
  std::vector<std::string> args = as_nobody;
  args.insert(args.end(), {"--gtest_filter=" + filter, "--gtest_brief=0"});
  out.exit_code = run_program(args, log);
  out.output = read_file(log);
  return out;
}

}  // namespace dori::testsupport
