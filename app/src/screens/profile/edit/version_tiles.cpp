/*
 * Builds the horizontal rail of version tiles used in the profile form. Clicking a tile writes its
 * version into the caller's shared cell, which is the only result the rail gives back. Chevrons
 * and wheel both move the rail through scroll_to, which animates the pane's scroll value between 0
 * and 1. The chevrons' visibility follows that value through its change event, so it is right for
 * any kind of scrolling. The handlers share one Rail, kept alive by their captures after
 * version_tiles has returned.
 */
#include "dori/launcher/screens/profile/edit/version_tiles.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "dori/core/launch/supported_versions.hpp"
#include "dori/launcher/screens/settings/version_art.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance_edit {

using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;

namespace {

using dori_ui::layout::kUsePref;
constexpr double kScrollMs = 380;
constexpr double kInitialInset = 40;
constexpr const char* kTileBase =
    "-fx-padding: 3; -fx-background-radius: 12; -fx-border-radius: 12; -fx-border-width: 2; -fx-cursor: hand;";
constexpr const char* kChevronStyle =
    "-fx-background-color: rgba(12,10,10,0.82); -fx-background-radius: 9; -fx-border-color: rgba(255,255,255,0.12); "
    "-fx-border-radius: 9; -fx-min-width: 32; -fx-min-height: 32; -fx-max-width: 32; -fx-max-height: 32; "
    "-fx-cursor: hand;";

// What the chevrons, the wheel and the scroll animation share.
struct Rail {
  // Where the latest scroll_to is heading. It differs from the pane's own value while the
  // animation runs.
  double target = 0;
  // An index into the Ui's animations. It can outlast the animation it was given for, so it is
  // trusted only together with run.
  std::optional<std::size_t> animation;
  std::shared_ptr<std::uint32_t> run;  // the animation's run counter when it started
  NodeId pane;
  NodeId row;
  NodeId left;
  NodeId right;
};
using RailPtr = std::shared_ptr<Rail>;

// Null when the node is gone or isn't a scroll pane. The callers below each have an answer for
// that.
const dori_ui::node::ScrollPaneData* pane_data(const Ui& ui, NodeId pane) {
  const dori_ui::node::Node* n = ui.node(pane);
  return n ? n->kind.get<dori_ui::node::ScrollPaneData>() : nullptr;
}

double hvalue(const Ui& ui, NodeId pane) {
  const auto* data = pane_data(ui, pane);
  return data ? data->h_value : 0;
}

// A missing pane gives 1, the whole scroll range.
double step_of(const Ui& ui, const Rail& rail) {
  const auto* data = pane_data(ui, rail.pane);
  return data ? rail_step(data->content_width, data->viewport_width) : 1;
}

bool running(Ui& ui, const Rail& rail) {
  if (!rail.animation) return false;
  const anim::Animation* a = ui.animation(*rail.animation);
  // Comparing the counters shows that the index still means this rail's animation and not another
  // one that has taken its place.
  return a && a->run_counter == rail.run && a->state == anim::State::Running;
}

// Removes the animation only if it is still the rail's own, but forgets the index in either case.
void stop(Ui& ui, Rail& rail) {
  if (!rail.animation) return;
  if (const anim::Animation* a = ui.animation(*rail.animation); a && a->run_counter == rail.run) {
    ui.remove_animation(*rail.animation);
  }
  rail.animation.reset();
}

// Animates from the present position to x, held within 0 and 1. The earlier animation is stopped
// first, or two of them would set the same value.
void scroll_to(Ui& ui, const RailPtr& rail, double x) {
  rail->target = std::clamp(x, 0.0, 1.0);
  stop(ui, *rail);
  const NodeId pane = rail->pane;
  // The accessors hold the pane's id and go through the Ui at each call, so they keep no pointer
  // to a node.
  auto get = std::make_shared<const std::function<double(Ui&)>>([pane](Ui& u) { return hvalue(u, pane); });
  auto set = std::make_shared<const std::function<void(Ui&, double)>>([pane](Ui& u, double v) { u.set_hvalue(pane, v); });
  const std::size_t index = ui.add_animation(
      anim::AnimationKind::Timeline, {},
      {{kScrollMs,
        {{rail->target, anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0), anim::Target::custom(set, get)}},
        nullptr}},
      kScrollMs);
  anim::Animation* a = ui.animation(index);
  // A finished animation removes itself without telling the rail, whose index then goes stale.
  // That is the case running and stop check for.
  a->set_on_finished(anim::remove_animation_action(ui, index));
  rail->animation = index;
  rail->run = a->run_counter;
  ui.play(index);
}

