#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/custom.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::kit {
namespace {

using namespace std::chrono_literals;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// A node whose layout and paint take time off the fake clock.
class SlowRow final : public dori_ui::node::Custom {
 public:
  SlowRow(dori::testsupport::FakeClock& clock, std::chrono::milliseconds layout, std::chrono::milliseconds paint)
      : clock_(clock), layout_(layout), paint_(paint) {}
  std::type_index type_identity() const override { return typeid(SlowRow); }
  void layout_children(Ui&, NodeId) override { clock_.advance(layout_); }
  void paint(dori_canvas::gfx::Canvas&, double, double) override { clock_.advance(paint_); }

 private:
  dori::testsupport::FakeClock& clock_;
  std::chrono::milliseconds layout_;
  std::chrono::milliseconds paint_;
};

struct Desk {
  dori::testsupport::FakeClock clock;
  Ui ui;
  NodeId list = ui.region();

  explicit Desk(bool reduced) {
    app::AppParts parts;
    parts.scripted = reduced;
    app::detail::install_app(std::make_shared<app::App>(std::move(parts)));
  }
  ~Desk() { app::detail::forget_app(); }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // Rows whose builders take 1 ms each; every third item gets no row when asked.
  std::vector<RowBuilder> rows(int count, bool gaps = false) { return rows_laid_out_in(count, gaps, std::nullopt); }
  // Rows that take 1 ms to build and `layout` to lay out, each time they
  // are laid out.
  std::vector<RowBuilder> heavy_rows(int count, std::chrono::milliseconds layout) {
    return rows_laid_out_in(count, false, std::pair{layout, 0ms});
  }
  // Rows that take 1 ms to build and `paint` to paint, 20 high.
  std::vector<RowBuilder> painted_rows(int count, std::chrono::milliseconds paint) {
    return rows_laid_out_in(count, false, std::pair{0ms, paint});
  }
  using Costs = std::pair<std::chrono::milliseconds, std::chrono::milliseconds>;
  std::vector<RowBuilder> rows_laid_out_in(int count, bool gaps, std::optional<Costs> costs) {
    std::vector<RowBuilder> out;
    for (int i = 0; i < count; ++i) {
      out.push_back([this, i, gaps, costs](Ui& u) -> std::optional<NodeId> {
        clock.advance(1ms);
        if (gaps && i % 3 == 2) return std::nullopt;
        NodeId row = costs ? u.create(dori_ui::node::Kind(std::make_shared<SlowRow>(clock, costs->first, costs->second)),
                                      "Region")
                           : u.region();
        u.set_id(row, std::to_string(i));
        u.set_pref_height(row, 20);
        return row;
      });
    }
    return out;
  }
  // Frames until the list holds `count` rows (at most `most` of them): the
  // rows each frame that added some added.
  std::vector<std::size_t> frames_until(std::size_t count, int most) {
    std::vector<std::size_t> per_frame;
    for (int i = 0; i < most && size(list) < count; ++i) {
      const std::size_t before = size(list);
      frame();
      if (size(list) != before) per_frame.push_back(size(list) - before);
    }
    return per_frame;
  }
  // The list's rows are those of the builders, in order.
  void expect_in_order() {
    const std::vector<NodeId> kids = ui.children(list);
    for (std::size_t i = 0; i < kids.size(); ++i) EXPECT_EQ(ui.node(kids[i])->id.value_or(""), std::to_string(i));
  }
  // Shows the list in a window, so that frames lay it out.
  void show_list(double height = 300) {
    dori_ui::ui::Window w;
    w.root = list;
    w.width = 400;
    w.height = height;
    ui.windows().push_back(std::move(w));
  }
  std::size_t size(NodeId of) { return ui.children(of).size(); }
  void frame() {
    clock.advance(16ms);
    dori_ui::anim::pulse(ui, false);
    if (ui.windows().empty()) return;
    ui.layout();
    (void)ui.repaint_window(0, surface->canvas());
  }
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(400, 300);
  std::size_t entrances() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < ui.animation_count(); ++i) {
      const auto* a = ui.animation(i);
      n += a && !a->parent && a->kind == dori_ui::anim::AnimationKind::Parallel;
    }
    return n;
  }
};

// A Ui that ends with rows still to build, and no frame run to build them,
// holds up no fill of the next Ui of the thread.
TEST(KitFill, ANewUiStartsFreeOfAnEarlierOnesUnbuiltRows) {
  {
    Desk first(false);
    fill(first.ui, first.list, first.rows(100));
    ASSERT_EQ(first.size(first.list), 2u);
  }
  Desk second(false);
  fill(second.ui, second.list, second.rows(30));
  EXPECT_EQ(second.size(second.list), 2u);
  second.frames_until(30, 20);
  EXPECT_EQ(second.size(second.list), 30u);
  second.expect_in_order();
}

