#include "dori/ui/ui_motion/entrance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"
#include "ui_motion/live_animations.hpp"

namespace dori_ui::ui_motion {
namespace {

using namespace std::chrono_literals;
using node::NodeId;

// One top-level record as the tests compare it.
struct Composite {
  double duration;
  double delay;
  std::vector<double> part_durations;
  std::vector<double> part_delays;
  bool running;

  friend bool operator==(const Composite&, const Composite&) = default;
  friend void PrintTo(const Composite& c, std::ostream* out) {
    *out << "{" << c.duration << " after " << c.delay << ", " << c.part_durations.size() << " parts, "
         << (c.running ? "running" : "stopped") << "}";
  }
};

std::vector<Composite> composites(const ui::Ui& ui) {
  std::vector<Composite> out;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const anim::Animation* a = ui.animation(i);
    if (!a || a->parent || a->kind != anim::AnimationKind::Parallel) continue;
    Composite c{a->duration, a->delay, {}, {}, a->state == anim::State::Running};
    for (std::size_t child : a->children) {
      c.part_durations.push_back(ui.animation(child)->duration);
      c.part_delays.push_back(ui.animation(child)->delay);
    }
    out.push_back(c);
  }
  return out;
}

using testing::live_animations;

struct Page {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  NodeId panel = ui.region();
  NodeId root = ui.create({}, "Pane", {}, {panel});
  std::size_t window = 0;