void show_chevrons(Ui& ui, const Rail& rail) {
  const Chevrons shown = chevrons_at(hvalue(ui, rail.pane));
  for (const auto& [node, visible] : {std::pair{rail.left, shown.left}, std::pair{rail.right, shown.right}}) {
    const dori_ui::node::Node* n = ui.node(node);
    // Runs at every scroll change, so a chevron that is already right is skipped.
    if (!n || n->visible == visible) continue;
    ui.set_visible(node, visible);
    // A chevron can vanish under the pointer, and would otherwise keep its hover or pressed state
    // until it is shown again.
    if (!visible) ui.clear_pointer_state(node);
  }
}

NodeId chevron(Ui& ui, std::string_view icon) {
  const NodeId button = ui.button("");
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse("#F4EFEE"), 14, 2.4));
  ui.add_class(button, "icon-button");
  ui.set_style(button, kChevronStyle);
  return button;
}

void on_wheel(Ui& ui, const RailPtr& rail, dori_ui::event::InputEvent& event) {
  // The stronger axis wins, so an ordinary vertical wheel moves the rail sideways too.
  const double delta = std::abs(event.delta_x) > std::abs(event.delta_y) ? event.delta_x : event.delta_y;
  if (delta == 0) return;
  // During an animation the next notch counts from its goal, so quick notches add up instead of
  // restarting from a half-way position. With a goal of 0.5 and a step of 0.2, a negative delta
  // leads to 0.6.
  const double base = running(ui, *rail) ? rail->target : hvalue(ui, rail->pane);
  const double sign = delta < 0 ? -1 : 1;
  scroll_to(ui, rail, base - sign * step_of(ui, *rail) / 2);
  // Marked as used, so the form around the rail doesn't scroll as well. A zero delta returns
  // earlier and stays unconsumed.
  event.consumed = true;
}

// Puts the selected tile 40 pixels from the rail's left edge where the row
// allows it.
void initial_scroll(Ui& ui, const RailPtr& rail, NodeId selected) {
  const auto* data = pane_data(ui, rail->pane);
  if (!data || !ui.live(selected)) return;
  const double room = data->content_width - data->viewport_width;
  // A row that fits has nothing to scroll, and the division below needs a positive room.
  if (!(room > 0)) return;
  // The scroll value is a share of the room: a tile at 340 with a room of 600 gives 300 / 600 =
  // 0.5, while one at 20 gives a negative share and is held at 0.
  ui.set_hvalue(rail->pane, std::clamp((ui.bounds_in_parent(selected).x - kInitialInset) / room, 0.0, 1.0));
}

}  // namespace

// Both variants set the same two colours on one base, so switching between them leaves nothing of
// the other behind.
std::string tile_style(bool selected) {
  return std::string(kTileBase) + (selected ? " -fx-background-color: rgba(255,59,68,0.18); -fx-border-color: #ff3b44;"
                                            : " -fx-background-color: transparent; -fx-border-color: rgba(255,255,255,0.08);");
}

// Turns a step in pixels into a share of the scroll range, so a longer row gets a smaller share
// for the same distance. A row that fits gives 1, which also avoids dividing by zero.
double rail_step(double content_width, double viewport_width) {
  const double room = content_width - viewport_width;
  return room > 0 ? kStepPixels / room : 1;
}

// Within a hundredth of an end counts as being there: 0.005 hides the left chevron and shows the
// right one.
Chevrons chevrons_at(double scroll_value) { return {scroll_value > 0.01, scroll_value < 0.99}; }

