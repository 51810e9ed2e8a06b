#include "dori/sandbox/helper.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dori/sandbox/backend/landlock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;

TEST(HelperEntry, OnlyTheFirstArgumentCounts) {
  std::string prog = "dori-launcher";
  std::string other = "--hidden";
  std::string helper = modrinth_sandbox::kHelperArgument;
  char* later[] = {prog.data(), other.data(), helper.data(), nullptr};
  EXPECT_EQ(modrinth_sandbox::run_helper_if_requested(3, later), std::nullopt);
  char* bare[] = {prog.data(), nullptr};
  EXPECT_EQ(modrinth_sandbox::run_helper_if_requested(1, bare), std::nullopt);
  // Helper arguments it cannot use end the helper at once.
  char* broken[] = {prog.data(), helper.data(), nullptr};
  EXPECT_EQ(modrinth_sandbox::run_helper_if_requested(2, broken), 1);
}

// A folder outside /tmp, which the helper keeps writable for the sandbox's
// own private /tmp.
class VarTmpDir {
 public:
  VarTmpDir() {
    std::string tmpl = "/var/tmp/dori-test-XXXXXX";
    if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~VarTmpDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  VarTmpDir(const VarTmpDir&) = delete;
  VarTmpDir& operator=(const VarTmpDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The helper mode run directly: Landlock keeps the program's writes in the
// write list, the program's raw wait status comes back on the pipe, and the
// helper ends without the exit handlers of the program it is (here the test
// program's, which mark their run in a file it may write).
TEST(HelperMode, ConfinesWritesAndReportsTheRawStatus) {
  if (modrinth_sandbox::backend::landlock::abi_version() == 0) GTEST_SKIP() << "no Landlock in this kernel";
  VarTmpDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  const fs::path allowed = tmp.path() / "allowed";
  const fs::path other = tmp.path() / "other";
  fs::create_directories(allowed);
  fs::create_directories(other);

  const std::string script = "echo x > '" + (allowed / "f").string() + "'; echo x > '" + (other / "f").string() +
                             "'; mkdir '" + (other / "d").string() + "'; kill -TERM $$";
  const dori::testsupport::ScopedEnv exit_mark("DORI_TEST_EXIT_MARK", (allowed / "exit-handlers-ran").string());
  std::vector<std::string> args = {fs::canonical("/proc/self/exe").string(), modrinth_sandbox::kHelperArgument,
                                   "3", "1", allowed.string(), "--", "/bin/sh", "-c", script};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  int helper_status = 0;
  ASSERT_EQ(::waitpid(pid, &helper_status, 0), pid);
  int reported = 0;
  const ssize_t n = ::read(fds[0], &reported, sizeof reported);
  ::close(fds[0]);

  ASSERT_EQ(n, static_cast<ssize_t>(sizeof reported));
  EXPECT_TRUE(WIFSIGNALED(reported));
  EXPECT_EQ(WTERMSIG(reported), SIGTERM);
  EXPECT_EQ(WEXITSTATUS(helper_status), 128 + SIGTERM);
  EXPECT_TRUE(fs::exists(allowed / "f"));
  EXPECT_FALSE(fs::exists(other / "f"));
  EXPECT_FALSE(fs::exists(other / "d"));
  EXPECT_FALSE(fs::exists(allowed / "exit-handlers-ran"));
}

}  // namespace