  explicit Page(double height = 900) {
    ui::WindowSpec spec;
    spec.width = 1200;
    spec.height = height;
    window = ui.open_window(spec, root);
    ui.set_pref_size(panel, 300, 200);
  }
  void frames(int n, std::chrono::milliseconds step = 16ms) {
    for (int i = 0; i < n; ++i) {
      clock.advance(step);
      anim::pulse(ui, false);
    }
  }
  std::tuple<double, double, double> look(NodeId n) {
    const node::Node* rec = ui.node(n);
    return {rec->opacity, rec->translate_y, rec->scale_x};
  }
};

TEST(Entrance, EachKindStartsHiddenAndLowAndBuildsItsExactTimings) {
  struct Case {
    const char* name;
    std::function<void(ui::Ui&, NodeId)> start;
    std::tuple<double, double, double> at_start;  // opacity, translate y, scale
    Composite built;
    bool waits_for_a_frame;
  };
  const Case cases[] = {
      {"enter", [](ui::Ui& u, NodeId n) { enter(u, n); }, {0, 10, 1}, {260, 0, {200, 260}, {0, 0}, false}, true},
      {"enter_after 100", [](ui::Ui& u, NodeId n) { enter_after(u, n, 100); }, {0, 8, 1},
       {340, 0, {180, 240}, {100, 100}, true}, false},
      {"enter_after -5", [](ui::Ui& u, NodeId n) { enter_after(u, n, -5); }, {0, 8, 1},
       {240, 0, {180, 240}, {0, 0}, true}, false},
      {"enter_from -2", [](ui::Ui& u, NodeId n) { enter_from(u, n, -2); }, {0, -44, 0.992},
       {300, 0, {200, 300, 300}, {0, 0, 0}, false}, true},
      {"enter_from 0", [](ui::Ui& u, NodeId n) { enter_from(u, n, 0); }, {0, 10, 1},
       {260, 0, {200, 260}, {0, 0}, false}, true},
  };
  for (const Case& c : cases) {
    Page p;
    c.start(p.ui, p.panel);
    EXPECT_EQ(p.look(p.panel), c.at_start) << c.name;
    EXPECT_EQ(composites(p.ui), std::vector<Composite>{c.built}) << c.name;
    if (c.waits_for_a_frame) {
      p.frames(1);
      EXPECT_FALSE(composites(p.ui).at(0).running) << c.name;
      p.frames(1);
      EXPECT_TRUE(composites(p.ui).at(0).running) << c.name;
    }
    p.frames(40);
    EXPECT_EQ(p.look(p.panel), (std::tuple<double, double, double>{1, 0, 1})) << c.name;
    EXPECT_EQ(live_animations(p.ui), 0u) << c.name;
  }
}

// A slide stands on whole units in every frame (its pictures are then
// copied, not resampled between pixels), and still goes down all the way,
// never back up: in 16 ms frames and in 5 ms ones.
TEST(Entrance, ASlideStandsOnWholeUnitsEveryFrame) {
  struct Case {
    const char* name;
    std::function<void(ui::Ui&, NodeId)> start;
    std::chrono::milliseconds step;
  };
  const Case cases[] = {
      {"enter_after, 16 ms frames", [](ui::Ui& u, NodeId n) { enter_after(u, n, 0); }, 16ms},
      {"enter_after, 5 ms frames", [](ui::Ui& u, NodeId n) { enter_after(u, n, 0); }, 5ms},
      {"enter, 16 ms frames", [](ui::Ui& u, NodeId n) { enter(u, n); }, 16ms},
  };
  for (const Case& c : cases) {
    Page p;
    c.start(p.ui, p.panel);
    double last = std::get<1>(p.look(p.panel));
    std::set<double> seen;
    for (int frame = 0; frame < 120; ++frame) {
      p.frames(1, c.step);
      const double y = std::get<1>(p.look(p.panel));
      EXPECT_EQ(y, std::round(y)) << c.name << ", frame " << frame;
      EXPECT_LE(y, last) << c.name << ", frame " << frame;
      seen.insert(y);
      last = y;
    }
    EXPECT_EQ(last, 0) << c.name;
    EXPECT_GT(seen.size(), 4u) << c.name << ": it slides, not jumps";
  }
}

// A growth about the centre comes to rest as soon as less than half a unit
// of its farthest edge's travel is left, so a large panel is not painted
// whole for every sliver of it; it moves every frame till then and never
// goes back. A node too small to travel a unit grows along the curve.
TEST(Entrance, AGrowthComesToRestOnceUnderHalfAUnitIsLeft) {
  struct Case {
    const char* name;
    bool stagger;  // else an entrance by a step, of a node placed before
    double width, height;
    std::chrono::milliseconds step;
  };
  const Case cases[] = {
      {"stagger, a 400 x 640 column, 16 ms frames", true, 400, 640, 16ms},
      {"stagger, a 400 x 640 column, 5 ms frames", true, 400, 640, 5ms},
      {"by a step, 1000 x 600", false, 1000, 600, 16ms},
      {"stagger, a 100 x 20 card", true, 100, 20, 16ms},
  };
  for (const Case& c : cases) {
    Page p;
    if (c.stagger) {
      p.ui.add_class(p.panel, "card");
      p.ui.set_pref_size(p.panel, c.width, c.height);
      stagger(p.ui, p.root);
    } else {
      testing::place(p.ui, p.panel, 0, 0, c.width, c.height);
      enter_from(p.ui, p.panel, -2);
    }
    p.frames(2);
    const double from = std::get<2>(p.look(p.panel));
    ASSERT_LT(from, 1) << c.name;
    const double side = std::max(c.width, c.height) / 2;
    double last = from;
    int changes = 0;
    for (int frame = 0; frame < 400; ++frame) {
      p.frames(1, c.step);
      const double scale = std::get<2>(p.look(p.panel));
      if ((1 - from) * side >= 1 && scale != 1) {
        EXPECT_GE((1 - scale) * side, 0.5) << c.name << ", frame " << frame;
      }
      EXPECT_GE(scale, last) << c.name << ", frame " << frame;
      changes += scale != last ? 1 : 0;
      last = scale;
    }
    EXPECT_EQ(last, 1) << c.name;
    EXPECT_GT(changes, 4) << c.name << ": it grows, not jumps";
  }
}

TEST(Entrance, WritesOnlyTheStartValuesNotInPlaceEachWithARepaint) {
  struct Case {
    const char* name;
    std::int32_t step;  // for enter_from; 0 is the standard entrance
    double opacity, translate_y, scale_x, scale_y;
    std::uint32_t paints;
  };
  const Case cases[] = {
      {"standard, in place", 0, 0, 10, 1, 1, 0},
      {"standard, translate only", 0, 0, 3, 1, 1, 1},
      {"by step, in place", -2, 0, -44, 0.992, 0.992, 0},
      {"by step, scale y only", -2, 0, -44, 0.992, 1, 1},
      {"by step, all", -2, 1, 0, 1, 1, 4},
  };
  for (const Case& c : cases) {
    Page p;
    node::Node* rec = p.ui.node(p.panel);
    std::tie(rec->opacity, rec->translate_y, rec->scale_x, rec->scale_y) =
        std::tie(c.opacity, c.translate_y, c.scale_x, c.scale_y);
    testing::place(p.ui, p.panel, 20, 30, 300, 200);
    rec->paint_requests = 0;
    rec->painted = true;  // as after its first frame: a change shows where it draws
    ui::Window& w = p.ui.windows()[p.window];
    w.full_repaint = false;
    w.dirty.reset();
    const std::uint64_t root_version = p.ui.node(p.root)->subtree_paint_version;
    enter_from(p.ui, p.panel, c.step);
    // Each written value repaints what holds the panel once.
    EXPECT_EQ(p.ui.node(p.root)->subtree_paint_version - root_version, c.paints) << c.name;
    EXPECT_EQ(rec->paint_requests, 0u) << c.name << ": the panel's own drawing stays good";
    EXPECT_EQ(composites(p.ui).size(), 1u) << c.name;
    EXPECT_EQ(!w.dirty.empty(), c.paints > 0) << c.name;
  }
}

TEST(Entrance, ANodeAlreadyInPlaceIsNotWrittenAgain) {
  Page p;
  p.ui.set_opacity(p.panel, 0);
  p.ui.set_translate_y(p.panel, 10);
  const std::uint64_t root_version = p.ui.node(p.root)->subtree_paint_version;
  enter(p.ui, p.panel);
  EXPECT_EQ(p.ui.node(p.root)->subtree_paint_version, root_version);
  EXPECT_EQ(composites(p.ui).size(), 1u);
}

TEST(Stagger, TheFirst80NodesByPlaceEnter22MsApartUpTo900) {
  Page p;
  // Two "stagger" columns of 50 cards each give 102 nodes; one more card
  // lies far below the window.
  std::vector<std::vector<NodeId>> columns(2);
  for (std::size_t c = 0; c < 2; ++c) {
    for (int i = 0; i < 50; ++i) {
      const NodeId card = p.ui.label(node::kLabel, "Label", {"card"}, "c");
      p.ui.set_pref_size(card, 100, 8);
      columns[c].push_back(card);
    }
    const NodeId column = p.ui.create(node::Kind::vbox(true), "VBox", {"stagger"}, columns[c]);
    p.ui.relocate(column, 200.0 * c, 0);
    p.ui.insert_child(p.root, ui::Ui::kEnd, column);
  }
  const NodeId below = p.ui.label(node::kLabel, "Label", {"card"}, "far");
  p.ui.set_pref_size(below, 100, 8);
  p.ui.relocate(below, 0, 2000);
  p.ui.insert_child(p.root, ui::Ui::kEnd, below);
  stagger(p.ui, p.root);
  p.frames(1);
  EXPECT_TRUE(composites(p.ui).empty());
  p.frames(1);
  const std::vector<Composite> made = composites(p.ui);
  ASSERT_EQ(made.size(), 80u);
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i].delay, std::min(i * 22.0 + 30, 900.0)) << i;
    EXPECT_EQ(made[i].part_durations, (std::vector<double>{260, 380, 380})) << i;
  }
  EXPECT_EQ(made[39].delay, 888);
  EXPECT_EQ(made[40].delay, 900);
  // By place: both columns, then their cards row by row; a column is
  // lowered 16, a card 10. The 39th rows and everything below stay.
  const NodeId column = p.ui.node(columns[0][0])->parent.value();
  EXPECT_EQ(p.look(column), (std::tuple<double, double, double>{0, 16, 0.985}));
  for (std::size_t c = 0; c < 2; ++c) {
    EXPECT_EQ(p.look(columns[c][38]), (std::tuple<double, double, double>{0, 10, 0.985})) << c;
    EXPECT_EQ(p.look(columns[c][39]), (std::tuple<double, double, double>{1, 0, 1})) << c;
  }
  EXPECT_EQ(p.look(below), (std::tuple<double, double, double>{1, 0, 1}));
  p.frames(100, 20ms);
  EXPECT_EQ(p.look(columns[1][38]), (std::tuple<double, double, double>{1, 0, 1}));
  EXPECT_EQ(live_animations(p.ui), 0u);
}

