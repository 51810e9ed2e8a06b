/*
 * Shows a round menu of eight emote slots and plays the chosen emote on a figure and to the party.
 * toggle() builds the wheel, the pointer's direction picks a slot, and a click or letting go of B
 * closes it and hands the emote to the caller's callback. What is selected and whether the wheel
 * is open live in one thread-local state, shared by toggle(), close() and the release handler.
 * Playing is separate: trigger() animates the home figure and tells the party from a thread of its
 * own.
 */
#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <variant>
#include <vector>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/thread.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/emote_figure/figure.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::emote_wheel {

namespace {

namespace emotes = dori_core::data::emotes;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The lengths depend on one another. The centre is half the disc, the outer radius leaves 4 units
// to its edge, and the cells sit at 146, halfway between the inner 86 and outer 206.
constexpr double kCentre = 210, kDisc = 420, kInner = 86, kOuter = 206, kCellRing = 146, kCell = 72;
// Within this distance of the centre no slot is chosen. It is smaller than the hub, so pointing
// from the hub's outer part already selects.
constexpr double kDeadZone = 24;
constexpr double kLabelWidth = 142;
constexpr const char* kHover = "emote-wheel-seg-hover";
constexpr const char* kHubTitle = "Emotes";
constexpr const char* kHubSub = "Point at one";

// A set scrim is what counts as open. The selected id is empty while the pointer is on an empty
// slot or none. The callback is shared so that handlers can keep it beyond this state.
struct WheelState {
  std::optional<std::string> selected;
  std::shared_ptr<const Pick> pick;
  std::optional<NodeId> scrim;
};

WheelState& wheel() {
  thread_local WheelState state;
  return state;
}

// One build's selection: the index pointed at and each slot's way in and out.
struct Selection {
  int index = -1;
  std::vector<std::function<void(Ui&)>> enter, leave;

  void select(Ui& ui, int k) {
    if (k == index) return;
    // The old slot must leave before the new one enters, because leaving restores the hub texts
    // and would otherwise wipe the new slot's title and hint.
    if (index >= 0) leave[static_cast<std::size_t>(index)](ui);
    index = k;
    if (k >= 0) enter[static_cast<std::size_t>(k)](ui);
  }
};

// Shortest round-trip plain decimal, never an exponent.
std::string number(double v) {
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed);
  // to_chars ignores the locale, so the decimal point is a dot as SVG path data needs. If the
  // buffer were too small the result is "0".
  return error == std::errc{} ? std::string(buffer.data(), end) : "0";
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

NodeId label(Ui& ui, const char* cls, std::string_view text) {
  return ui.label(dori_ui::node::kLabel, "Label", {"label", cls}, text);
}

void set_scale(Ui& ui, NodeId node, double scale) {
  ui.set_transform_field(node, &dori_ui::node::Node::scale_x, scale);
  ui.set_transform_field(node, &dori_ui::node::Node::scale_y, scale);
}

}  // namespace

std::string segment_path(int slot) {
  const double m = slot * 45.0 - 90;
  const double a0 = radians(m - 22.5 + 0.9), a1 = radians(m + 22.5 - 0.9);
  auto at = [](double r, double a) { return number(kCentre + r * std::cos(a)) + " " + number(kCentre + r * std::sin(a)); };
  const std::string inner = number(kInner), outer = number(kOuter);
  return "M " + at(kInner, a0) + " L " + at(kOuter, a0) + " A " + outer + " " + outer + " 0 0 1 " + at(kOuter, a1) +
         " L " + at(kInner, a1) + " A " + inner + " " + inner + " 0 0 0 " + at(kInner, a0) + " Z";
}

