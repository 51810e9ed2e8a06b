/*
 * Writes small shell programs for tests, runs programs to their end, and starts the running test
 * program again under other conditions. A rerun goes through `rerun_under`, which first lists the
 * tests as a trial of the prefix and then runs the filter, with both outputs going to a log in a
 * temporary folder. A condition that can't be met here comes back as a skip with its reason, not
 * as a failed run. The network rerun sets the variable without which `take_every_free_port` does
 * nothing.
 */
#include "dori/testsupport/executables.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "dori/testsupport/temp_home.hpp"

extern "C" char** environ;

namespace dori::testsupport {

// Creates the folder if needed and gives the script mode 0755, so other users, such as the one
// `rerun_as_nobody` switches to, may execute it too.
fs::path write_script(const fs::path& dir, const std::string& name, const std::string& body) {
  fs::create_directories(dir);
  fs::path p = dir / name;
  write_file(p, "#!/bin/sh\n" + body + "\n");
  fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec);
  return p;
}

// The version query answers on stderr and exits before the argument file is touched, so the file
// keeps what the last other call got. That call empties the file first, then appends one argument
// per line.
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

// Splits on newlines, so an argument that holds one comes back as several entries. A missing file
// throws, whereas a call without arguments gives an empty list.
std::vector<std::string> recorded_args(const fs::path& args_file) {
  std::ifstream in(args_file);
  if (!in) throw std::runtime_error("no recorded arguments at " + args_file.string());
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Waits for the program and returns its exit code, or -1 when it can't be started or a signal
// ended it. `args` must start with a path, as posix_spawn doesn't search PATH. It is taken by
// value because argv needs writable strings.
int run_program(std::vector<std::string> args, const std::optional<fs::path>& output) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    posix_spawn_file_actions_addopen(&actions, 1, output->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open above: stderr becomes a copy of the new stdout, so both streams share
    // one file offset and interleave.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc != 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

Rerun skipped(std::string why) {
  Rerun out;
  out.skipped = std::move(why);
  return out;
}

// `prefix` (a program with its arguments) running this test program, first
// to list its tests, then with the filter.
Rerun rerun_under(std::vector<std::string> prefix, const std::string& filter, const std::string& what) {
  Rerun out;
  // The rerun is one whole run: a shard of ctest's must not pass its share on.
  std::vector<std::string> command = {"/usr/bin/env", "-u", "GTEST_SHARD_INDEX", "-u", "GTEST_TOTAL_SHARDS",
                                      "-u",           "GTEST_SHARD_STATUS_FILE"};
  command.insert(command.end(), prefix.begin(), prefix.end());
  // Resolved here, in this process: in the child, the same link would name env or the prefix's
  // program.
  command.push_back(fs::canonical("/proc/self/exe").string());
  TempDir dir;
  const fs::path log = dir / "log.txt";
  std::vector<std::string> list = command;
  list.emplace_back("--gtest_list_tests");
  if (run_program(list, log) != 0) {
    out.skipped = "this test program cannot run " + what + ": " + read_file(log);
    return out;
  }
  // The second run truncates the log, so the list of tests doesn't end up in the output.
  command.insert(command.end(), {"--gtest_filter=" + filter, "--gtest_brief=0"});
  out.exit_code = run_program(command, log);
  out.output = read_file(log);
  return out;
}

}  // namespace

Rerun rerun_as_nobody(const std::string& filter) {
  if (::geteuid() != 0) return skipped("not root: the real runs above already ran as an ordinary user");
  if (::access("/usr/bin/setpriv", X_OK) != 0) return skipped("no setpriv here (Debian util-linux)");
  return rerun_under({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}, filter, "as nobody");
}

Rerun rerun_in_own_network(const std::string& filter) {
  if (::access("/usr/bin/unshare", X_OK) != 0) return skipped("no unshare here (Debian util-linux)");
  // A harmless trial, since unshare can be present while the kernel refuses user namespaces to
  // this user.
  if (run_program({"/usr/bin/unshare", "-rn", "/bin/true"}) != 0) {
    return skipped("no user namespaces for this user here");
  }
  // The assignment comes first because the prefix lands right after env's own options, where env
  // reads NAME=value before the program to run.
  return rerun_under({"DORI_TEST_OWN_NETWORK=1", "/usr/bin/unshare", "-rn"}, filter, "in a network of its own");
}

// Listens on a loopback port the kernel picks, then narrows the range of automatic ports to that
// one: port 40000 writes "40000 40000". The caller owns the returned descriptor and keeps it open
// for as long as the port must stay taken; -1 means nothing is held. The variable keeps the range
// of the machine's ordinary network from being rewritten.
int take_every_free_port() {
  if (!std::getenv("DORI_TEST_OWN_NETWORK")) return -1;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  const std::string port = std::to_string(ntohs(at.sin_port));
  std::ofstream range("/proc/sys/net/ipv4/ip_local_port_range");
  range << port << " " << port << "\n";
  // The write is buffered, so a refusal by the kernel shows in the stream's state only after the
  // close.
  range.close();
  if (!range) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace dori::testsupport