TEST(Stagger, ContainersGiveTheirRowsAnd3DViewsAreLeftAlone) {
  Page p;
  // A card holding three rows, one of them with a 3-D view inside; a
  // "dori.3d" subtree with a card in it; a "glass-on" card with a picture.
  std::vector<NodeId> rows;
  for (int i = 0; i < 3; ++i) rows.push_back(p.ui.region());
  const NodeId view = p.ui.create({}, "Pane", {"dori.3d"});
  p.ui.insert_child(rows[2], ui::Ui::kEnd, view);
  const NodeId card = p.ui.create(node::Kind::vbox(true), "VBox", {"card"}, rows);
  const NodeId hidden_card = p.ui.create({}, "Pane", {"card"});
  const NodeId scene = p.ui.create({}, "Pane", {"dori.3d"}, {hidden_card});
  const NodeId picture = p.ui.image_view(std::nullopt);
  const NodeId caption = p.ui.label(node::kLabel, "Label", {}, "caption");
  const NodeId glass = p.ui.create({}, "Pane", {"glass-on"}, {picture, caption});
  for (NodeId n : {card, scene, glass}) p.ui.insert_child(p.root, ui::Ui::kEnd, n);
  for (NodeId n : rows) p.ui.set_pref_size(n, 100, 20);
  p.ui.set_pref_size(hidden_card, 100, 20);
  p.ui.set_pref_size(picture, 50, 50);
  p.ui.set_pref_size(caption, 50, 20);
  p.ui.relocate(caption, 0, 60);
  p.ui.relocate(scene, 0, 300);
  p.ui.relocate(glass, 0, 400);
  stagger(p.ui, p.root);
  p.frames(2);
  // The card holds a 3-D view: not a unit itself, and its rows are not
  // reached; the glass card and its caption enter, its picture does not.
  EXPECT_EQ(p.look(card), (std::tuple<double, double, double>{1, 0, 1}));
  EXPECT_EQ(p.look(rows[0]), (std::tuple<double, double, double>{1, 0, 1}));
  EXPECT_EQ(p.look(hidden_card), (std::tuple<double, double, double>{1, 0, 1}));
  EXPECT_EQ(p.look(glass), (std::tuple<double, double, double>{0, 16, 0.985}));
  EXPECT_EQ(p.look(caption), (std::tuple<double, double, double>{0, 10, 0.985}));
  EXPECT_EQ(p.look(picture), (std::tuple<double, double, double>{1, 0, 1}));
  // Without the 3-D view the card and its three rows enter.
  p.frames(100, 20ms);
  p.ui.destroy(view);
  stagger(p.ui, p.root);
  p.frames(2);
  EXPECT_EQ(p.look(card), (std::tuple<double, double, double>{0, 16, 0.985}));
  for (NodeId row : rows) EXPECT_EQ(p.look(row), (std::tuple<double, double, double>{0, 16, 0.985}));
}

}  // namespace
}  // namespace dori_ui::ui_motion