// Takes the pointer's offset from the centre, y pointing down. (100, 0) is 0 degrees, and (0 + 90)
// / 45 gives slot 2, on the right. (-100, -100) is -135 degrees, which gives -1 and wraps to 7.
int slot_at(double dx, double dy) {
  if (dx * dx + dy * dy <= kDeadZone * kDeadZone) return -1;
  const double k = std::round((std::atan2(dy, dx) * 180 / std::numbers::pi + 90) / 45);
  return static_cast<int>(((static_cast<long long>(k) % 8) + 8) % 8);
}

bool is_open() { return wheel().scrim.has_value(); }

std::optional<NodeId> open_scrim() { return wheel().scrim; }

// The state is cleared first, so the wheel counts as closed while the scrim is still fading and a
// second call does nothing. Callers that need the selection must copy it before calling this.
void close(Ui& ui) {
  WheelState& state = wheel();
  state.selected.reset();
  const std::optional<NodeId> scrim = std::exchange(state.scrim, std::nullopt);
  if (!scrim || !ui.live(*scrim)) return;
  // Lets the pointer through to what lies beneath during the 160 ms fade.
  ui.node(*scrim)->mouse_transparent = true;
  const std::size_t fade = ui.fade(*scrim, std::nullopt, 0.0, 160);
  if (dori_ui::anim::Animation* a = ui.animation(fade)) {
    a->set_on_finished(dori_ui::anim::make_action([node = *scrim](Ui& u) { u.destroy(node); }));
  }
  ui.play(fade);
}