NodeId version_tiles(Ui& ui, const VersionCell& cell) {
  const NodeId row = ui.hbox({}, 10);
  ui.set_padding(row, {2, 2, 2, 2});
  const std::uint32_t group = ui.new_toggle_group();
  const auto& table = dori_core::launch::SupportedVersion::all();
  std::optional<NodeId> selected;
  // Walks the table backwards, so its last entry becomes the first tile and the one drawn with the
  // extra flag.
  for (auto it = table.rbegin(); it != table.rend(); ++it) {
    const std::string version = it->mc_version;
    const NodeId tile = ui.label(dori_ui::node::kToggleButton, "ToggleButton", {"toggle-button"}, "");
    ui.set_graphic(tile, version_art::tile(ui, version, kTileWidth, it == table.rbegin()));
    ui.set_toggle_group(tile, group);
    ui.set_min_width(tile, kUsePref);
    ui.set_style(tile, tile_style(false));
    // Selecting a tile makes the group release the previous one, and this handler restyles both.
    ui.on(tile, dori_ui::event::kSelectedChanged,
          [tile](Ui& u, NodeId) { u.set_style(tile, tile_style(widgets::is_selected(u, tile))); });
    widgets::on_action(ui, tile, [tile, cell, version](Ui& u) {
      // Set explicitly so that a second click on the chosen tile can't switch it off while the
      // cell still holds its version.
      u.set_selected(tile, true);
      *cell = version;
    });
    if (*cell == version) {
      ui.set_selected(tile, true);
      ui.set_style(tile, tile_style(true));
      selected = tile;
    }
    ui.insert_child(row, Ui::kEnd, tile);
  }

  const NodeId pane = ui.scroll_pane(row);
  if (auto* data = ui.node(pane)->kind.get<dori_ui::node::ScrollPaneData>()) {
    data->h_policy = 2;
    data->v_policy = 2;
    data->pannable = true;
  }
  ui.set_fit_to_height(pane);
  ui.add_class(pane, "version-rail");
  ui.set_style(pane, "-fx-background-color: transparent; -fx-background: transparent; -fx-padding: 0;");

  auto rail = std::make_shared<Rail>();
  rail->pane = pane;
  rail->row = row;
  ui.add_event_handler(
      pane, dori_ui::event::EventType::Scroll,
      [rail](Ui& u, dori_ui::event::InputEvent& event) { on_wheel(u, rail, event); }, true);
  rail->left = chevron(ui, "chevron-left");
  rail->right = chevron(ui, "chevron-right");
  widgets::on_action(ui, rail->left, [rail](Ui& u) {
    // Unlike the wheel, a chevron counts from the position shown at the moment, even during an
    // animation.
    scroll_to(u, rail, hvalue(u, rail->pane) - step_of(u, *rail));
  });
  widgets::on_action(ui, rail->right, [rail](Ui& u) {
    scroll_to(u, rail, hvalue(u, rail->pane) + step_of(u, *rail));
  });
  ui.on(pane, dori_ui::event::kHScrollChanged, [rail](Ui& u, NodeId) { show_chevrons(u, *rail); });
  // No scroll event has come yet, so the first state is set here.
  show_chevrons(ui, *rail);

  const NodeId stack = ui.stack_pane({pane, rail->left, rail->right});
  ui.set_child_alignment(rail->left, dori_ui::css::Pos::CenterLeft);
  ui.set_child_alignment(rail->right, dori_ui::css::Pos::CenterRight);
  ui.node(rail->left)->margin = dori_ui::css::Insets{0, 0, 0, 6};
  ui.node(rail->right)->margin = dori_ui::css::Insets{0, 6, 0, 0};
  // A minimum of 0 lets the rail shrink with a narrow form. It prefers 600 and grows no wider.
  ui.set_min_width(stack, 0);
  ui.set_pref_width(stack, 600);
  ui.set_max_width(stack, 600);

  if (selected) {
    // Once the rail has its first sizes: before that there is nothing to
    // scroll by.
    auto done = std::make_shared<bool>(false);
    ui.on(pane, dori_ui::event::kWidthChanged, [rail, tile = *selected, done](Ui& u, NodeId) {
      const auto* data = pane_data(u, rail->pane);
      if (*done || !data || !(data->viewport_width > 0)) return;
      *done = true;
      initial_scroll(u, rail, tile);
    });
  }

  const NodeId hint = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-muted"}, kRailHint);
  ui.set_style(hint, "-fx-font-size: 12px;");
  return ui.vbox({stack, hint}, 8);
}

}  // namespace dori_launcher::screens::instance_edit
