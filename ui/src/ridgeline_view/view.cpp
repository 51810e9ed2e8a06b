// The ridgeline view's node, its debounced rebuilds, the figure standing
// in a custom scene and the gating of the scene's animations.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ridgeline_view/view.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ridgeline_view {

using node::NodeId;

namespace {

constexpr double kDebounceMs = 120;

// The hat worn by the figure, one text per row.
constexpr std::array<std::string_view, 9> kHat = {
    "..........WW", "........RRWW", "......RRRR..", ".....RRRRr..", "....RRRRRr..",
    "...RRRRRRRr.", "..RRRRRRRRr.", ".WWWWWWWWWW.", ".wWWWwWWWwW.",
};

// Cells without a letter give 0, which is fully transparent, so the figure shows through around
// the hat.
std::uint32_t hat_colour(char cell) {
  switch (cell) {
    case 'R': return 0xFFC8202E;
    case 'W': return 0xFFF4F6FF;
    case 'r': return 0xFF8E1622;
    case 'w': return 0xFFC9D2EA;
    default: return 0;
  }
}

// The hat with every sprite cell an s x s block.
image::Image hat_image(std::uint32_t s) {
  const std::uint32_t width = 12 * s;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * 9 * s);
  for (std::uint32_t y = 0; y < 9 * s; ++y) {
    // Dividing by s maps each s x s block to one cell, so s must be at least 1. With s = 3 the
    // picture is 36 x 27.
    for (std::uint32_t x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = hat_colour(kHat[y / s][x / s]);
  }
  return *image::Image::from_argb(width, 9 * s, pixels);
}

// Stands the owner's figure, wearing the hat, where the scene says.
void place_figure(ui::Ui& ui, ViewState& state, const SceneOut& out, double w, std::vector<std::size_t>& animations) {
  // The caller must have checked that the anchor is set and live.
  const NodeId anchor = *state.anchor;
  const double pw = ui.compute_size(anchor, 1, 0, -1);
  const double ph = ui.compute_size(anchor, 1, 1, -1);
  // One hat cell is a sixteenth of the figure's width in whole units, at least 1: a width of 48
  // gives 3 and 20 gives 1.
  const double s = std::max(1.0, std::floor(pw / 16 + 0.5));
  const NodeId hat = ui.image_view(hat_image(static_cast<std::uint32_t>(s)));
  ui.set_smooth(hat, false);
  // Seven cells up for a hat nine rows tall, so its two lowest rows overlap the figure's top.
  ui.set_layout_position(hat, 2 * s, -7 * s);
  // From here the group carries the position; one left from an earlier placement would be added to
  // it.
  ui.set_layout_position(anchor, 0, 0);
  const NodeId figure = ui.create(node::Kind::plain(node::KindTag::Group), "Group", {}, {anchor, hat});
  // anchor_x is a fraction of the width, while anchor_y is a height in scene units at which the
  // figure's lower edge stands.
  ui.set_layout_position(figure, std::floor(w * out.anchor_x - pw / 2 + 0.5), std::floor(out.anchor_y - ph + 0.5));
  ui.insert_child(state.stage, ui::Ui::kEnd, figure);
  animations.push_back(ui.bob(figure));
}

// The views made on this thread. One gate listener and one handler a window
// serve them all; a view whose node went gives its animations back at the
// next call and leaves the list.
std::vector<std::shared_ptr<ViewState>>& views() {
  thread_local std::vector<std::shared_ptr<ViewState>> list;
  return list;
}

void update_all(ui::Ui& ui) {
  const std::vector<std::shared_ptr<ViewState>> list = views();  // an update may make a view
  for (const std::shared_ptr<ViewState>& state : list) View::update_gate(state, ui);
  // Erased from the real list after the loop. Views of another UI stay, since update_gate returns
  // before releasing them.
  std::erase_if(views(), [](const std::shared_ptr<ViewState>& state) { return state->released; });
}

const render_gate::Listener& gate_listener() {
  // One shared pointer per thread, because follow recognises the listener by comparing pointers; a
  // new one per view would be registered again and again.
  thread_local const render_gate::Listener listener =
      std::make_shared<const std::function<void(ui::Ui&, bool)>>([](ui::Ui& u, bool) { update_all(u); });
  return listener;
}

using WindowHandler = std::shared_ptr<const std::function<void(ui::Ui&, std::size_t)>>;

const WindowHandler& minimise_handler() {
  thread_local const WindowHandler handler =
      std::make_shared<const std::function<void(ui::Ui&, std::size_t)>>([](ui::Ui& u, std::size_t) { update_all(u); });
  return handler;
}

// Runs at each gate update because a view can move to another window; the search keeps a window
// from being hooked twice.
void listen_for_minimise(ui::Ui& ui, std::size_t window) {
  auto& handlers = ui.windows()[window].handlers;
  const bool hooked = std::any_of(handlers.begin(), handlers.end(), [](const auto& h) {
    return h.kind == event::kWindowMinimizedChanged && h.callback == minimise_handler();
  });
  if (!hooked) handlers.push_back({event::kWindowMinimizedChanged, minimise_handler()});
}

void follow(const std::shared_ptr<ViewState>& state, ui::Ui& ui) {
  const std::vector<render_gate::Listener>& listeners = render_gate::gate().listeners;
  if (std::find(listeners.begin(), listeners.end(), gate_listener()) == listeners.end()) {
    render_gate::add_listener(gate_listener());
  }
  update_all(ui);  // and the views gone before this one give theirs back
  views().push_back(state);
}

// What a view whose node went kept in the UI: its scene's animations and its
// debounce timer.
void release(ViewState& s, ui::Ui& ui) {
  // Set first, so an update arriving while the animations are removed returns at once.
  s.released = true;
  for (const std::size_t index : std::exchange(s.scene_animations, {})) ui.remove_animation(index);
  if (s.rebuild_timer) ui.remove_animation(*std::exchange(s.rebuild_timer, std::nullopt));
  s.scene_builder.reset();
}

}  // namespace