void toggle(Ui& ui, NodeId host, Pick pick) {
  // With the wheel open this only closes it, and the new callback is dropped.
  if (is_open()) {
    close(ui);
    return;
  }
  WheelState& state = wheel();
  state.selected.reset();
  // Set before the slots are built, as their click handlers capture this pointer.
  state.pick = std::make_shared<const Pick>(std::move(pick));

  const app::AppPtr owner = app::app();
  const dori_core::Env& env = owner->env();
  const NodeId scrim = ui.stack_pane({});
  ui.add_class(scrim, "emote-wheel-scrim");
  // The scrim must be able to take the focus for its Escape handler to receive the key.
  ui.node(scrim)->focus_traversable = true;
  const NodeId disc = ui.stack_pane({});
  ui.add_class(disc, "emote-wheel-disc");
  ui.set_min_size(disc, kDisc, kDisc);
  ui.set_max_size(disc, kDisc, kDisc);
  const NodeId ring = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane");
  ui.set_min_size(ring, kDisc, kDisc);
  ui.set_max_size(ring, kDisc, kDisc);
  const NodeId hub = ui.circle(80);
  ui.add_class(hub, "emote-wheel-hub");
  ui.node(hub)->mouse_transparent = true;
  if (auto* shape = ui.node(hub)->kind.get<dori_ui::node::Shape>()) {
    auto& circle = std::get<dori_ui::node::Circle>(shape->geometry);
    // The circle is centred by its own coordinates because it sits in a plain pane, together with
    // the segments, whose paths use the same centre.
    circle.center_x = circle.center_y = kCentre;
  }
  ui.insert_child(ring, Ui::kEnd, hub);

  const NodeId centre = label(ui, "emote-wheel-center", kHubTitle);
  const NodeId sub = label(ui, "emote-wheel-sub", kHubSub);
  for (const NodeId l : {centre, sub}) {
    ui.set_max_width(l, kLabelWidth);
    ui.set_alignment(l, dori_ui::css::Pos::Center);
  }
  const NodeId labels = ui.create(dori_ui::node::Kind::vbox(false), "VBox", {}, {centre, sub});
  ui.set_spacing(labels, 2);
  ui.set_alignment(labels, dori_ui::css::Pos::Center);
  ui.node(labels)->mouse_transparent = true;

  auto selection = std::make_shared<Selection>();
  bool any = false;
  const emotes::Wheel slots = emotes::owned_slots(env.data_dir);
  for (int i = 0; i < static_cast<int>(emotes::kWheelSlots); ++i) {
    const std::optional<std::string>& id = slots.slots[static_cast<std::size_t>(i)];
    // A slot whose stored id is no longer found is shown and treated like an empty one.
    const std::optional<emotes::EmoteOffer> entry = id ? emotes::find(env, *id) : std::nullopt;
    any = any || entry.has_value();
    const NodeId segment = ui.svg_path(segment_path(i));
    ui.add_class(segment, "emote-wheel-seg");
    ui.insert_child(ring, Ui::kEnd, segment);

    const NodeId content = entry ? dori_ui::emote_figure::create_with(ui, env.data_dir, *entry, false, kCell, kCell)
                                 : label(ui, "emote-wheel-empty", "+");
    const NodeId cell = ui.stack_pane({content});
    ui.set_pref_size(cell, kCell, kCell);
    // The cell is kept out of the layout, so its size and place are set by hand below.
    ui.set_managed(cell, false);
    ui.node(cell)->mouse_transparent = true;
    ui.resize(cell, kCell, kCell);
    const double m = radians(i * 45.0 - 90);
    // Top left corner of the cell, half a cell back from its middle: slot 0 gets (174, 28) and
    // slot 2 gets (320, 174).
    ui.relocate(cell, kCentre + kCellRing * std::cos(m) - kCell / 2, kCentre + kCellRing * std::sin(m) - kCell / 2);
    ui.insert_child(ring, Ui::kEnd, cell);

    const std::string title = entry ? entry->name : "Empty slot";
    const std::string hint = entry ? "Let go of B to play" : "Equip emotes in Locker";
    const std::optional<std::string> slot_id = entry ? id : std::nullopt;
    // Pushed once per slot in order, so that a slot's number is also its index in the enter and
    // leave lists.
    selection->enter.push_back([=](Ui& u) {
      u.add_class(segment, kHover);
      u.set_text(centre, title);
      u.set_text(sub, hint);
      wheel().selected = slot_id;
      set_scale(u, cell, 1.12);
    });
    selection->leave.push_back([=](Ui& u) {
      u.remove_class(segment, kHover);
      u.set_text(centre, kHubTitle);
      u.set_text(sub, kHubSub);
      if (slot_id && wheel().selected == slot_id) wheel().selected.reset();
      set_scale(u, cell, 1);
    });
    ui.add_event_handler(segment, EventType::Entered, [selection, i](Ui& u, InputEvent&) { selection->select(u, i); });
    if (slot_id) {
      ui.add_event_handler(segment, EventType::Clicked, [pick = state.pick, emote = *slot_id](Ui& u, InputEvent& e) {
        e.consumed = true;
        // Closing comes before the callback, so the callback finds the wheel closed and could open
        // it again.
        close(u);
        (*pick)(u, emote);
      });
    }
  }
  if (!any) ui.set_text(sub, "Get some in the Store");

  // Follows direction and not just the segments, so the gaps between them and the hub outside the
  // dead zone select too. The bounds are read at each move because the disc is still growing when
  // the wheel appears.
  ui.add_event_handler(disc, EventType::Moved, [selection, disc](Ui& u, InputEvent& e) {
    const dori_ui::ui::Bounds at = u.bounds_in_window(disc);
    selection->select(u, slot_at(e.scene_x - (at.x + at.width / 2), e.scene_y - (at.y + at.height / 2)));
  });
  ui.insert_child(disc, Ui::kEnd, ring);
  ui.insert_child(disc, Ui::kEnd, labels);
  dori_ui::glass::glass_panel(ui, disc, kCentre);
  ui.insert_child(scrim, Ui::kEnd, disc);

  ui.add_event_handler(scrim, EventType::Clicked, [scrim](Ui& u, InputEvent& e) {
    // A click inside the disc has another target and leaves the wheel open, unless its own handler
    // closes it.
    if (e.target == scrim) close(u);
  });
  ui.add_event_handler(scrim, EventType::KeyPressed, [](Ui& u, InputEvent& e) {
    if (e.key != dori_ui::event::key::kEscape) return;
    close(u);
    e.consumed = true;
  });
  ui.insert_child(host, Ui::kEnd, scrim);
  state.scrim = scrim;
  // The focus is posted as a task, to be taken after this call has finished putting the scrim in
  // place.
  ui.post_task([scrim](Ui& u) { u.focus(scrim); }, "dori_launcher::screens::emote_wheel::focus");
  ui.wake();

  // The starting values are set before the animations play, so the wheel grows from 86 percent
  // while fading in.
  ui.set_opacity(scrim, 0);
  set_scale(ui, disc, 0.86);
  const std::size_t appear = ui.fade(scrim, std::nullopt, 1.0, 180);
  const std::size_t grow = ui.scale_to(disc, {}, {1.0, 1.0}, 260);
  if (dori_ui::anim::Animation* a = ui.animation(grow)) {
    a->set_interpolator(dori_ui::anim::Interpolator::spline_of(0.2, 0.9, 0.25, 1.0));
  }
  ui.play(ui.animate_together({appear, grow}));
}