// Nothing measured yet, the first frame counts a row's layout and paint at
// four times its building: two rows of 1 ms fill its 10 ms. The later
// steps count what was measured (nothing laid out here: building only).
TEST(KitFill, BuildsWithinTheFrameBudgetThenSixRowsAFrameInOrder) {
  Desk d(false);
  fill(d.ui, d.list, d.rows(100));
  EXPECT_EQ(d.size(d.list), 2u);
  const std::vector<std::size_t> per_frame = d.frames_until(100, 60);
  ASSERT_EQ(d.size(d.list), 100u);
  EXPECT_EQ(per_frame.front(), 6u);
  d.expect_in_order();
  EXPECT_LE(d.entrances(), 24u);
}

// A placer takes each row in place of the list, within the same budget and
// in order: here every third row into one box, the others into another.
TEST(KitFill, APlacerPutsEachRowWhereItGoesWithinTheBudget) {
  Desk d(false);
  const NodeId thirds = d.ui.region();
  const NodeId others = d.ui.region();
  std::vector<std::string> order;
  const RowPlacer place = [&](Ui& u, NodeId row) {
    order.push_back(u.node(row)->id.value_or(""));
    u.insert_child(order.size() % 3 == 0 ? thirds : others, Ui::kEnd, row);
  };
  fill(d.ui, d.list, d.rows(30), Entrance::none, FirstRows::budget, place);
  EXPECT_EQ(order.size(), 2u) << "the first share, as without a placer";
  for (int i = 0; i < 20 && order.size() < 30; ++i) d.frame();
  ASSERT_EQ(order.size(), 30u);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], std::to_string(i));
  EXPECT_EQ(d.size(d.list), 0u);
  EXPECT_EQ(d.size(thirds), 10u);
  EXPECT_EQ(d.size(others), 20u);
}

TEST(KitFill, ReducedMotionBuildsEveryRowAtOnceWithoutEntrances) {
  Desk d(true);
  fill(d.ui, d.list, d.rows(100, true));
  EXPECT_EQ(d.size(d.list), 67u);
  EXPECT_EQ(d.entrances(), 0u);
}

TEST(KitFill, TwoFillsShareOneBudgetAndARemovedListIsNeverBuilt) {
  Desk d(false);
  NodeId second = d.ui.region();
  NodeId gone = d.ui.region();
  fill(d.ui, d.list, d.rows(12));
  fill(d.ui, gone, d.rows(5));
  fill(d.ui, second, d.rows(3));
  EXPECT_EQ(d.size(d.list), 2u);
  EXPECT_EQ(d.size(gone), 1u);  // always at least one row
  EXPECT_EQ(d.size(second), 1u);
  d.ui.destroy(gone);
  for (int i = 0; i < 10; ++i) d.frame();
  EXPECT_EQ(d.size(d.list), 12u);
  EXPECT_EQ(d.size(second), 3u);
}

TEST(KitFill, ABudgetCountsTheLayoutItsRowsWereSeenToCost) {
  Desk d(false);
  d.show_list();
  // Nothing measured yet: the first frame's share counts a row's layout
  // and paint at four times its building, two rows.
  fill(d.ui, d.list, d.heavy_rows(40, 3ms));
  EXPECT_EQ(d.size(d.list), 2u);
  // Its 2 rows took 6 ms to lay out: from then on a row counts 1 ms of
  // building and 3 of layout, so a 5 ms frame share holds two (the second
  // one passes it), where six would fit by their building alone. After the
  // first frame every frame takes its share: 19 more frames add the rest.
  const std::vector<std::size_t> per_frame = d.frames_until(40, 24);
  ASSERT_EQ(d.size(d.list), 40u);
  EXPECT_EQ(per_frame, std::vector<std::size_t>(19, 2u));
  d.expect_in_order();
  // A fill of a later frame counts the same: 10 ms hold three such rows.
  for (int i = 0; i < 4; ++i) d.frame();
  const NodeId more = d.ui.region();
  d.ui.insert_child(d.list, Ui::kEnd, more);
  d.frame();
  fill(d.ui, more, d.heavy_rows(3, 3ms));
  EXPECT_EQ(d.size(more), 3u);
  fill(d.ui, more, d.heavy_rows(3, 3ms));
  EXPECT_EQ(d.size(more), 4u) << "the frame's share is spent: only the one row every fill builds";
  for (int i = 0; i < 10 && d.size(more) < 6; ++i) d.frame();
  EXPECT_EQ(d.size(more), 6u);
}

// Rows built into a list that no window lays out never move the layout
// and paint time their estimate waits for: each step of the pump still
// builds a row, so the list fills, and so does a list queued behind it.
// (The steps built nothing once the estimate alone passed their budget,
// and the rows of every fill after it waited for good.)
TEST(KitFill, AListNoWindowLaysOutStillFillsAndSoDoTheListsAfterIt) {
  Desk d(false);
  d.show_list();
  fill(d.ui, d.list, d.heavy_rows(6, 3ms));
  d.frames_until(6, 20);
  ASSERT_EQ(d.size(d.list), 6u) << "a row's layout is measured at three times its building";
  for (int i = 0; i < 3; ++i) d.frame();
  const NodeId aside = d.ui.region();
  const NodeId shown = d.ui.region();
  d.ui.insert_child(d.list, Ui::kEnd, shown);
  d.frame();
  fill(d.ui, aside, d.rows(30));
  fill(d.ui, shown, d.rows(5));
  for (int i = 0; i < 80 && (d.size(aside) < 30 || d.size(shown) < 5); ++i) d.frame();
  EXPECT_EQ(d.size(aside), 30u);
  EXPECT_EQ(d.size(shown), 5u);
}