NodeId View::create(ui::Ui& ui, const color::Color& glow, const color::Color& night) {
  auto state = std::make_shared<ViewState>();
  state->ui_serial = ui.serial();
  state->glow = glow;
  state->night = night;
  state->stage = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
  const std::shared_ptr<node::Custom> behaviour = std::make_shared<View>(state);
  const NodeId view = ui.create(node::Kind(behaviour), "RidgelineView", {"ridgeline"}, {state->stage});
  state->view = view;
  ui.set_min_size(view, 0, 0);
  ui.node(view)->mouse_transparent = true;
  // Starts empty and gets its size in layout_children. The clip is needed because the scrolling
  // layers are twice as wide as the view.
  ui.set_clip(view, ui.rectangle(0, 0));
  // A pause serves as the debounce timer. It is not started here; layout_children plays it when
  // the size changes.
  const std::size_t timer = ui.add_animation(anim::AnimationKind::Pause, {}, {}, kDebounceMs);
  ui.animation(timer)->set_on_finished(anim::make_action([state](ui::Ui& u) { rebuild(state, u); }));
  state->rebuild_timer = timer;
  follow(state, ui);
  // A page that leaves its window (or is removed) takes the view along.
  ui.on(view, event::kSceneChanged, [state](ui::Ui& u, NodeId) { update_gate(state, u); });
  return view;
}

// Null for a node that is gone or whose behaviour is not a View.
std::shared_ptr<ViewState> View::state_of(const ui::Ui& ui, NodeId view) {
  const node::Node* n = ui.node(view);
  const std::shared_ptr<node::Custom>* custom = n ? n->kind.custom() : nullptr;
  auto* self = custom ? dynamic_cast<View*>(custom->get()) : nullptr;
  return self ? self->state_ : nullptr;
}

void View::set_scene_builder(const std::shared_ptr<ViewState>& state, ui::Ui& ui, SceneBuilder builder) {
  state->scene_builder = std::move(builder);
  // The first call clears the built size, so the next layout queues a rebuild. Later calls just
  // swap the builder, which takes effect at the next rebuild.
  if (state->builder_set) return;
  state->builder_set = true;
  state->built_width = state->built_height = 0;
  ui.request_layout(state->view);
}

