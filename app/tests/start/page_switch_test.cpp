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
  long rss_kb = 0;
};

Sample sample(const Ui& ui) { return {live_animations(ui), ui.animation_count(), ui.slot_count(), resident_kb()}; }

TEST(PageSwitches, TwoHundredChangesWithSkeletonsKeepAnimationsAndNodesFlat) {
  testing::StartWorld world;
  const AppPtr app = world.start();
  constexpr std::string_view kPages[] = {"library", "locker", "store", "friends", "servers", "news", "clips", "settings"};
  Sample warm;
  for (int i = 0; i < 200; ++i) {
    app->navigate(world.ui, kPages[static_cast<std::size_t>(i) % std::size(kPages)]);
    // The page waits for its data behind placeholders.
    const NodeId page = world.ui.children(app->shell()).front();
    world.ui.insert_child(page, Ui::kEnd, skeleton::list(world.ui, 4));
    world.ui.insert_child(page, Ui::kEnd, skeleton::under(world.ui, 40, 40, 8));
    world.pulses(3);  // faster than the old page's fade: changes overlap
    if (i == 19) warm = sample(world.ui);
  }
  world.pulses(20);
  const Sample end = sample(world.ui);
  std::printf("200 page changes with skeletons (after 20 -> after 200): animations alive %zu -> %zu, animation list "
              "%zu -> %zu, node slots %zu -> %zu, resident memory %ld -> %ld kB\n",
              warm.animations, end.animations, warm.list, end.list, warm.slots, end.slots, warm.rss_kb, end.rss_kb);
  // One page's placeholders and one leaving page at most over the warm
  // state. The list's length is its busiest moment (slots are reused) and
  // the memory under a sanitizer holds freed blocks back: both are figures.
  EXPECT_LE(end.animations, warm.animations + 8);
  EXPECT_LE(end.slots, warm.slots + 64);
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