// Passes a loaded animation to the UI through the waker. The figure's control is looked up again
// there, because the figure may have gone while the file was loading.
void deliver_loaded(const std::shared_ptr<Delivery>& target, std::shared_ptr<const emotes::Emote> emote) {
  std::lock_guard lock(target->mutex);
  target->wake.post([figure = target->figure, emote = std::move(emote)](Ui& u) {
    if (const auto control = dori_ui::skin3d::idle::control_of(u, figure)) control->clip = emote;
  });
}

// Starts the emote on the figure first, then requests the emote's own animation, which becomes the
// clip when it arrives. An unknown emote, one without an animation, or a figure without idle
// control ends after the first step.
void play(Ui& ui, NodeId figure, std::string_view emote) {
  figure::play_emote(ui, figure, emote);
  const app::AppPtr owner = app::app();
  const std::optional<emotes::EmoteOffer> entry = emotes::find(owner->env(), emote);
  if (!entry) return;
  if (!ui.live(figure) || !dori_ui::skin3d::idle::control_of(ui, figure) || !entry->anim) return;
  auto target = std::make_shared<Delivery>(ui.waker(), figure);
  emotes::request_animation(owner->env().data_dir, *entry,
                            [target](const std::shared_ptr<const emotes::Emote>& e) { deliver_loaded(target, e); });
}

// Waits for the request, so trigger() runs it on a separate thread. The reply is ignored: a party
// that could not be told changes nothing here.
void send_party_emote(std::shared_ptr<dori_net::social::Social> social, const std::string& name) {
  if (!social) return;
  (void)social->request("/v1/party/emote", dori_core::Json{{"payload", {{"name", name}}}});
  social.reset();
}

void trigger(Ui& ui, std::string_view emote) {
  if (const std::optional<NodeId> figure = home_player::is_showing(ui)) play(ui, *figure, emote);
  const app::AppPtr owner = app::app();
  std::shared_ptr<dori_net::social::Social> social = owner->net() ? owner->net()->social : nullptr;
  if (!social || !dori_net::social::party::party_record(*social)) return;
  (void)dori::thread::spawn_detached("dori-party-emote", [social = std::move(social), name = std::string(emote)] {
    send_party_emote(social, name);
  });
}

dori_ui::node::InputCallback release_handler(NodeId) {
  return [](Ui& ui, InputEvent& event) {
    if (event.key != dori_ui::event::key::kB || !is_open()) return;
    event.consumed = true;
    // Copied before close(), which resets the selection. With nothing selected the key release
    // still closes the wheel and is consumed, but no emote is played.
    const std::optional<std::string> selected = wheel().selected;
    const std::shared_ptr<const Pick> pick = wheel().pick;
    close(ui);
    if (selected && pick && *pick) (*pick)(ui, *selected);
  };
}

}  // namespace dori_launcher::screens::emote_wheel
