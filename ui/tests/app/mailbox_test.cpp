/*
 * Drives a Ui's task queue by hand, with no event loop: tests post closures through a Wake handle
 * or straight on the Ui, then call run_posted_tasks and look at what ran. A post queues the task
 * first and wakes the loop through the callback second, so the two are checked apart: the ran list
 * shows order, the wakes counter shows wake-ups. One run takes what was queued when it began, and
 * later posts wait for the next run.
 */
#include "dori/ui/app/mailbox.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::app {
namespace {

// A Ui whose wake callback counts the wake-ups.
struct Posting {
  // Optional so that a test can destroy the Ui while it still holds a Wake made from it.
  std::optional<ui::Ui> ui{std::in_place};
  // Shared with the callback, which copies the pointer, so the count can still be read after the
  // Ui is gone.
  std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
  std::vector<std::string> ran;

  // Apart from construction, so that a test can post before there is anything to wake.
  void connect() {
    ui->set_wake_callback([w = wakes] { ++*w; });
  }
  // The closure keeps a pointer to this Posting, which must stay where it is until the task has
  // run; the name is copied.
  auto record(std::string name) {
    return [this, name](ui::Ui&) { ran.push_back(name); };
  }
};

TEST(Mailbox, TasksRunInPostingOrderAndEachPostWakesOnce) {
  Posting p;
  p.connect();
  const Wake wake = p.ui->waker();
  EXPECT_TRUE(wake.post(p.record("A")));
  EXPECT_TRUE(wake.post(p.record("B")));
  // Wake-ups are not merged: two posts before any run give two.
  EXPECT_EQ(*p.wakes, 2);
  EXPECT_TRUE(p.ran.empty());
  p.ui->run_posted_tasks();
  EXPECT_EQ(p.ran, (std::vector<std::string>{"A", "B"}));
}

TEST(Mailbox, UiThreadPostsQueueInOrderAndWake) {
  Posting p;
  p.connect();
  p.ui->post_task(p.record("A"), "A");
  p.ui->post_task(
      [&p](ui::Ui& ui) {
        p.ran.push_back("B");
        ui.post_task(p.record("C"), "C");
      },
      "B");
  EXPECT_EQ(*p.wakes, 2);
  // Tasks posted on the Ui itself are counted at once, before a run.
  EXPECT_EQ(p.ui->local_task_count(), 2u);
  p.ui->run_posted_tasks();
  EXPECT_EQ(p.ran, (std::vector<std::string>{"A", "B"})) << "C waits for the next run";
  EXPECT_EQ(*p.wakes, 3);
  p.ui->run_posted_tasks();
  EXPECT_EQ(p.ran, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(Mailbox, ATaskPostedDuringARunGoesToTheNextRun) {
  Posting p;
  p.connect();
  const Wake wake = p.ui->waker();
  wake.post([&](ui::Ui& ui) {
    p.ran.push_back("outer");
    ui.waker().post(p.record("inner"));
  });
  p.ui->run_posted_tasks();
  EXPECT_EQ(p.ran, (std::vector<std::string>{"outer"}));
  EXPECT_EQ(*p.wakes, 2);  // the inner post woke the loop again
  p.ui->run_posted_tasks();
  EXPECT_EQ(p.ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST(Mailbox, PostingBeforeTheLoopIsConnectedQueuesWithoutWaking) {
  Posting p;
  // True means the task was queued, not that a loop was woken.
  EXPECT_TRUE(p.ui->waker().post(p.record("early")));
  EXPECT_EQ(*p.wakes, 0);
  p.connect();
  p.ui->run_posted_tasks();
  EXPECT_EQ(p.ran, (std::vector<std::string>{"early"}));
}

TEST(Mailbox, PostingAfterTheUiIsGoneDropsTheTaskAndWakesNothing) {
  Posting p;
  p.connect();
  const Wake wake = p.ui->waker();
  // The Wake outlives the Ui here, and its post must report false instead of reaching a dead
  // queue.
  p.ui.reset();
  bool ran = false;
  EXPECT_FALSE(wake.post([&](ui::Ui&) { ran = true; }));
  EXPECT_EQ(*p.wakes, 0);
  EXPECT_FALSE(ran);
}

TEST(Mailbox, AFailingTaskLeavesTheTasksAfterItForTheNextRun) {
  Posting p;
  const Wake wake = p.ui->waker();
  wake.post(p.record("first"));
  wake.post([](ui::Ui&) { throw std::runtime_error("task failed"); });
  wake.post(p.record("third"));
  wake.post(Task{});  // an empty closure is skipped
  EXPECT_THROW(p.ui->run_posted_tasks(), std::runtime_error);
  EXPECT_EQ(p.ran, (std::vector<std::string>{"first"}));
  // The task that threw is used up; "third" and the empty closure stay queued, which makes 2.
  // Running the failed one again would throw in the second run too.
  EXPECT_EQ(p.ui->local_task_count(), 2u);
  p.ui->run_posted_tasks();
  EXPECT_EQ(p.ran, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(p.ui->local_task_count(), 0u);
}

struct RefreshShelf {
  void operator()(ui::Ui&) const {}
};

// The slow-task trace line names the closure as written in code.
TEST(Mailbox, APostedTaskCarriesTheReadableNameOfItsType) {
  auto channel = std::make_shared<Channel>();
  // Built from a bare channel with no Ui behind it, so the queued tasks can be taken out and
  // looked at without running them.
  const Wake wake(Sender(channel), std::make_shared<WakerCell>());
  wake.post(RefreshShelf{});
  wake.post([](ui::Ui&) {});
  std::deque<Task> sent = channel->take_all();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_STREQ(sent[0].name, "dori_ui::app::(anonymous namespace)::RefreshShelf");
  const std::string lambda = sent[1].name;
  // Just the prefix is compared, because the rest of a lambda's name differs between compilers.
  EXPECT_TRUE(lambda.starts_with("dori_ui::app::(anonymous namespace)::Mailbox_")) << "its enclosing function: "
                                                                                  << lambda;
  EXPECT_EQ(task_name<RefreshShelf>(), sent[0].name) << "made once per type";
  EXPECT_EQ(readable_type_name("not a mangled name"), "not a mangled name");
}

TEST(Mailbox, AWakeCallbackThatFailsPoisonsTheCell) {
  Posting p;
  int calls = 0;
  p.ui->set_wake_callback([&] {
    ++calls;
    throw std::runtime_error("proxy gone");
  });
  const Wake wake = p.ui->waker();
  // The callback throws during this post, yet the poster gets true and no exception: the task was
  // already queued.
  EXPECT_TRUE(wake.post(p.record("a")));
  EXPECT_TRUE(wake.post(p.record("b")));
  p.ui->wake();
  // After the first failure neither the second post nor the direct wake calls the callback again.
  EXPECT_EQ(calls, 1);
  p.ui->run_posted_tasks();
  EXPECT_EQ(p.ran.size(), 2u);  // tasks still run when something else wakes the loop
}

TEST(Mailbox, SendersOnSeveralThreadsKeepTheirOwnOrder) {
  Posting p;
  p.connect();
  constexpr int kThreads = 4, kPosts = 200;
  std::vector<std::vector<int>> seen(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // The waker is made on the test's thread and moved into each sender. The inner block joins
      // the threads as it ends, so all posts are in before the run. The lists in seen are filled
      // by the tasks, on the test's thread alone, and need no lock.
      threads.emplace_back([&, t, wake = p.ui->waker()] {
        for (int i = 0; i < kPosts; ++i) wake.post([&seen, t, i](ui::Ui&) { seen[t].push_back(i); });
      });
    }
  }
  p.ui->run_posted_tasks();
  EXPECT_EQ(*p.wakes, kThreads * kPosts);
  for (const auto& list : seen) {
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(list[i], i);
  }
}

}  // namespace
}  // namespace dori_ui::app
