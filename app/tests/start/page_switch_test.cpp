// Many page changes in the started shell, every page showing skeleton
// placeholders while it "waits": the animation list, the node slots and
// the resident memory stay flat.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/ui/anim/animation.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::app {
namespace {

using dori_ui::ui::Ui;

std::size_t live_animations(const Ui& ui) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) count += ui.animation(i) != nullptr;
  return count;
}

// VmRSS of this process in kB.
long resident_kb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

struct Sample {
  std::size_t animations = 0;  // alive in the list
  std::size_t list = 0;        // the list's length, freed slots included
  std::size_t slots = 0;       // node slots
  std::size_t nodes = 0;       // nodes alive
  long rss_kb = 0;
};

Sample sample(const Ui& ui) {
  return {live_animations(ui), ui.animation_count(), ui.slot_count(), ui.live_count(), resident_kb()};
}

TEST(PageSwitches, TwoHundredChangesWithSkeletonsKeepAnimationsAndNodesFlat) {
  testing::StartWorld world;
  const AppPtr app = world.start();
  constexpr std::string_view kPages[] = {"library", "locker", "store", "friends", "servers", "news", "clips", "settings"};
  constexpr int kChanges = 200;
  // The warm state is taken on the page the last change shows, settled as
  // the end is: its data in, and past every entrance. The two differ only by
  // the changes between them.
  constexpr int kWarm = 23;
  static_assert(static_cast<std::size_t>(kChanges - 1 - kWarm) % std::size(kPages) == 0);
  const auto settled = [&] {
    EXPECT_TRUE(world.settle());
    world.past_entrances();
    return sample(world.ui);
  };
  Sample warm;
  for (int i = 0; i < kChanges; ++i) {
    app->navigate(world.ui, kPages[static_cast<std::size_t>(i) % std::size(kPages)]);
    // The page waits for its data behind placeholders.
    const NodeId page = world.ui.children(app->shell()).front();
    world.ui.insert_child(page, Ui::kEnd, skeleton::list(world.ui, 4));
    world.ui.insert_child(page, Ui::kEnd, skeleton::under(world.ui, 40, 40, 8));
    world.pulses(3);  // faster than the old page's fade: changes overlap
    if (i == kWarm) warm = settled();
  }
  const Sample end = settled();
  std::printf("200 page changes with skeletons (after 24 -> after 200): animations alive %zu -> %zu, animation list "
              "%zu -> %zu, nodes %zu -> %zu in node slots %zu -> %zu, resident memory %ld -> %ld kB\n",
              warm.animations, end.animations, warm.list, end.list, warm.nodes, end.nodes, warm.slots, end.slots,
              warm.rss_kb, end.rss_kb);
  // The same page settled: what the changes between made is gone, but for a
  // few placeholders. The slots are the most nodes ever alive at once, which
  // a change overlapping another's data may raise by up to a page's nodes;
  // slots not reused would grow by a page each change. The list's length is
  // its busiest moment and the memory under a sanitizer holds freed blocks
  // back: both are figures.
  EXPECT_LE(end.animations, warm.animations + 8);
  EXPECT_LE(end.nodes, warm.nodes + 64);
  EXPECT_LE(end.slots, warm.slots + warm.nodes);
  EXPECT_LE(skeleton::held_animations(), 12u);
}

// Every switch moves the rail's pill and fades the pages: once the motion has
// settled, what a switch made is gone again, however many switches came.
TEST(PageSwitches, SettledSwitchesLeaveNoAnimationBehind) {
  testing::StartWorld world;
  const AppPtr app = world.start();
  const auto settle_on = [&](std::string_view page) {
    app->navigate(world.ui, page);
    world.pulses(60);
  };
  // The first moves make the records that each later move replaces.
  for (const char* page : {"library", "home", "library", "home"}) settle_on(page);
  const std::size_t settled = live_animations(world.ui);
  for (int i = 0; i < 40; ++i) settle_on(i % 2 == 0 ? "library" : "home");
  // Timers of their own (the clock's, the refreshes') come and go meanwhile.
  EXPECT_LE(live_animations(world.ui), settled + 3);
}

}  // namespace
}  // namespace dori_launcher::app
