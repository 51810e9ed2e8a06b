// Home built again and again over a full data folder leaves nothing behind:
// live nodes, animations, the App's listener lists and the heap stay where
// they were after the first rebuilds.
//
// The player's figure is a plain node here: the 3-D figure draws a picture
// each time Home shows it again, a CPU raster that takes seconds under the
// sanitizers, and 200 of them are what this check is not about. The 3-D
// figure's own returns are checked in figure_maker_test; the party
// members' figures are the 3-D maker's (testing::PlainPlayer).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "dori/launcher/screens/home/party_lobby.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/ui/anim/animation.hpp"
#include "start/heap_in_use.hpp"
#include "start/home_world.hpp"

namespace dori_launcher::screens::home {
namespace {

using testing::heap_in_use;

// The live nodes by type, classes and parent's type and classes: where two
// counts differ, the kinds of node that came or went.
using NodeKinds = std::map<std::string, std::size_t>;

std::string kind_of(const dori_ui::node::Node& n) {
  std::string kind(n.type_name);
  for (const std::string& c : n.classes) kind += "." + c;
  return kind;
}

NodeKinds node_kinds(dori_ui::ui::Ui& ui) {
  NodeKinds kinds;
  for (const std::unique_ptr<dori_ui::node::Node>& slot : ui.slots()) {
    if (!slot || !slot->occupied) continue;
    const dori_ui::node::Node& n = *slot;
    const dori_ui::node::Node* parent = n.parent ? ui.node(*n.parent) : nullptr;
    ++kinds[kind_of(n) + (parent ? " in " + kind_of(*parent) : std::string(" (no parent)"))];
  }
  return kinds;
}

std::string kinds_changed(const NodeKinds& before, const NodeKinds& after) {
  std::string out;
  const auto line = [&out](const std::string& kind, std::size_t from, std::size_t to) {
    if (from != to) out += "  " + kind + ": " + std::to_string(from) + " -> " + std::to_string(to) + "\n";
  };
  for (const auto& [kind, n] : after) line(kind, before.contains(kind) ? before.at(kind) : 0, n);
  for (const auto& [kind, n] : before) {
    if (!after.contains(kind)) line(kind, n, 0);
  }
  return out;
}

struct Counts {
  std::size_t nodes = 0;
  std::size_t animations = 0;
  std::size_t running_listeners = 0;
  std::size_t chat_listeners = 0;
  std::size_t bar_handlers = 0;  // on the launch bar's progress box, which outlives Home
  std::size_t party_listeners = 0;  // the lobby's emote listeners on the social client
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

// At rest; the kinds of node too when asked, taken before the heap's count.
Counts counts(testing::HomeWorld& w, NodeKinds* kinds = nullptr) {
  EXPECT_TRUE(w.world.pulse_until([&w] { return at_rest(w.ui()); }));
  Counts c;
  c.nodes = w.ui().live_count();
  if (kinds) *kinds = node_kinds(w.ui());
  for (std::size_t i = 0; i < w.ui().animation_count(); ++i) c.animations += w.ui().animation(i) != nullptr;
  {
    auto state = w.app->state().borrow();
    c.running_listeners = state->running_listeners.size();
    c.chat_listeners = state->party_chat_listeners.size();
  }
  c.bar_handlers = w.ui().node(w.app->shell_handles().launch_bar->progress_box)->handlers.size();
  c.party_listeners = w.app->net()->social->party_listeners().size();
  c.heap = heap_in_use();
  return c;
}

void print(const char* when, const Counts& c) {
  std::printf("%s: %zu live nodes, %zu animations, %zu running and %zu chat listeners, %zu progress box handlers, "
              "%zu party listeners, %zu heap bytes\n",
              when, c.nodes, c.animations, c.running_listeners, c.chat_listeners, c.bar_handlers, c.party_listeners,
              c.heap);
}

void expect_flat_over_rebuilds(testing::HomeWorld& w) {
  auto rebuild = [&w] {
    w.show();
    ASSERT_TRUE(w.settle());
  };
  for (int i = 0; i < 20; ++i) rebuild();
  // Both heap counts hold the early kinds; the late ones are taken on a failure.
  NodeKinds early_kinds;
  const Counts early = counts(w, &early_kinds);
  for (int i = 20; i < 200; ++i) rebuild();
  const Counts late = counts(w);
  print("after 20 rebuilds", early);
  print("after 200 rebuilds", late);
  EXPECT_EQ(late.nodes, early.nodes) << "nodes that came or went:\n"
                                     << kinds_changed(early_kinds, node_kinds(w.ui()));
  EXPECT_EQ(late.animations, early.animations);
  EXPECT_EQ(late.running_listeners, early.running_listeners);
  EXPECT_EQ(late.chat_listeners, early.chat_listeners);
  EXPECT_EQ(late.bar_handlers, early.bar_handlers);
  EXPECT_EQ(late.party_listeners, early.party_listeners);
  // Caches may settle a little; 180 pages held on would be megabytes.
  EXPECT_LT(late.heap, early.heap + 64 * 1024) << "grew by " << (static_cast<double>(late.heap) - early.heap) << " bytes";
}

TEST(HomeRebuild, TwoHundredRebuildsLeaveCountsAndHeapFlat) {
  const testing::PlainPlayer plain;
  testing::HomeWorld w;
  ASSERT_TRUE(w.stored);
  expect_flat_over_rebuilds(w);
}

// The same with three party members standing in the lobby beside the
// player (their looks fetched from stand-ins: the figures come from the
// lobby's table after the first build).
TEST(HomeRebuild, TwoHundredRebuildsWithThePartyLobbyLeaveCountsAndHeapFlat) {
  const testing::PlainPlayer plain;
  testing::HomeWorld w;
  ASSERT_TRUE(w.stored);
  {
    auto guard = w.app->net()->social->lock_state();
    dori_core::Json members = dori_core::Json::array();
    for (const char* id : {"1111aaaa1111aaaa1111aaaa1111aaaa", "2222bbbb2222bbbb2222bbbb2222bbbb",
                           "3333cccc3333cccc3333cccc3333cccc"}) {
      members.push_back({{"uuid", id}, {"name", std::string("Member ") + id[0]}, {"online", id[0] != '3'}});
    }
    (*guard->party)["members"] = std::move(members);
    (*guard->party)["leader"] = "1111aaaa1111aaaa1111aaaa1111aaaa";
  }
  party_lobby::MemberSources sources;
  sources.skin = [](const std::string&) { return std::optional<figure::Skin>(); };
  sources.cosmetics = [](const std::string&) { return std::optional<dori_core::Json>(); };
  sources.wait_before_retry = [] {};
  party_lobby::set_sources(sources);
  w.show();
  ASSERT_TRUE(w.settle());
  const auto parts = w.app->state().borrow()->home_parts;
  ASSERT_TRUE(parts);
  EXPECT_EQ(w.ui().children(w.ui().children(parts->party_lobby).at(0)).size(), 3u) << "three members stand";
  expect_flat_over_rebuilds(w);
  party_lobby::set_sources(std::nullopt);
}

}  // namespace
}  // namespace dori_launcher::screens::home
