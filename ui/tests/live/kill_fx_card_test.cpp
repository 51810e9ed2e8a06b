// Kill-effect cards on a live page: an effect plays while its card is
// shown and stands still once the card is scrolled out of view, and every
// kind plays on a card of its own. Run under Xvfb by CTest (xvfb-run).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dori/ui/app/run.hpp"
#include "dori/ui/aura_fx/kill_fx_card.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/on_ui.hpp"
#include "live/open_at.hpp"
#include "live/x_screen.hpp"

namespace dori_ui::app {
namespace {

using node::NodeId;

// The card sits at the top of a scroll pane, and the other thread reads the effect's own time
// through steps run on the UI thread: it must grow while the card is in view and keep one value
// once the pane is scrolled to its end.
TEST(LiveWindow, AKillEffectCardPlaysWhileShownOnly) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  render_gate::gate() = render_gate::Gate{};
  ui::Ui ui;
  aura_fx::KillFxCardSpec spec;
  spec.kind = 0;
  spec.width = 170;
  spec.height = 200;
  const auto card = aura_fx::kill_fx_card(ui, std::move(spec));
  const NodeId filler = ui.region();
  // Card and filler make 1400 px of content in a 240 px pane, so at the far end the view starts
  // near 1160, well past the card's 200 px.
  ui.set_pref_size(filler, 170, 1200);
  const NodeId content = ui.create({}, "VBox", {}, {card->stage, filler});
  const NodeId scroll = ui.scroll_pane(content);
  ui.set_pref_size(scroll, 200, 240);
  const std::size_t window = testing::open_window_at(ui, scroll, "dori-kill-card", 200, 240, 100, 100);
  render_gate::install(ui, window);

  testing::XSideChecks checks;  // the X side's thread only
  std::thread x_side([&, wake = ui.waker(), c = card] {
    // Gives -1 when the card has no effect or the step did not run, a value apart from the times
    // the checks wait for.
    const auto clock = [&wake, &c] {
      float t = -1;
      testing::on_ui(wake, [&t, &c](ui::Ui&) { t = c->effect ? c->effect->time : -1.0f; });
      return t;
    };
    const auto pulses = [&wake] {
      std::uint64_t n = 0;
      testing::on_ui(wake, [&n](ui::Ui& u) { n = u.anim_clock().pulses; });
      return n;
    };
    checks.expect(testing::first_frame_painted(wake), "a first frame");
    // The closing $ keeps the pattern from matching the "dori-kill-cards" window of the other
    // test.
    testing::xdotool({"search", "--name", "^dori-kill-card$", "windowfocus"});
    checks.expect(testing::until_on_ui(wake, [&c](ui::Ui&) { return c->effect && c->effect->time > 0.2f; }),
                  "the effect plays while the card is shown");
    // Scrolling and layout share one step, so no pulse comes between them.
    testing::on_ui(wake, [scroll](ui::Ui& u) {
      u.set_vvalue(scroll, 1);
      u.layout();
    });
    // Two pulses let a step already under way finish before the time is read: from pulse 40 the
    // wait ends at 42. Read at once, the time could still move and fail the comparison below.
    const std::uint64_t after = pulses() + 2;
    checks.expect(testing::until_on_ui(wake, [after](ui::Ui& u) { return u.anim_clock().pulses >= after; }),
                  "pulses after scrolling away");
    const float away = clock();
    // Six further pulses prove that the loop kept running, so an unchanged time means a resting
    // effect and not a stalled loop.
    const std::uint64_t later = pulses() + 6;
    checks.expect(testing::until_on_ui(wake, [later](ui::Ui& u) { return u.anim_clock().pulses >= later; }),
                  "pulses while the card is away");
    checks.expect(clock() == away, "no effect step while the card is scrolled away");
    // Posted directly because on_ui posts nothing after a failed check; the window would then stay
    // open and the run would not return.
    wake.post([](ui::Ui& u) { u.close_window(0); });
  });
  testing::run_with_x_side(ui, x_side, checks);
}

TEST(LiveWindow, EveryKillEffectKindPlaysOnACard) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  render_gate::gate() = render_gate::Gate{};
  ui::Ui ui;
  std::vector<std::shared_ptr<aura_fx::KillFxCard>> cards;
  std::vector<NodeId> rows;
  for (int row = 0; row < 4; ++row) {
    std::vector<NodeId> stages;
    for (int col = 0; col < 5; ++col) {
      aura_fx::KillFxCardSpec spec;
      // Row 2, column 3 gives kind 13. Cards are stored in the same order, so cards[i] plays kind
      // i, which the checks below rely on.
      spec.kind = static_cast<effects::kill::Kind>(5 * row + col);
      spec.width = 110;
      spec.height = 120;
      cards.push_back(aura_fx::kill_fx_card(ui, std::move(spec)));
      stages.push_back(cards.back()->stage);
    }
    rows.push_back(ui.create({}, "HBox", {}, stages));
  }
  const NodeId grid = ui.create({}, "VBox", {}, rows);
  // Five cards of 110 and four rows of 120 fill 550 x 480 exactly, so no card starts out of view.
  const std::size_t window = testing::open_window_at(ui, grid, "dori-kill-cards", 550, 480, 100, 100);
  render_gate::install(ui, window);

  testing::XSideChecks checks;  // the X side's thread only
  std::thread x_side([&, wake = ui.waker()] {
    checks.expect(testing::first_frame_painted(wake), "a first frame");
    for (std::size_t i = 0; i < cards.size(); ++i) {
      std::string name;
      effects::kill::kind_name(static_cast<effects::kill::Kind>(i), name);
      // After the first kind that fails, the remaining waits return at once and go unnoted, so the
      // report names that kind alone.
      checks.expect(testing::until_on_ui(
                        wake, [c = cards[i]](ui::Ui&) { return c->effect && c->effect->time > 0.5f && !c->failed; }),
                    name + " plays on its card");
    }
    wake.post([](ui::Ui& u) { u.close_window(0); });
  });
  testing::run_with_x_side(ui, x_side, checks);
}

}  // namespace
}  // namespace dori_ui::app