void View::layout_children(ui::Ui& ui, NodeId node) {
  const node::Node* n = ui.node(node);
  const double w = n->width;
  const double h = n->height;
  if (n->clip) ui.set_size(*n->clip, w, h);
  if (w < 10 || h < 10) return;
  ViewState& s = *state_;
  if (s.built_width == 0) {
    // However many layouts run before the task does, one rebuild follows.
    if (s.rebuild_queued) return;
    // The rebuild is posted as a task so that the stage's children are not replaced in the middle
    // of a layout.
    s.rebuild_queued = true;
    ui.post_task(
        [state = state_](ui::Ui& u) {
          // Cleared before the rebuild, so a layout it causes can queue another one.
          state->rebuild_queued = false;
          rebuild(state, u);
        },
        "<dori_ui::ridgeline_view::View as dori_ui::node::Custom>::layout_children::{{closure}}");
    ui.wake();
    return;
  }
  // Compared with the size last built and not last laid out, so small changes add up: after a
  // build at 800, a width of 800.8 is ignored and 801.6 starts the timer.
  if (s.rebuild_timer && (std::abs(w - s.built_width) > 1 || std::abs(h - s.built_height) > 1)) {
    // Stopping first restarts the full 120 ms, so the rebuild waits until resizing has paused that
    // long.
    ui.stop_animation(*s.rebuild_timer);
    ui.play(*s.rebuild_timer);
  }
}

void rebuild(const std::shared_ptr<ViewState>& state, ui::Ui& ui) {
  ViewState& s = *state;
  const node::Node* view = ui.node(s.view);
  // Too small or gone: the old scene and the recorded size stay as they are, and a later layout
  // can try again.
  if (!view || view->width < 10 || view->height < 10) return;
  const double w = view->width;
  const double h = view->height;
  s.built_width = w;
  s.built_height = h;
  // The new animations have not been started, so the view counts as closed; otherwise update_gate
  // at the end would see no change and leave them unplayed.
  s.gate_open = false;
  const std::vector<std::size_t> old = std::exchange(s.scene_animations, {});
  for (std::size_t index : old) ui.remove_animation(index);
  // Taken out before the stage is cleared, since the owner's node has to outlive the scene around
  // it.
  if (s.anchor && ui.live(*s.anchor) && ui.node(*s.anchor)->parent) ui.detach(*s.anchor);
  ui.replace_children(s.stage, {});
  ui.resize(s.stage, w, h);

  std::vector<std::size_t> animations;
  // Asks whether a builder was ever set, not whether there is one: an empty builder gives an empty
  // stage instead of the default scene.
  if (!s.builder_set) {
    build(s, ui, animations, w, h);
  } else if (s.scene_builder) {
    // A local copy keeps the builder alive if it replaces itself through set_scene_builder while
    // running.
    const SceneBuilder builder = s.scene_builder;
    SceneOut out = (*builder)(ui, w, h);
    ui.insert_child(s.stage, ui::Ui::kEnd, out.root);
    animations = std::move(out.animations);
    if (s.anchor && ui.live(*s.anchor)) place_figure(ui, s, out, w, animations);
  }
  render_gate::manage_on_screen(animations);
  s.scene_animations = std::move(animations);
  View::update_gate(state, ui);
}

void View::update_gate(const std::shared_ptr<ViewState>& state, ui::Ui& ui) {
  ViewState& s = *state;
  if (s.released || s.ui_serial != ui.serial()) return;
  if (!ui.live(s.view)) {
    release(s, ui);
    return;
  }
  const std::optional<std::size_t> window = ui.window_of(s.view);
  if (window) listen_for_minimise(ui, *window);
  // Minimizing is checked here as well because the gate watches one window and this view may be in
  // another.
  const bool open = render_gate::gate().effective && window && !ui.windows()[*window].minimized;
  if (open == s.gate_open) return;
  s.gate_open = open;
  for (std::size_t index : s.scene_animations) {
    const anim::Animation* a = ui.animation(index);
    if (!a) continue;
    if (open) ui.play(index);
    else if (a->state == anim::State::Running) ui.pause_animation(index);
  }
}

}  // namespace dori_ui::ridgeline_view
