/*
 * Checks the loading placeholders by building them in a bare Ui and reading sizes back from the
 * node tree, then follows the sweep animation of the band that crosses them. The sweep tests
 * resize a wrapper, fire its handler and read the animation's key frames instead of painting. The
 * last test rebuilds placeholders many times to see that their endless animations do not pile up.
 */
#include "dori/launcher/widgets/skeleton.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>
#include <vector>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::skeleton {
namespace {

using dori_ui::ui::Ui;

double pref_width(const Ui& ui, NodeId n) { return ui.node(n)->pref_width; }

// Slots of ended animations can be null, so animation_count() alone would overstate what is alive.
std::size_t live_animations(const Ui& ui) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) count += ui.animation(i) != nullptr;
  return count;
}

TEST(Skeleton, BlockHasItsSizeAndInlineRadius) {
  Ui ui;
  const NodeId b = block(ui, 78, 28, 12);
  ASSERT_TRUE(ui.node(b)->inline_style);
  EXPECT_EQ(*ui.node(b)->inline_style, "-fx-background-radius: 12;");
  EXPECT_EQ(ui.node(b)->min_width, 78);
  EXPECT_EQ(ui.node(b)->max_height, 28);
}

TEST(Skeleton, ListRowsTakeTheirLineWidthsFromTheTable) {
  Ui ui;
  const NodeId wrapper = list(ui, 6);
  // The wrapper's first child holds the rows; its last is the band, which other tests take with
  // back().
  const NodeId column = ui.children(wrapper).front();
  const std::vector<NodeId> rows = ui.children(column);
  ASSERT_EQ(rows.size(), 6u);
  const double expected[6][2] = {{176, 201.6}, {134.4, 159.6}, {201.6, 243.6},
                                 {153.6, 231}, {121.6, 176.4}, {185.6, 264.6}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const NodeId text = ui.children(rows[i])[1];
    EXPECT_NEAR(pref_width(ui, ui.children(text)[0]), expected[i][0], 1e-9) << i;
    EXPECT_NEAR(pref_width(ui, ui.children(text)[1]), expected[i][1], 1e-9) << i;
  }
}

TEST(Skeleton, TilesAndCardWidths) {
  Ui ui;
  const NodeId grid = ui.children(tiles(ui, 3, 300, 150)).front();
  const std::vector<NodeId> cards = ui.children(grid);
  ASSERT_EQ(cards.size(), 3u);
  // Widths are shares of the card's inner 276 px (300 less 24): titles alternate 0.7 and 0.5,
  // giving 193.2 and 138, and the last line is 0.35, giving 96.6.
  const double titles[3] = {193.2, 138, 193.2};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ui.node(cards[i])->pref_width, 300);
    const std::vector<NodeId> parts = ui.children(cards[i]);
    EXPECT_NEAR(pref_width(ui, parts[0]), 276, 1e-9);
    EXPECT_EQ(ui.node(parts[0])->pref_height, 84);
    EXPECT_NEAR(pref_width(ui, parts[1]), titles[i], 1e-9);
    EXPECT_NEAR(pref_width(ui, parts[2]), 96.6, 1e-9);
  }
  const NodeId column = ui.children(card(ui)).front();
  std::vector<double> widths;
  for (const NodeId b : ui.children(column)) widths.push_back(pref_width(ui, b));
  EXPECT_EQ(widths, (std::vector<double>{-1, 260, -1, -1, 420, 140}));
}

TEST(Skeleton, BandIsAThirdOfTheWrapperAtLeast160) {
  Ui ui;
  const NodeId wrapper = list(ui, 2);
  const NodeId band = ui.children(wrapper).back();
  // The share is 0.35 of the width: 600 gives 210 and 1000 gives 350, while 300 would give 105 and
  // is raised to 160.
  for (const auto& [width, band_width] : {std::pair{300.0, 160.0}, {600.0, 210.0}, {1000.0, 350.0}}) {
    ui.resize(wrapper, width, 100);
    ui.fire(wrapper, 0);
    EXPECT_NEAR(ui.node(band)->width, band_width, 1e-9) << width;
  }
}

// The live sweeps of the band: their x from and to, and whether each plays.
struct Sweep {
  double from = 0;
  double to = 0;
  bool running = false;
  bool registered = false;
};

