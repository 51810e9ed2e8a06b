#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::kit {
namespace {

using namespace std::chrono_literals;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

struct Desk {
  dori::testsupport::FakeClock clock;
  Ui ui;
  NodeId list = ui.region();

  explicit Desk(bool reduced) {
    app::AppParts parts;
    parts.scripted = reduced;
    app::detail::install_app(std::make_shared<app::App>(std::move(parts)));
  }
  ~Desk() {
    for (int i = 0; i < 4; ++i) frame();  // the fill state is per thread: leave none behind
    app::detail::forget_app();
  }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // Rows whose builders take 1 ms each; every third item gets no row when asked.
  std::vector<RowBuilder> rows(int count, bool gaps = false) {
    std::vector<RowBuilder> out;
    for (int i = 0; i < count; ++i) {
      out.push_back([this, i, gaps](Ui& u) -> std::optional<NodeId> {
        clock.advance(1ms);
        if (gaps && i % 3 == 2) return std::nullopt;
        NodeId row = u.region();
        u.set_id(row, std::to_string(i));
        return row;
      });
    }
    return out;
  }
  std::size_t size(NodeId of) { return ui.children(of).size(); }
  void frame() {
    clock.advance(16ms);
    dori_ui::anim::pulse(ui, false);
  }
  std::size_t entrances() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < ui.animation_count(); ++i) {
      const auto* a = ui.animation(i);
      n += a && !a->parent && a->kind == dori_ui::anim::AnimationKind::Parallel;
    }
    return n;
  }
};

TEST(KitFill, BuildsWithinTheFrameBudgetThenSixRowsAFrameInOrder) {
  Desk d(false);
  fill(d.ui, d.list, d.rows(100));
  EXPECT_EQ(d.size(d.list), 10u);
  std::vector<std::size_t> per_frame;
  for (int i = 0; i < 60 && d.size(d.list) < 100; ++i) {
    const std::size_t before = d.size(d.list);
    d.frame();
    if (d.size(d.list) != before) per_frame.push_back(d.size(d.list) - before);
  }
  ASSERT_EQ(d.size(d.list), 100u);
  EXPECT_EQ(per_frame.front(), 6u);
  const std::vector<NodeId> kids = d.ui.children(d.list);
  for (std::size_t i = 0; i < kids.size(); ++i) EXPECT_EQ(d.ui.node(kids[i])->id.value_or(""), std::to_string(i));
  EXPECT_LE(d.entrances(), 24u);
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
  EXPECT_EQ(d.size(d.list), 10u);
  EXPECT_EQ(d.size(gone), 1u);  // always at least one row
  EXPECT_EQ(d.size(second), 1u);
  d.ui.destroy(gone);
  for (int i = 0; i < 10; ++i) d.frame();
  EXPECT_EQ(d.size(d.list), 12u);
  EXPECT_EQ(d.size(second), 3u);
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
