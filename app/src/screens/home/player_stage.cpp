#include "dori/launcher/screens/home/player_stage.hpp"

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/paced_step.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home {
namespace {

using dori_ui::ui::Ui;
namespace css = dori_ui::css;
namespace anim = dori_ui::anim;

using dori_ui::layout::kUsePref;
using dori_ui::layout::kGrowAlways;
constexpr double kBreathMs = 2500;
// The breathing steps when a picture of the figure over it comes, and by
// itself at 20 steps a second at most when none comes (no figure, or one
// standing still): a step moves its edges by a fraction of a pixel. A step
// between the figure's pictures would repaint on its own, and in the
// figure's paints the page's still part behind them would not hold.
constexpr double kBreathAloneMs = 200.0 / 3;
constexpr std::string_view kMoon = "M 7.678 0.098 A 9 9 0 1 0 17.394 12.244 A 8 8 0 0 1 7.678 0.098 Z";
constexpr std::string_view kMoonColour = "#ffe9a8";

void set_stage_margin(Ui& ui, NodeId id, css::Insets insets) {
  if (dori_ui::node::Node* n = ui.node(id)) n->margin = insets;
}

void pass_mouse(Ui& ui, NodeId id) {
  if (dori_ui::node::Node* n = ui.node(id)) n->mouse_transparent = true;
}

// The signed-in player's name; on the tour "dori.tourName" or "DoriPlayer".
std::optional<std::string> shown_name(const app::AppPtr& app) {
  if (const auto account = app->account()) return account->username;
  if (dori_system::properties::get("dori.tourSkin")) {
    return dori_system::properties::get("dori.tourName").value_or("DoriPlayer");
  }
  return std::nullopt;
}

NodeId late_night_note(Ui& ui) {
  const NodeId moon = ui.svg_path(kMoon);
  const dori_ui::color::Color colour = dori_ui::color::Color::parse(kMoonColour);
  ui.set_fill(moon, css::Paint{colour});
  dori_ui::color::Color glow = colour;
  glow.alpha = std::clamp(colour.alpha * 8.0 / 15.0, 0.0, 1.0);
  ui.set_effect(moon, std::make_shared<const css::Effect>(css::Effect{css::Shadow{glow, 12, 0, 0, 0, false}}));
  const NodeId text = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-muted"}, "Go to bed... one more game?");
  const NodeId note = ui.hbox({moon, text}, 8);
  ui.set_alignment(note, css::Pos::CenterLeft);
  pass_mouse(ui, note);
  ui.set_max_size(note, kUsePref, kUsePref);
  ui.set_opacity(note, 0.85);
  ui.set_child_alignment(note, css::Pos::TopLeft);
  set_stage_margin(ui, note, css::Insets{14, 0, 0, 16});
  return note;
}

// Scale x 1.0 -> 0.92 and opacity 0.7 -> 0.55 over 2.5 s, back and forth,
// stepped with the pictures of the figure in `holder`.
std::size_t breathing(Ui& ui, NodeId shadow, NodeId holder) {
  const auto frame = [shadow](double at, double scale, double opacity) {
    const anim::Interpolator ease = anim::Interpolator::ease_both();
    return anim::KeyFrame{at,
                          {{scale, ease, anim::Target::of(anim::Target::Kind::ScaleX, shadow)},
                           {opacity, ease, anim::Target::of(anim::Target::Kind::Opacity, shadow)}},
                          {}};
  };
  const std::size_t a = ui.timeline({frame(0, 1.0, 0.7), frame(kBreathMs, 0.92, 0.55)});
  ui.animation(a)->set_auto_reverse(true);
  ui.animation(a)->set_cycle_count(-1);
  anim::set_pace(ui, a, anim::Pace{kBreathAloneMs, holder});
  return a;
}

// Plays the breathing while the stage is in a window; once the stage left
// its tree, the animation goes with it when it was destroyed.
void follow_window(Ui& ui, NodeId stage, const widgets::AnimationSlot& slot) {
  if (!*slot) return;
  if (ui.window_of(stage)) {
    if (const anim::Animation* a = ui.animation(**slot); a && a->state == anim::State::Stopped) ui.play(**slot);
    dori_ui::render_gate::register_animation(ui, **slot);
  } else {
    widgets::free_gone_later(ui);
  }
}

// The badge Home's last read of the equip file found ("" before the first
// lands). UI thread.
std::string& home_badge() {
  static std::string badge;
  return badge;
}

// The badge a build shows at once: the Locker's kept read, else Home's.
std::string badge_known() {
  const std::string& kept = locker::view::worn_kept().own_badge;
  return kept.empty() ? home_badge() : kept;
}

}  // namespace

bool late_night(dori::clock::WallTime now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  const long offset = localtime_r(&t, &local) ? local.tm_gmtoff : 0;
  constexpr std::int64_t kDay = 86'400;
  const std::int64_t since_midnight = ((static_cast<std::int64_t>(t) + offset) % kDay + kDay) % kDay;
  return since_midnight - 10'800 >= 0 && since_midnight - 10'800 < 3'600;
}

bool shows_late_night_note() {
  const std::optional<std::string> gate = dori_system::properties::get("dori.gateLateNight");
  if (gate == "true") return true;
  if (gate == "false") return false;
  return late_night(dori::clock::wall_now());
}

NodeId player_name_tag(Ui& ui, const std::string& name) {
  const std::string shown = badge_known();
  const NodeId tag = widgets::name_tag(ui, name, shown);
  widgets::background(
      ui, [dir = app::app()->env().data_dir] { return widgets::own_badge(dir); },
      [tag, shown](Ui& u, std::string badge) {
        home_badge() = badge;
        locker::view::note_worn([&](locker::view::WornFiles& files) { files.own_badge = badge; });
        const std::vector<NodeId> parts = u.live(tag) ? u.children(tag) : std::vector<NodeId>{};
        if (badge == shown || parts.empty()) return;
        u.destroy(parts.front());
        u.insert_child(tag, 0, widgets::badge(u, badge, 18));
      });
  return tag;
}

std::pair<NodeId, NodeId> player_stage(const app::AppPtr& app, Ui& ui) {
  const NodeId stage = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane",
                                 {"home-stage"});
  ui.set_min_height(stage, 0);

  const NodeId shadow = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Region), "Region",
                                  {"home-player-shadow"});
  pass_mouse(ui, shadow);
  ui.set_max_size(shadow, 240, 30);
  ui.set_child_alignment(shadow, css::Pos::BottomCenter);
  set_stage_margin(ui, shadow, css::Insets{0, 0, 8, 0});

  const NodeId holder = ui.stack_pane({});
  ui.set_max_width(holder, 460);
  ui.set_min_size(holder, 0, 0);

  const NodeId column = ui.vbox({}, 4);
  ui.set_alignment(column, css::Pos::BottomCenter);
  ui.set_min_height(column, 0);

  const std::optional<std::string> name = shown_name(app);
  remember_name(name);
  std::optional<NodeId> tag;
  if (name) {
    tag = player_name_tag(ui, *name);
    // Over the figure: an aura's crown reaches up behind the name.
    ui.set_view_order(*tag, 1);
    ui.insert_child(column, Ui::kEnd, *tag);
  }
  ui.set_vgrow(holder, kGrowAlways);
  ui.insert_child(column, Ui::kEnd, holder);
  ui.insert_child(stage, Ui::kEnd, shadow);
  ui.insert_child(stage, Ui::kEnd, column);

  if (shows_late_night_note()) ui.insert_child(stage, Ui::kEnd, late_night_note(ui));

  auto breath = std::make_shared<std::optional<std::size_t>>(breathing(ui, shadow, holder));
  ui.play(**breath);
  dori_ui::render_gate::register_animation(ui, **breath);
  widgets::hold_for(ui, stage, {breath});
  ui.on(stage, dori_ui::event::kSceneChanged, [breath](Ui& u, NodeId s) { follow_window(u, s, breath); });
  ui.post_task([stage, breath](Ui& u) {
    if (u.live(stage)) follow_window(u, stage, breath);
  }, "dori_launcher::screens::home::player_stage::{{closure}}");
  ui.wake();

  home_player::attach(ui, tag, holder, stage);
  return {stage, column};
}

}  // namespace dori_launcher::screens::home