// Finds sweeps by what they move: each live animation's factory is run to get its key frames, and
// those with exactly two TranslateX values on this band count. The slot index is also the id
// looked up in the render gate's registered list.
std::vector<Sweep> sweeps_of(Ui& ui, NodeId band) {
  std::vector<Sweep> out;
  const auto& registered = dori_ui::render_gate::gate().registered;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const dori_ui::anim::Animation* a = ui.animation(i);
    if (!a || !a->factory) continue;
    const std::vector<dori_ui::anim::KeyFrame> frames = (*a->factory)(ui);
    std::vector<double> xs;
    for (const auto& frame : frames) {
      for (const auto& v : frame.values) {
        if (v.target.kind == dori_ui::anim::Target::Kind::TranslateX && v.target.node == band) {
          xs.push_back(std::get<double>(v.value));
        }
      }
    }
    if (xs.size() != 2) continue;
    // A cycle count of -1 means the sweep repeats without end.
    EXPECT_EQ(a->cycle_count, -1);
    EXPECT_EQ(a->duration, 1500);
    out.push_back({xs[0], xs[1], a->state == dori_ui::anim::State::Running,
                   std::find(registered.begin(), registered.end(), i) != registered.end()});
  }
  return out;
}

TEST(Skeleton, WidthChangeRefitsTheOneSweepToTheHost) {
  Ui ui;
  const NodeId wrapper = list(ui, 2);
  const NodeId band = ui.children(wrapper).back();
  const NodeId root = ui.stack_pane({});
  dori_ui::testing::add_window(ui, root);
  // The cases run in order on one wrapper, so each starts from the sweep the previous one left.
  // The band travels from its own width left of the host to its width past the right edge: at 300
  // the band is 160, so -160 to 460. Off screen the sweep is registered but not running.
  const struct {
    double width;
    bool shown;
    Sweep want;
  } cases[] = {
      {300, false, {-160, 460, false, true}},
      {1000, false, {-350, 1350, false, true}},
      {300, true, {-160, 460, true, true}},
      {1000, true, {-350, 1350, true, true}},
  };
  for (const auto& c : cases) {
    if (c.shown) ui.replace_children(root, {wrapper});
    ui.resize(wrapper, c.width, 100);
    ui.fire(wrapper, 0);
    const std::vector<Sweep> sweeps = sweeps_of(ui, band);
    // Exactly one: a refit that added a sweep without dropping the old one would show two here.
    ASSERT_EQ(sweeps.size(), 1u) << c.width << (c.shown ? " shown" : " off screen");
    EXPECT_EQ(sweeps[0].from, c.want.from) << c.width;
    EXPECT_EQ(sweeps[0].to, c.want.to) << c.width;
    EXPECT_EQ(sweeps[0].running, c.want.running) << c.width;
    EXPECT_EQ(sweeps[0].registered, c.want.registered) << c.width;
    EXPECT_EQ(ui.node(band)->height, 100);
  }
  ui.destroy(wrapper);
  // The sweep is looked for only after posted tasks have run. The band's id is merely compared, so
  // it can still be passed once its host is destroyed.
  ui.run_posted_tasks();
  EXPECT_TRUE(sweeps_of(ui, band).empty()) << "the sweep goes with its host";
}

TEST(Skeleton, DestroyedPlaceholdersGiveTheirEndlessAnimationsBack) {
  Ui ui;
  const NodeId page = ui.region();
  const NodeId root = ui.stack_pane({page});
  dori_ui::testing::add_window(ui, root);
  // Earlier tests of the process may have left records of their own Ui.
  const std::size_t held_before = held_animations();
  std::size_t after_first = 0;
  for (int i = 0; i < 200; ++i) {
    const NodeId holder = ui.vbox({list(ui, 3), under(ui, 40, 40, 8)}, 0);
    // Replacing the child drops the previous round's holder, and the posted tasks below run before
    // anything is counted.
    ui.replace_children(root, {holder});
    ui.run_posted_tasks();
    if (i == 0) after_first = live_animations(ui);
  }
  // The first round is the baseline. One animation leaked per round would add 199 by the end, far
  // beyond the slack of 3.
  EXPECT_LE(live_animations(ui), after_first + 3);
  EXPECT_LE(held_animations(), held_before + 6);
}

}  // namespace
}  // namespace dori_launcher::skeleton
