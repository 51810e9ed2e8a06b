// The sale strip: built on Home, its countdown and sheen timers run while
// it sits in a window and the render gate is open, and are freed with its
// nodes.

#include "dori/launcher/screens/store/sale/banner.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/splash.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/screens/store/sale/rules.hpp"
#include "dori/launcher/shell/shell.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/launcher/widgets/play_once.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::sale {
namespace {

using dori_ui::layout::kUsePref;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using widgets::AnimationSlot;

constexpr double kHeight = 40;
constexpr double kTickMs = 1000;
constexpr double kSheenEveryMs = 6000;
constexpr double kSweepMs = 1600;
// The sheen is 140 wide, so from here its right edge rests at -60, outside the strip and hidden by
// the root's clip.
constexpr double kSheenStart = -200;

// The ticker's action keeps its own copy, so the node ids and the target must be filled in before
// that timeline is made.
struct Countdown {
  std::array<NodeId, 4> values;  // days, hours, minutes, seconds
  NodeId day_chip;
  std::int64_t target = 0;
};

// Splits the time left into parts by taking the larger units' whole count off each smaller one.
// With 93,784,000 ms left that is 1 day, 26 - 24 = 2 hours, 1563 - 1560 = 3 minutes and 93,784 -
// 93,780 = 4 seconds. A target already past counts as zero, so no part goes negative.
void tick(Ui& ui, const Countdown& c) {
  const std::int64_t r = c.target - now_ms();
  const std::int64_t left = r < 0 ? 0 : r;
  const std::int64_t days = left / kDayMs;
  const std::int64_t hours = left / 3'600'000 - 24 * days;
  const std::int64_t minutes = left / 60'000 - 60 * (left / 3'600'000);
  const std::int64_t seconds = left / 1000 - 60 * (left / 60'000);
  const std::array<std::int64_t, 4> parts{days, hours, minutes, seconds};
  for (std::size_t i = 0; i < parts.size(); ++i) ui.set_text(c.values[i], two_digits(parts[i]));
  // Under one full day the day chip is both hidden and unmanaged; hiding alone would leave its gap
  // in the row.
  const bool days_shown = r >= kDayMs;
  ui.set_visible(c.day_chip, days_shown);
  ui.set_managed(c.day_chip, days_shown);
}

// Runs one pass of the sheen from left to right. The slot is emptied first, so at most one sweep
// exists and the finished one before it doesn't pile up.
void sweep(Ui& ui, NodeId root, NodeId sheen, const AnimationSlot& running) {
  widgets::free_slot(ui, *running);
  if (!ui.live(sheen)) return;
  const dori_ui::node::Node* r = ui.node(root);
  // The end is 60 past the right edge: a root 900 wide is crossed from -200 to 960. The width is
  // read on each pass, so a resized window is followed.
  const double x = (r ? r->width : 0) + 60;
  *running = ui.translate_to(sheen, {kSheenStart, std::nullopt}, {x, std::nullopt}, kSweepMs);
  ui.play(**running);
}

// With keeps_width the label can't shrink below its text, which leaves the subtitle to give way
// when the strip is narrow.
NodeId banner_label(Ui& ui, std::string_view cls, std::string_view text, bool keeps_width) {
  const NodeId n = widgets::classed_label(ui, {"label", std::string(cls)}, text);
  if (keeps_width) ui.set_min_width(n, kUsePref);
  return n;
}

void open_coins(Ui& ui) { app::app()->navigate(ui, "coins"); }

// The chips D, H, M and S in a row; the countdown state gets their values.
NodeId countdown_row(Ui& ui, Countdown& c) {
  const NodeId row = ui.hbox({}, 4);
  ui.set_alignment(row, dori_ui::css::Pos::Center);
  ui.set_min_width(row, kUsePref);
  // The order must match the parts in tick, which pairs values with numbers by index alone.
  const std::array<const char*, 4> units{"D", "H", "M", "S"};
  for (std::size_t i = 0; i < units.size(); ++i) {
    c.values[i] = banner_label(ui, "sale-chip-value", "00", false);
    const NodeId chip = ui.hbox({c.values[i], banner_label(ui, "sale-chip-unit", units[i], false)}, 2);
    ui.add_class(chip, "sale-chip");
    ui.set_alignment(chip, dori_ui::css::Pos::BaselineCenter);
    ui.insert_child(row, Ui::kEnd, chip);
    if (i == 0) c.day_chip = chip;
  }
  return row;
}

// Plays both timers while the strip sits in a window; off screen they go
// back to their start, the sweep stops, and once the strip's nodes are gone
// all three are freed.
void run_while_shown(Ui& ui, NodeId root, const AnimationSlot& ticker, const AnimationSlot& sheen,
                     const AnimationSlot& running) {
  widgets::hold_for(ui, root, {ticker, sheen, running});
  // The timers are started from here alone, so this handler has to be in place before the root
  // enters a window.
  ui.on(root, dori_ui::event::kSceneChanged, [ticker, sheen, running](Ui& u, NodeId n) {
    if (u.window_of(n)) {
      for (const auto& slot : {ticker, sheen}) {
        // A slot may be empty or name an animation already freed, so both are checked before it is
        // used.
        if (!*slot || !u.animation(**slot)) continue;
        u.play(**slot);
        // Held at once while the gate is closed.
        dori_ui::render_gate::register_animation(u, **slot);
      }
      return;
    }
    for (const auto& slot : {ticker, sheen}) {
      if (*slot && u.animation(**slot)) u.stop_animation(**slot);
    }
    // The sweep is freed, not just stopped, because the next pass builds a new one from the width
    // at that time.
    widgets::free_slot(u, *running);
    widgets::free_gone_later(u);
  });
}

// Drops the strip in from 14 above while it fades in. Opacity and offset are set first because
// neither animation is given a start value for them.
void enter(Ui& ui, NodeId root) {
  ui.set_opacity(root, 0);
  ui.set_translate_y(root, -14);
  const std::size_t fade = ui.fade(root, std::nullopt, 1, 320);
  const std::size_t move = ui.translate_to(root, {}, {std::nullopt, 0.0}, 420);
  ui.animation(move)->set_interpolator(dori_ui::anim::Interpolator::spline_of(0.2, 0.9, 0.2, 1.0));
  widgets::play_together_once(ui, {fade, move});
}

}  // namespace

void banner(const app::AppPtr& app, Ui& ui, const dori_core::Json& sale, Mode mode) {
  if (!app->has_shell()) return;
  const std::shared_ptr<shell::TopBar> bar = app->shell_handles().top_bar;
  // The flag marks the slot as taken: a further call while it is set builds nothing, so there is
  // no second strip with its own timers.
  if (!bar || bar->home_slot_flag) return;
  // Decided once, as the strip is built; it picks the subtitle, caption and button wording, while
  // later ticks change only the chips.
  const bool live = is_live(sale);

  const NodeId name =
      banner_label(ui, "sale-name", dori_core::unicode_case::upper(coins::reply::text(sale, "name")), true);
  const NodeId badge =
      banner_label(ui, "sale-badge", std::to_string(coins::reply::integer(sale, "percent")) + "% OFF", true);
  const std::string covers = "every coin pack";
  const NodeId subtitle = banner_label(
      ui, "sale-subtitle",
      live ? "on " + covers : "starts " + start_day(coins::reply::integer(sale, "from"), now_ms()) + " on " + covers,
      false);
  // The subtitle alone may shrink to nothing and takes up all spare width, which pushes the
  // caption, chips and button to the right.
  ui.set_min_width(subtitle, 0);
  ui.set_hgrow(subtitle, dori_ui::layout::kGrowAlways);
  ui.set_max_width(subtitle, dori_ui::layout::kUnbounded);

  Countdown countdown;
  const NodeId row = countdown_row(ui, countdown);
  countdown.target = target_of(sale);
  // Fills the chips at once; the ticker's first step comes only after a full second, and until
  // then they would read 00.
  tick(ui, countdown);

  const NodeId caption = banner_label(ui, "sale-caption", live ? "ENDS IN" : "STARTS IN", true);
  const NodeId button = ui.button(live ? "Get the deal" : "See the deals");
  ui.add_class(button, "primary-button");
  ui.add_class(button, "sale-button");
  ui.set_min_width(button, kUsePref);
  // Minimum, preferred and maximum together pin the height at 30, which fits the 32 left of the
  // strip's 40 after its padding.
  ui.set_min_height(button, 30);
  ui.set_pref_height(button, 30);
  ui.set_max_height(button, 30);
  widgets::on_action(ui, button, open_coins);

  const NodeId strip = ui.hbox({name, badge, subtitle, caption, row, button}, 10);
  ui.add_class(strip, "sale-strip");
  ui.set_alignment(strip, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(strip, {4, 4, 4, 14});
  ui.set_min_height(strip, kHeight);
  ui.set_max_height(strip, kHeight);
  ui.set_min_width(strip, 0);

  const NodeId sheen = ui.region();
  ui.add_class(sheen, "sale-sheen");
  // The sheen lies above the strip in the stack and would otherwise take the clicks meant for it.
  ui.node(sheen)->mouse_transparent = true;
  // Unmanaged, it is left out of the stack's layout, so its size has to be given by hand.
  ui.set_managed(sheen, false);
  ui.resize(sheen, 140, kHeight);
  ui.set_translate_x(sheen, kSheenStart);

  const NodeId root = ui.stack_pane({strip, sheen});
  ui.add_class(root, "home-sale");
  ui.set_min_width(root, 0);
  ui.set_max_height(root, kHeight);
  widgets::clip_to_bounds(ui, root, kHeight);
  ui.node(root)->style.edit().cursor = dori_ui::css::Cursor::Hand;
  ui.set_hgrow(root, dori_ui::layout::kGrowAlways);

  // The slot is shared with the scene handler, which plays and stops the timer through it. A cycle
  // count of -1 repeats without end.
  const auto ticker = std::make_shared<std::optional<std::size_t>>(ui.timeline(
      {dori_ui::anim::KeyFrame{kTickMs, {}, dori_ui::anim::make_action([countdown](Ui& u) { tick(u, countdown); })}}));
  ui.animation(**ticker)->set_cycle_count(-1);
  // Empty until the first sweep; the sheen timer and the scene handler share it, so leaving the
  // window can end a pass midway.
  const auto running = std::make_shared<std::optional<std::size_t>>();
  const auto sheen_timer = std::make_shared<std::optional<std::size_t>>(ui.timeline({dori_ui::anim::KeyFrame{
      kSheenEveryMs, {}, dori_ui::anim::make_action([root, sheen, running](Ui& u) { sweep(u, root, sheen, running); })}}));
  ui.animation(**sheen_timer)->set_cycle_count(-1);
  // An idle window ticks no countdown and sweeps no sheen: the gate holds both.
  dori_ui::render_gate::register_animation(ui, **ticker);
  dori_ui::render_gate::register_animation(ui, **sheen_timer);
  // Must come before the root goes into the home slot, or the scene change that starts the timers
  // would be missed.
  run_while_shown(ui, root, ticker, sheen_timer, running);

  // The bare strip and its labels open the coins page. Clicks inside the button are left to its
  // own action, so they don't navigate twice, and other targets, such as a chip's own box, do
  // nothing.
  ui.set_event_handler(strip, dori_ui::event::EventType::Clicked, [strip](Ui& u, dori_ui::event::InputEvent& e) {
    const dori_ui::node::Node* target = u.node(e.target);
    if (!target || widgets::inside_button(u, e.target, strip)) return;
    if (e.target == strip || target->type_name == "Label") open_coins(u);
  });

  ui.replace_children(bar->home_slot, {root});
  bar->home_slot_flag = true;
  // Without the entrance the strip simply stands at its final place and opacity, which enter alone
  // changes.
  if (mode == Mode::Announce && !widgets::reduced_motion()) enter(ui, root);
}

}  // namespace dori_launcher::screens::store::sale
