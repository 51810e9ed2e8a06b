#include "dori/ui/app/watchdog.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "dori/testsupport/fake_clock.hpp"

namespace dori_ui::app {
namespace {

// Runs `body` in a child whose standard error goes to a pipe; returns the
// exit status and what it wrote.
template <class F>
std::pair<int, std::string> in_child(F body) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[0]);
    body();
    ::_exit(3);
  }
  ::close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {status, out};
}

TEST(CloseWatchdog, EndsAStuckProcessWithCodeZeroAfterTenSeconds) {
  const auto [status, err] = in_child([] {
    dori::testsupport::FakeClock clock;
    start_close_watchdog();
    for (;;) ::pause();  // an exit step that never returns
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(err, "[ui] closing took over 10 s, ending the process\n");
}

TEST(CloseWatchdog, AQuickShutdownWritesNothing) {
  const auto [status, err] = in_child([] {
    start_close_watchdog();
    std::fflush(stderr);
    ::_exit(0);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace dori_ui::app
