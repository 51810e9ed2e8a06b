// Home built again and again over a full data folder leaves nothing behind:
// live nodes, animations, the App's listener lists and the heap stay where
// they were after the first rebuilds.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdio>

#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/ui/anim/animation.hpp"
#include "start/home_world.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORI_HEAP_FROM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DORI_HEAP_FROM_ASAN 1
#endif
#ifdef DORI_HEAP_FROM_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace dori_launcher::screens::home {
namespace {

// Bytes the program holds on the heap.
std::size_t heap_in_use() {
#ifdef DORI_HEAP_FROM_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

struct Counts {
  std::size_t nodes = 0;
  std::size_t animations = 0;
  std::size_t running_listeners = 0;
  std::size_t chat_listeners = 0;
  std::size_t bar_handlers = 0;  // on the launch bar's progress box, which outlives Home
  std::size_t heap = 0;
};

// Every running animation of up to 3 s (fades, scroll holds) has ended.
bool at_rest(dori_ui::ui::Ui& ui) {
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const dori_ui::anim::Animation* a = ui.animation(i);
    if (a && a->state == dori_ui::anim::State::Running && a->cycle_count > 0 && a->duration <= 3000) return false;
  }
  return true;
}

Counts counts(testing::HomeWorld& w) {
  EXPECT_TRUE(w.world.pulse_until([&w] { return at_rest(w.ui()); }));
  Counts c;
  c.nodes = w.ui().live_count();
  for (std::size_t i = 0; i < w.ui().animation_count(); ++i) c.animations += w.ui().animation(i) != nullptr;
  {
    auto state = w.app->state().borrow();
    c.running_listeners = state->running_listeners.size();
    c.chat_listeners = state->party_chat_listeners.size();
  }
  c.bar_handlers = w.ui().node(w.app->shell_handles().launch_bar->progress_box)->handlers.size();
  c.heap = heap_in_use();
  return c;
}

void print(const char* when, const Counts& c) {
  std::printf("%s: %zu live nodes, %zu animations, %zu running and %zu chat listeners, %zu progress box handlers, "
              "%zu heap bytes\n",
              when, c.nodes, c.animations, c.running_listeners, c.chat_listeners, c.bar_handlers, c.heap);
}

TEST(HomeRebuild, TwoHundredRebuildsLeaveCountsAndHeapFlat) {
  testing::HomeWorld w;
  ASSERT_TRUE(w.stored);
  auto rebuild = [&w] {
    w.show();
    ASSERT_TRUE(w.settle());
  };
  for (int i = 0; i < 20; ++i) rebuild();
  const Counts early = counts(w);
  for (int i = 20; i < 200; ++i) rebuild();
  const Counts late = counts(w);
  print("after 20 rebuilds", early);
  print("after 200 rebuilds", late);
  EXPECT_EQ(late.nodes, early.nodes);
  EXPECT_EQ(late.animations, early.animations);
  EXPECT_EQ(late.running_listeners, early.running_listeners);
  EXPECT_EQ(late.chat_listeners, early.chat_listeners);
  EXPECT_EQ(late.bar_handlers, early.bar_handlers);
  // Caches may settle a little; 180 pages held on would be megabytes.
  EXPECT_LT(late.heap, early.heap + 64 * 1024) << "grew by " << (static_cast<double>(late.heap) - early.heap) << " bytes";
}

}  // namespace
}  // namespace dori_launcher::screens::home