// A fill of the rows its first frame shows builds four before the layout;
// the layout of a column shown 100 high, five rows of 20, adds what it shows
// (as many again as there are while the last shows) and no more; a list
// outside any window keeps its four. The later frames add the rest in order.
TEST(KitFill, TheFirstFrameOfAShownRowsFillBuildsTheRowsItShows) {
  {
    Desk hidden(false);
    fill(hidden.ui, hidden.list, hidden.rows(40), Entrance::none, FirstRows::shown);
    hidden.ui.layout();
    EXPECT_EQ(hidden.size(hidden.list), 4u);
  }
  Desk d(false);
  d.list = d.ui.vbox({}, 0);
  d.show_list(100);
  std::vector<RowBuilder> rows = d.rows(40);
  for (RowBuilder& row : rows) {
    row = [build = std::move(row)](Ui& u) {
      const std::optional<NodeId> built = build(u);
      if (built) u.set_min_height(*built, 20);
      return built;
    };
  }
  fill(d.ui, d.list, std::move(rows), Entrance::none, FirstRows::shown);
  EXPECT_EQ(d.size(d.list), 4u);
  d.ui.layout();
  EXPECT_EQ(d.size(d.list), 8u);
  const std::vector<std::size_t> per_frame = d.frames_until(40, 40);
  std::string added;
  for (const std::size_t n : per_frame) added += std::to_string(n) + " ";
  EXPECT_EQ(d.size(d.list), 40u) << "added a frame: " << added;
  d.expect_in_order();
}

TEST(KitFill, ABudgetCountsThePaintItsRowsWereSeenToCost) {
  Desk d(false);
  d.show_list();
  fill(d.ui, d.list, d.painted_rows(80, 3ms));
  ASSERT_EQ(d.size(d.list), 2u);
  // Once the first 24 rows have entered and show, each paints in 3 ms for
  // the 1 ms of its building: a 5 ms share holds two rows at most, where
  // six would fit by their building alone.
  const std::vector<std::size_t> per_frame = d.frames_until(80, 80);
  ASSERT_EQ(d.size(d.list), 80u);
  std::size_t shown = 2;
  for (const std::size_t added : per_frame) {
    if (shown >= 40) {
      EXPECT_LE(added, 2u) << "after " << shown << " rows";
    }
    shown += added;
  }
  d.expect_in_order();
}

// A process's first fill by the budget, nothing measured yet: its first
// frame, the building and then the layout and paint of what it built, stays
// within a frame for rows whose layout and paint cost up to four times
// their building (all ten rows of the budget's building would take 40-50 ms
// of that frame); the later frames bring the rest, in order.
TEST(KitFill, AFirstFillsFirstFrameLaysOutAndPaintsWithinAFrame) {
  struct Case {
    std::chrono::milliseconds layout;
    std::chrono::milliseconds paint;
  };
  for (const Case c : {Case{3ms, 0ms}, Case{0ms, 3ms}, Case{2ms, 2ms}, Case{0ms, 0ms}}) {
    SCOPED_TRACE(::testing::Message() << "layout " << c.layout.count() << " ms, paint " << c.paint.count() << " ms");
    Desk d(false);
    d.show_list();
    const dori::clock::SteadyTime began = d.clock.steady_now();
    fill(d.ui, d.list, d.rows_laid_out_in(40, false, std::pair{c.layout, c.paint}), Entrance::none);
    d.ui.layout();
    (void)d.ui.repaint_window(0, d.surface->canvas());
    EXPECT_LE(d.clock.steady_now() - began, 16ms) << d.size(d.list) << " rows";
    EXPECT_GE(d.size(d.list), 1u);
    d.frames_until(40, 60);
    EXPECT_EQ(d.size(d.list), 40u);
    d.expect_in_order();
  }
}

TEST(KitRun, AValueAndAFailureTextGoToTheirSteps) {
  Desk d(false);
  std::vector<std::string> seen;
  run(d.ui, [] { return Outcome<int>(7); }, [&](Ui&, int v) { seen.push_back(std::to_string(v)); },
      [&](Ui&, std::string e) { seen.push_back("failed:" + e); });
  run(d.ui, [] { return Outcome<int>(std::string()); }, [&](Ui&, int) { seen.push_back("value"); },
      [&](Ui&, std::string e) { seen.push_back("failed:" + e); });
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (seen.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    d.ui.run_posted_tasks();
    std::this_thread::sleep_for(1ms);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"7", "failed:"}));
}

}  // namespace
}  // namespace dori_launcher::screens::kit
