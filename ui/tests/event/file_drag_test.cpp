/*
 * Drives file drops and the end of a file drag through a small window and compares the events that
 * arrive with written logs. Each case builds its own tree, hangs listeners on some nodes, sets
 * pointer and modifiers on the Ui, and makes one call. The handlers turn each event into a line
 * with its target, positions and number of files, so the log's order is the order of delivery. A
 * drop may deliver two events, first the files to one node and then the end of the drag.
 */
#include "dori/ui/event/file_drag.hpp"

#include <gtest/gtest.h>

#include <unordered_map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::event {
namespace {

using node::NodeId;

// A 200 x 100 window at (100, 200) on the screen: a drop zone holding a
// label on the left, a second zone at (100, 0) sized 50 x 100, the rest is
// the root. Every file event names the node it reached.
struct Dropping {
  ui::Ui ui;
  // Children are created before their parents because a parent takes their ids when it is made,
  // and members are initialised in the order they are declared.
  NodeId label = ui.region();
  NodeId zone = ui.create({}, "Pane", {}, {label});
  NodeId other = ui.region();
  NodeId root = ui.create({}, "Pane", {}, {zone, other});
  std::size_t window = testing::add_window(ui, root);
  std::unordered_map<NodeId, std::string> names{{label, "label"}, {zone, "zone"}, {other, "other"}, {root, "root"}};
  std::vector<std::string> log;

  Dropping() {
    testing::place(ui, root, 0, 0, 200, 100);
    testing::place(ui, zone, 0, 0, 100, 100);
    testing::place(ui, label, 10, 10, 20, 20);
    testing::place(ui, other, 100, 0, 50, 100);
    // Screen positions are the window's corner plus the position in the scene, so a pointer at
    // (30, 40) is logged as screen 130,240.
    ui.windows()[window].x = 100;
    ui.windows()[window].y = 200;
  }
  // Logs the events of that type the node gets as their target.
  void listen(NodeId n, EventType type) {
    // The handler keeps a pointer to this object, so the object must stay where it is as long as
    // its Ui can send events.
    ui.add_event_handler(n, type, [this, n](ui::Ui&, InputEvent& e) {
      // An event may also pass through handlers of nodes it was not aimed at. Without this check
      // the log would name those as well.
      if (e.target != n) return;
      std::string line = (type_name(e.type) + " ") + names.at(n);
      line += " at " + std::to_string(int(e.scene_x)) + "," + std::to_string(int(e.scene_y));
      line += " screen " + std::to_string(int(e.screen_x)) + "," + std::to_string(int(e.screen_y));
      line += " files " + std::to_string(e.paths.size());
      if (e.modifiers.control) line += " +control";
      log.push_back(line);
    });
  }
  static std::string type_name(EventType t) { return t == EventType::FilesDropped ? "dropped" : "ended"; }
};

TEST(FileDrag, TheEndOfADragReachesEveryShownListenerInTreeOrder) {
  struct Case {
    const char* name;
    std::optional<std::pair<double, double>> pointer;
    std::size_t window;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"pointer inside",
       std::make_pair(30.0, 40.0),
       0,
       {"ended root at 30,40 screen 130,240 files 0 +control", "ended label at 30,40 screen 130,240 files 0 +control"}},
      {"no pointer",
       std::nullopt,
       0,
       {"ended root at 0,0 screen 100,200 files 0 +control", "ended label at 0,0 screen 100,200 files 0 +control"}},
      {"no such window", std::nullopt, 5, {}},
  };
  for (const Case& c : cases) {
    Dropping d;
    const NodeId hidden = d.ui.region();
    d.ui.insert_child(d.other, ui::Ui::kEnd, hidden);
    d.names.emplace(hidden, "hidden");
    // Both the hidden zone and its child have listeners, so their absence from the expected log
    // shows that hiding a node silences everything below it.
    d.ui.set_visible(d.other, false);  // its subtree is not told
    // The zone gets no listener, yet its label is still told: the walk goes on through nodes that
    // do not listen.
    for (NodeId n : {d.root, d.label, d.other, hidden}) d.listen(n, EventType::FileDragCancelled);
    // With no position stored for the window the events are placed at 0,0, which is 100,200 on the
    // screen.
    if (c.pointer) d.ui.pointer().positions[d.window] = *c.pointer;
    d.ui.modifiers() = {.control = true};
    end_file_drag(d.ui, c.window);
    EXPECT_EQ(d.log, c.expected) << c.name;
  }
}

TEST(FileDrag, ADropGoesToTheNodeThatTakesItThenTheDragEnds) {
  struct Case {
    const char* name;
    std::optional<std::pair<double, double>> pointer;
    bool other_shown;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"over a child of a zone",
       std::make_pair(15.0, 15.0),
       true,
       {"dropped zone at 15,15 screen 115,215 files 2 +control", "ended root at 15,15 screen 115,215 files 0 +control"}},
      {"over the other zone",
       std::make_pair(120.0, 50.0),
       true,
       {"dropped other at 120,50 screen 220,250 files 2 +control",
        "ended root at 120,50 screen 220,250 files 0 +control"}},
      // Nothing under the pointer takes drops: the last shown zone in tree order does.
      {"over the bare root",
       std::make_pair(180.0, 50.0),
       true,
       {"dropped other at 180,50 screen 280,250 files 2 +control",
        "ended root at 180,50 screen 280,250 files 0 +control"}},
      {"over the bare root, other hidden",
       std::make_pair(180.0, 50.0),
       false,
       {"dropped zone at 180,50 screen 280,250 files 2 +control",
        "ended root at 180,50 screen 280,250 files 0 +control"}},
      {"no pointer", std::nullopt, true,
       {"dropped zone at 0,0 screen 100,200 files 2 +control", "ended root at 0,0 screen 100,200 files 0 +control"}},
  };
  // The label has no drop handler, so the drop at (15, 15) on it goes up to the zone. Without a
  // pointer the drop counts as made at 0,0, which lies in the zone too.
  for (const Case& c : cases) {
    Dropping d;
    d.listen(d.zone, EventType::FilesDropped);
    d.listen(d.other, EventType::FilesDropped);
    d.listen(d.root, EventType::FileDragCancelled);
    d.ui.set_visible(d.other, c.other_shown);
    if (c.pointer) d.ui.pointer().positions[d.window] = *c.pointer;
    d.ui.modifiers() = {.control = true};
    // Only the drop carries the two paths. The end that follows reports 0 files, at the same
    // position and with the same modifiers.
    drop_files(d.ui, d.window, {"/tmp/a.zip", "/tmp/b.jar"});
    EXPECT_EQ(d.log, c.expected) << c.name;
  }
}

TEST(FileDrag, ADropNobodyTakesStillEndsTheDrag) {
  Dropping d;
  d.listen(d.root, EventType::FileDragCancelled);
  // No node listens for drops here, so the files go nowhere, but listeners that wait for the drag
  // to end must still hear of it.
  drop_files(d.ui, d.window, {"/tmp/a.zip"});
  EXPECT_EQ(d.log, std::vector<std::string>{"ended root at 0,0 screen 100,200 files 0"});
}

}  // namespace
}  // namespace dori_ui::event
