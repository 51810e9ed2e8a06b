// The auto-launch checks on the Ui's timers: the line each chain ends with.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "dori/core/files/files.hpp"
#include "dori/launcher/app/auto_launch.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::app {
namespace {

// Standard output goes to a file while it lives.
class StdoutToFile {
 public:
  explicit StdoutToFile(std::filesystem::path path) : path_(std::move(path)) {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  ~StdoutToFile() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }
  StdoutToFile(const StdoutToFile&) = delete;
  StdoutToFile& operator=(const StdoutToFile&) = delete;

  bool holds(const std::string& line) {
    std::fflush(stdout);
    const auto text = dori_core::files::read_file(path_);
    return text && text->find(line) != std::string::npos;
  }

 private:
  std::filesystem::path path_;
  int saved_ = -1;
};

TEST(AutoLaunchChain, EachEndsWithItsLine) {
  const struct {
    const char* requested;
    bool signed_in;
    const char* line;
  } cases[] = {
      {"SURVIVAL", true, "[INFO] Auto-launch: Survival"},
      {"survival", false, "[INFO] Auto-launch: not signed in"},
      {"creative", true, "[INFO] Auto-launch: no profile called creative"},
  };
  for (const auto& c : cases) {
    testing::BuiltShell shell;
    shell.add_profile(testing::survival_profile());
    if (c.signed_in) shell.sign_in();
    StdoutToFile out(shell.world.home.path() / "stdout.txt");
    // The second-to-last attempt: one more check follows when nobody is signed in.
    schedule_auto_launch(shell.ui(), c.requested, kAutoLaunchLastAttempt - 1);
    EXPECT_TRUE(shell.world.pulse_until([&] { return out.holds(c.line); })) << c.requested;
  }
}

}  // namespace
}  // namespace dori_launcher::app
