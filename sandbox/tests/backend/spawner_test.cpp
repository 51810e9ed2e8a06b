/*
 * Checks the spawn queue and the child handles it returns. Tasks given to run_on_spawner yield
 * futures, and await_spawn turns each into a child or an error. A future dropped early must still
 * lead to the removal of the child's temporary folder. The last test starts a real shell and waits
 * for it twice.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dori/sandbox/backend/backend.hpp"
#include "dori/testsupport/temp_home.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using namespace modrinth_sandbox::backend;

TEST(Spawner, RunsSpawnsOneAfterAnotherInOrder) {
  std::mutex mutex;
  std::vector<int> ran;
  std::vector<std::future<dori::Result<SandboxChild>>> pending;
  for (int i = 0; i < 5; ++i) {
    // The references stay valid because the loop below waits for each task before the test
    // returns; i is copied, as it changes while tasks run.
    pending.push_back(run_on_spawner([&, i]() -> dori::Result<SandboxChild> {
      std::lock_guard lock(mutex);
      ran.push_back(i);
      SandboxChild child;
      // The pid is only a tag here, matching each future with its task.
      child.pid = i;
      return child;
    }));
  }
  for (int i = 0; i < 5; ++i) {
    auto child = await_spawn(std::move(pending[static_cast<std::size_t>(i)]));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->pid, i);
  }
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(spawner_started());

  auto dropped = await_spawn(run_on_spawner([]() -> dori::Result<SandboxChild> { throw std::runtime_error("x"); }));
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error().full(), "spawn task dropped");
}

TEST(Spawner, AResultNobodyWaitsForRemovesItsTemporaryFolder) {
  TempDir tmp;
  const fs::path folder = tmp / "modrinth-sandbox-abcdef";
  fs::create_directories(folder / "inner");
  std::promise<void> released;
  auto gate = released.get_future().share();
  {
    auto pending = run_on_spawner([folder, gate]() -> dori::Result<SandboxChild> {
      // The gate holds the task until its future is gone, so the result is made with no one left
      // to take it.
      gate.wait();
      SandboxChild child;
      child.temp = TempFolder(folder);
      return child;
    });
  }
  released.set_value();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The folder goes on another thread, so the test polls for up to ten seconds.
  while (fs::exists(folder) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(fs::exists(folder));
}

TEST(ChildWait, ASecondWaitGivesTheSameStatus) {
  std::vector<std::string> args = {"/bin/sh", "-c", "exit 3"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  SandboxChild child;
  ASSERT_EQ(::posix_spawn(&child.pid, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
  auto first = unix::wait_for_exit(child);
  ASSERT_TRUE(first) << first.error().full();
  EXPECT_TRUE(WIFEXITED(*first));
  EXPECT_EQ(WEXITSTATUS(*first), 3);
  // The process is reaped: a second waitpid would fail.
  auto second = unix::wait_for_exit(child);
  ASSERT_TRUE(second);
  // The whole raw status is compared, not just exit code 3.
  EXPECT_EQ(*second, *first);
}

}  // namespace
