// A subtree that left the window is detached at once, the focus on it let
// go, and freed by the pulses after, whole: every node below it, what a node holds beside its
// children, and nothing of what stays; a node freed meanwhile is passed
// over, and the step's timer ends with the last tree.

#include "dori/launcher/app/free_in_steps.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_launcher::app {
namespace {

using dori_ui::node::NodeId;

struct Page {
  NodeId root;
  std::vector<NodeId> nodes;  // every node of the page, the root first
};

// A page of `tiles` tiles of a stage with a label and a clip each.
Page page_of(dori_ui::ui::Ui& ui, int tiles) {
  Page p;
  p.root = ui.vbox({}, 0);
  p.nodes.push_back(p.root);
  const NodeId grid = ui.flow_pane({}, 4, 4);
  ui.insert_child(p.root, dori_ui::ui::Ui::kEnd, grid);
  p.nodes.push_back(grid);
  for (int i = 0; i < tiles; ++i) {
    const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "tile");
    const NodeId stage = ui.stack_pane({label});
    const NodeId clip = ui.region();
    ui.set_clip(stage, clip);
    const NodeId tile = ui.vbox({stage}, 0);
    ui.insert_child(grid, dori_ui::ui::Ui::kEnd, tile);
    p.nodes.insert(p.nodes.end(), {tile, stage, label, clip});
  }
  return p;
}

bool timer_running(const dori_ui::ui::Ui& ui) {
  for (const dori_ui::anim::FrameTimer& t : ui.frame_timers()) {
    if (t.active && std::string_view(t.name) == "dori_launcher::app::free_in_steps") return true;
  }
  return false;
}

TEST(FreeInSteps, ThePageGoesByThePulsesAfterAndWhatStaysStays) {
  dori_ui::testing::Laid t;
  auto& ui = t.ui;
  const NodeId host = ui.vbox({}, 0);
  const NodeId kept = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "kept");
  const Page first = page_of(ui, 200);
  const Page second = page_of(ui, 50);
  ui.set_children(host, {kept, first.root});
  t.show(host, 800, 600);
  const std::size_t live = ui.live_count();

  // The focus on a label of the page goes with the page, at once.
  ui.windows()[0].focused = first.nodes.at(4);
  // A tile freed by its owner before the step comes is passed over.
  const NodeId gone = first.nodes.at(2);
  free_in_steps(ui, first.root);
  free_in_steps(ui, second.root);  // never attached
  ui.destroy(gone);
  EXPECT_EQ(ui.children(host), std::vector<NodeId>{kept}) << "detached in the call";
  EXPECT_EQ(subtrees_to_free(ui), 2u);
  EXPECT_TRUE(ui.live(first.root)) << "nothing freed in the call";
  EXPECT_FALSE(ui.windows()[0].focused) << "the focus let go in the call";
  EXPECT_TRUE(timer_running(ui));

  for (int pulse = 0; pulse < 100 && subtrees_to_free(ui) > 0; ++pulse) dori_ui::anim::pulse(ui, false);
  EXPECT_EQ(subtrees_to_free(ui), 0u);
  for (const Page* p : {&first, &second}) {
    for (const NodeId id : p->nodes) EXPECT_FALSE(ui.live(id)) << id;
  }
  EXPECT_EQ(ui.live_count(), live - first.nodes.size() - second.nodes.size()) << "the rest stays";
  EXPECT_TRUE(ui.live(host));
  EXPECT_TRUE(ui.live(kept));
  EXPECT_FALSE(timer_running(ui)) << "the step ends with the last tree";

  // A stale handle or a tree given again frees nothing more.
  free_in_steps(ui, first.root);
  EXPECT_EQ(subtrees_to_free(ui), 0u);
}

}  // namespace
}  // namespace dori_launcher::app
