#include "dori/launcher/screens/home/arcade/card.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "dori/canvas/gfx/target.hpp"
#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/home/arcade/frame.hpp"
#include "dori/launcher/screens/home/arcade/host.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home::arcade {
namespace {

using dori_ui::anim::Axes;
using dori_ui::anim::Interpolator;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;
using app::NodeId;

constexpr std::uint64_t kMenuTransitionNs = 260'000'000;
constexpr std::uint64_t kHoverNs = 6'000'000'000;
// A frame of the frame clock; a step whose picture has not been painted
// holds the next for two of them at most (a window that paints nothing).
constexpr std::uint64_t kFrameNs = 16'000'000;
constexpr std::uint64_t kLongestPaintWaitNs = 2 * kFrameNs;

// The card on this thread: its arcade, nodes and frame callback.
// A frame callback's index in the Ui that added it (by its serial).
struct FrameSlot {
  std::uint64_t ui = 0;
  std::size_t index = 0;
  std::optional<std::size_t> in(const Ui& owner) const {
    return owner.serial() == ui ? std::optional<std::size_t>(index) : std::nullopt;
  }
};

struct CardCell {
  std::optional<FrameSlot> frame_callback;
  SharedArcade arcade;
  std::optional<NodeId> root;
  std::optional<NodeId> canvas;
  // The last step changed the picture and the card has not painted it yet;
  // the frame clock at that step.
  bool awaiting_paint = false;
  std::uint64_t stepped_ns = 0;
};

thread_local app::BorrowCell<CardCell> t_card;

const Interpolator& settle() {
  static const Interpolator spline = Interpolator::spline_of(0.2, 0.8, 0.25, 1.0);
  return spline;
}

const Interpolator& back_out() {
  static const Interpolator back = Interpolator::custom_of([](double t) {
    constexpr double s = 0.9;
    const double u = t - 1;
    return 1 + u * u * ((s + 1) * u + s);
  });
  return back;
}

std::size_t eased(Ui& ui, std::size_t animation, const Interpolator& ease, double delay = 0) {
  if (dori_ui::anim::Animation* a = ui.animation(animation)) {
    a->set_interpolator(ease);
    a->set_delay(delay);
  }
  return animation;
}

std::size_t delayed(Ui& ui, std::size_t animation, double delay) {
  if (dori_ui::anim::Animation* a = ui.animation(animation)) a->set_delay(delay);
  return animation;
}

template <class F>
bool use_arcade(F&& use) {
  const SharedArcade cell = current();
  return cell && cell->with(std::forward<F>(use));
}

bool wants_frames(const ArcadeState& s) {
  const std::uint64_t now = s.now_ns;
  const bool menu = s.menu_transition_ns && now >= *s.menu_transition_ns && now - *s.menu_transition_ns < kMenuTransitionNs;
  const bool hover = s.hovered && now >= s.hover_changed_ns && now - s.hover_changed_ns < kHoverNs;
  return s.ticking || tween_running(s.reveal, now) || menu || hover;
}

// A closed arcade's card stays in Home's tree, but takes no room in its
// column and draws nothing there (its canvas holds the last frame): Home
// looks as it did before the arcade. Opening shows it again.
void show_card(Ui& ui, NodeId root, bool open) { ui.set_visible(root, open); }

// Expand (over the whole window) or collapse (back into Home).
void expand(Ui& ui, bool over_window) {
  const std::optional<NodeId> root = tile();
  const app::AppPtr owner = app::app();
  if (!root || !ui.live(*root) || !owner->has_shell()) return;
  const shell::Shell handles = owner->shell_handles();
  if (ui.node(*root)->parent) ui.detach(*root);
  const NodeId content = handles.root;
  const std::size_t fade = ui.fade(content, std::nullopt, over_window ? 0.0 : 1.0, over_window ? 260 : 380);
  const double scale = over_window ? 0.965 : 1.0;
  const std::size_t zoom = eased(ui, ui.scale_to(content, {}, Axes{scale, scale}, over_window ? 300 : 420),
                                 over_window ? Interpolator::ease_in() : settle());
  ui.node(content)->mouse_transparent = over_window;
  ui.play(ui.animate_together({fade, zoom}));
  if (over_window) {
    ui.insert_child(handles.window_root, Ui::kEnd, *root);
  } else {
    dock_in_home(*owner, ui, *root);
  }
  ui.set_opacity(*root, 0.4);
  ui.set_transform_field(*root, &dori_ui::node::Node::scale_x, 0.97);
  ui.set_transform_field(*root, &dori_ui::node::Node::scale_y, 0.97);
  const std::size_t appear = ui.fade(*root, 0.4, 1.0, 220);
  const std::size_t grow = eased(ui, ui.scale_to(*root, Axes{0.97, 0.97}, Axes{1.0, 1.0}, 300), back_out());
  ui.play(ui.animate_together({appear, grow}));
}

void on_minimised(Ui& ui, std::size_t window) {
  if (window >= ui.windows().size() || !ui.windows()[window].minimized) return;
  if (use_arcade([](Arcade& a) { a.close(); })) pump(ui);
}

// The minimise listener: one for the process, registered once per window.
const std::shared_ptr<const std::function<void(Ui&, std::size_t)>>& minimise_listener() {
  static const auto listener = std::make_shared<const std::function<void(Ui&, std::size_t)>>(on_minimised);
  return listener;
}

// Frames stop while the gate is closed and resume when it opens.
void follow_the_gate() {
  thread_local bool installed = false;
  if (std::exchange(installed, true)) return;
  dori_ui::render_gate::add_listener(
      std::make_shared<const std::function<void(Ui&, bool)>>([](Ui& ui, bool) { pump(ui); }));
}

void listen_for_minimise(Ui& ui, std::size_t window) {
  auto& handlers = ui.windows()[window].handlers;
  const bool installed = std::any_of(handlers.begin(), handlers.end(), [](const auto& h) {
    return h.kind == dori_ui::event::kWindowMinimizedChanged && h.callback == minimise_listener();
  });
  if (!installed) handlers.push_back({dori_ui::event::kWindowMinimizedChanged, minimise_listener()});
}

void size_changed(Ui& ui) {
  std::optional<NodeId> root;
  std::optional<NodeId> canvas;
  {
    const auto cell = t_card.borrow();
    root = cell->root;
    canvas = cell->canvas;
  }
  if (!root || !canvas || !ui.live(*root)) return;
  const dori_ui::node::Node* n = ui.node(*root);
  const double width = n->width;
  const double height = n->height;
  const auto [w, h] = canvas_size(width, height);
  ui.set_size(*canvas, w, h);
  use_arcade([&](Arcade& a) { a.resize(width, height); });
  pump(ui);
}

void follow_arcade(Ui& ui, bool repaint);

// After input: while a game plays, the step after it draws and paints
// what the input changed, so the picture drawn last is not painted again
// now (and its frame, drawn when painted, not drawn twice).
void pump_after_input(Ui& ui) {
  bool playing = false;
  use_arcade([&](Arcade& a) { playing = a.state.playing; });
  follow_arcade(ui, !playing);
}

void on_pointer(Ui& ui, InputEvent& event, int kind) {
  int button = 0;
  if (event.button == dori_ui::event::MouseButton::Primary) button = 1;
  if (event.button == dori_ui::event::MouseButton::Secondary) button = 2;
  use_arcade([&](Arcade& a) { a.on_pointer(event.x, event.y, kind, button); });
  event.consumed = true;
  pump_after_input(ui);
}

// Whether the arcade's picture is opaque over all of the canvas, on whole
// pixels of it.
bool opaque_picture(const ArcadeState& s) {
  const auto [w, h] = canvas_size(s.width, s.height);
  return s.covers && !s.disposed && w == std::floor(w) && h == std::floor(h) && w == s.width && h == s.height;
}

// Takes the arcade's events and switches the frame callback and the card's
// pointer input to what the arcade wants; repaints the card when asked.
void follow_arcade(Ui& ui, bool repaint) {
  CardCell copy;
  {
    const auto cell = t_card.borrow();
    copy.arcade = cell->arcade;
    copy.root = cell->root;
    copy.canvas = cell->canvas;
    copy.frame_callback = cell->frame_callback;
  }
  if (!copy.arcade) return;
  bool active = false;
  bool frames = false;
  bool covering = false;
  bool opaque = false;
  std::vector<ArcadeEvent> events;
  const bool taken = copy.arcade->with([&](Arcade& a) {
    active = a.state.active;
    covering = a.state.covers && a.state.expanded;
    opaque = opaque_picture(a.state);
    // Unseen (the window unfocused, minimised or left alone): no frames.
    frames = wants_frames(a.state) && dori_ui::render_gate::gate().effective;
    events = std::exchange(a.state.events, {});
  });
  if (!taken) return;
  if (copy.root && copy.canvas && ui.live(*copy.root)) {
    ui.node(*copy.root)->mouse_transparent = !active;
    // Over the whole window with an opaque picture, the card is a square
    // opaque box: what lies under it is not painted.
    if (ui.has_class(*copy.root, "covering") != covering) ui.toggle_class(*copy.root, "covering", covering);
    // Under an opaque picture the card's own fill is not painted.
    if (auto* data = ui.node(*copy.canvas)->kind.get<dori_ui::node::CanvasData>()) data->painter_opaque = opaque;
    if (repaint) ui.request_paint(*copy.canvas);
  }
  const std::optional<std::size_t> frame = copy.frame_callback ? copy.frame_callback->in(ui) : std::nullopt;
  if (frame && *frame < ui.frame_timers().size()) {
    // Starting a running timer would only wake the loop and repaint every
    // window once more.
    if (frames && !ui.frame_timers()[*frame].active) {
      ui.start_timer(*frame);
    } else if (!frames) {
      ui.frame_timers()[*frame].active = false;
    }
  }
  for (const ArcadeEvent event : events) {
    if (event.kind == 0) {
      if (copy.root && ui.live(*copy.root)) show_card(ui, *copy.root, event.value == 1);
      animate_home(ui, event.value == 1);
    } else if (event.kind == 1) {
      expand(ui, event.value == 1);
    } else {
      app::app()->navigate(ui, "settings");
    }
  }
}

// The arcade steps once a frame of the toolkit's frame clock, on the grid
// of its interval, and not before the card has painted the picture of the
// step before: the pulses that come sooner (input, a worker's picture, a
// paint held to the window's pace) pass it by, so no frame is drawn that is
// not shown. The grid's instants are kept in the frame timer's record.
bool frame_due(Ui& ui, std::uint64_t now_ns) {
  {
    const auto cell = t_card.borrow();
    if (cell->awaiting_paint && now_ns < cell->stepped_ns + kLongestPaintWaitNs) return false;
  }
  const std::optional<FrameSlot> slot = t_card.borrow()->frame_callback;
  const std::optional<std::size_t> index = slot ? slot->in(ui) : std::nullopt;
  if (!index || *index >= ui.frame_timers().size()) return true;
  dori_ui::anim::FrameTimer& own = ui.frame_timers()[*index];
  const dori::clock::SteadyTime at(
      std::chrono::duration_cast<dori::clock::SteadyTime::duration>(std::chrono::nanoseconds(now_ns)));
  if (!dori_ui::anim::picture_loop_due(own, at)) return false;
  dori_ui::anim::mark_picture_frame(own, at);
  return true;
}

void on_frame(Ui& ui, std::uint64_t now_ns) {
  if (!frame_due(ui, now_ns)) {
    follow_arcade(ui, false);
    return;
  }
  bool changed = true;
  use_arcade([&](Arcade& a) {
    tick(a, now_ns);
    changed = a.state.changed;
  });
  {
    auto cell = t_card.borrow_mut();
    cell->awaiting_paint = changed;
    cell->stepped_ns = now_ns;
  }
  follow_arcade(ui, changed);
}

// Whether the box (0, 0, w, h) lies on whole device pixels, and so does
// the clip.
bool on_whole_pixels(const dori_canvas::gfx::Canvas& target, double w, double h) {
  const dori_canvas::gfx::Matrix& m = target.total_matrix();
  if (m.xy != 0 || m.yx != 0) return false;
  const dori_canvas::gfx::Rect box = m.map_rect(dori_canvas::gfx::Rect{0, 0, w, h}).sorted();
  const auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v); };
  return whole(box.left) && whole(box.top) && whole(box.right) && whole(box.bottom) &&
         dori_canvas::gfx::clip_on_whole_pixels(target);
}

// The arcade's picture, and what it draws over it, in a layer of their own
// but when the picture is opaque over the whole box on whole pixels: what
// it then draws over it with source-over comes out on the window as in a
// layer, so none is opened (two passes over the window a frame).
void paint_card(dori_canvas::gfx::Canvas& target, double w, double h) {
  t_card.borrow_mut()->awaiting_paint = false;
  use_arcade([&](Arcade& a) {
    if (a.state.disposed) return;
    const int saved = target.save_count();
    const bool opaque = opaque_picture(a.state) && a.state.width == w && a.state.height == h && on_whole_pixels(target, w, h);
    if (!opaque) target.save_layer({});
    a.paint(target, w, h);
    target.restore_to_count(saved);
  });
}

NodeId build_nodes(Ui& ui) {
  // A card whose root went with a rebuilt page gives its frame slot back.
  if (const std::optional<FrameSlot> stale = std::exchange(t_card.borrow_mut()->frame_callback, std::nullopt)) {
    if (const auto index = stale->in(ui)) ui.free_frame_timer(*index);
  }
  const NodeId root = ui.stack_pane({});
  ui.add_class(root, "arcade");
  ui.set_min_width(root, 0);
  ui.set_min_height(root, 0);
  ui.node(root)->mouse_transparent = true;
  const NodeId canvas = ui.canvas(1, 1).node;
  ui.set_managed(canvas, false);
  ui.insert_child(root, Ui::kEnd, canvas);
  auto* data = ui.node(canvas)->kind.get<dori_ui::node::CanvasData>();
  data->painter = std::make_shared<const std::function<void(dori_canvas::gfx::Canvas&, double, double)>>(paint_card);
  data->painter_layers_itself = true;
  for (const std::uint8_t kind : {dori_ui::event::kWidthChanged, dori_ui::event::kHeightChanged}) {
    ui.on(root, kind, [](Ui& u, NodeId) { size_changed(u); });
  }
  const std::pair<EventType, int> pointer[] = {{EventType::Pressed, 0},
                                               {EventType::Released, 1},
                                               {EventType::Moved, 2},
                                               {EventType::Dragged, 3},
                                               {EventType::Exited, 4}};
  for (const auto& [type, kind] : pointer) {
    ui.add_event_handler(root, type, [kind = kind](Ui& u, InputEvent& event) { on_pointer(u, event, kind); });
  }
  ui.set_event_handler(root, EventType::Scroll, [](Ui& u, InputEvent& event) {
    use_arcade([&](Arcade& a) { a.on_wheel(event.x, event.y, event.delta_x, event.delta_y); });
    event.consumed = true;
    pump_after_input(u);
  });
  dori_ui::anim::FrameTimer timer;
  timer.name = "dori_launcher::screens::home::arcade::frame";
  timer.handler = std::make_shared<const std::function<void(Ui&, std::uint64_t)>>(on_frame);
  // The games move with the frame clock: 16 ms a step of the gate's.
  timer.frame_clock = true;
  const std::size_t index = ui.add_frame_timer(std::move(timer));
  auto cell = t_card.borrow_mut();
  cell->root = root;
  cell->canvas = canvas;
  cell->frame_callback = FrameSlot{ui.serial(), index};
  cell->awaiting_paint = false;
  return root;
}

ArcadeSetup setup_for(const app::App& app) {
  const dori_core::theme::LauncherTheme theme = app.theme();
  const auto accent = static_cast<std::uint32_t>(theme.accent_start) & 0xFFFFFFu;
  ArcadeSetup setup;
  setup.data_dir = app::data_root();
  setup.colours = {accent, static_cast<std::uint32_t>(theme.background) & 0xFFFFFFu, text_on(accent)};
  setup.host = std::make_shared<LauncherHost>(app.net());
  setup.scripted = app.scripted();
  return setup;
}

// The signed-in player's skin (remembered, else fetched) goes to the
// arcade; without an account the tour skin, read off the UI thread. The
// pictures are cut on a worker too.
void hand_over_player_skin(Ui& ui, const app::App& app, const SharedArcade& cell) {
  const auto give = [weak = std::weak_ptr<ArcadeCell>(cell)](Ui& u, std::optional<SkinBytes> loaded,
                                                             std::optional<std::vector<std::uint8_t>> fallback) {
    std::optional<SkinBytes> skin =
        skin_to_use(std::move(loaded), fallback, dori_system::properties::get("dori.tourSlim"));
    if (!skin || weak.expired()) return;
    widgets::background(
        u, [skin = std::move(*skin)] { return sprites_of(skin); },
        [weak](Ui& done, Sprites sprites) {
          const SharedArcade arcade = weak.lock();
          if (!arcade || !arcade->with([&](Arcade& a) { a.set_skin(std::move(sprites)); })) return;
          pump(done);
        });
  };
  const auto bytes_of = [](const figure::Skin& skin) { return SkinBytes{*skin.png, skin.slim}; };
  if (const std::optional<dori_net::auth::session::MinecraftSession> account = app.account()) {
    if (const std::optional<figure::Skin> remembered = cosmetic_ui::cached_skin(account->uuid)) {
      give(ui, bytes_of(*remembered), std::nullopt);
      return;
    }
    cosmetic_ui::skin(ui, *account, [give, bytes_of](Ui& u, std::optional<figure::Skin> fetched) {
      if (fetched) give(u, bytes_of(*fetched), std::nullopt);
    });
    return;
  }
  const std::optional<std::string> path = dori_system::properties::get("dori.tourSkin");
  if (!path) return;
  widgets::background(
      ui,
      [file = std::filesystem::path(*path)]() -> std::optional<std::vector<std::uint8_t>> {
        const dori::Result<std::string> bytes = dori_core::files::read_file(file);
        if (!bytes) return std::nullopt;
        return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
      },
      [give](Ui& u, std::optional<std::vector<std::uint8_t>> bytes) { give(u, std::nullopt, std::move(bytes)); });
}

// Opens the arcade; its save is read on a worker the first time (the
// file, its parse and its world) and taken in when it arrives.
void start(Ui& ui, const SharedArcade& cell) {
  std::function<std::shared_ptr<SaveRead>()> read;
  cell->with([&](Arcade& a) {
    if (a.state.disposed) return;
    read = a.save_reader();
    a.show();
  });
  if (read) {
    widgets::background(ui, std::move(read),
                        [weak = std::weak_ptr<ArcadeCell>(cell)](Ui& u, std::shared_ptr<SaveRead> done) {
                          const SharedArcade arcade = weak.lock();
                          if (!arcade) return;
                          arcade->with([&](Arcade& a) {
                            if (a.state.disposed) return;
                            a.take_save(std::move(done));
                            a.request_step();
                          });
                          pump(u);
                        });
  }
  pump(ui);
}

}  // namespace

bool is_active() {
  bool active = false;
  use_arcade([&](Arcade& a) { active = a.state.active; });
  return active;
}

SharedArcade current() { return t_card.borrow()->arcade; }

std::optional<NodeId> tile() { return t_card.borrow()->root; }

bool on_key(Ui& ui, dori_ui::event::Key key, Phase phase, bool modifier) {
  bool used = false;
  const int code = phase == Phase::Pressed ? 0 : phase == Phase::Released ? 1 : 2;
  if (!use_arcade([&](Arcade& a) { used = a.on_key(arcade_key(key), code, modifier); })) return false;
  pump_after_input(ui);
  return used;
}

void ensure_node(const app::AppPtr& app, Ui& ui) {
  const shell::Shell handles = app->shell_handles();
  listen_for_minimise(ui, handles.window);
  follow_the_gate();
  SharedArcade cell = current();
  if (!cell) {
    const ArcadeFactory& make = factory();
    std::unique_ptr<Arcade> made = make ? make(setup_for(*app)) : nullptr;
    if (!made) return;
    cell = std::make_shared<ArcadeCell>(std::move(made));
    t_card.borrow_mut()->arcade = cell;
    hand_over_player_skin(ui, *app, cell);
  }
  std::optional<NodeId> root = tile();
  if (!root || !ui.live(*root)) root = build_nodes(ui);
  bool expanded = false;
  cell->with([&](Arcade& a) { expanded = a.state.expanded; });
  if (!ui.node(*root)->parent && !expanded) dock_in_home(*app, ui, *root);
  start(ui, cell);
}

void pump(Ui& ui) { follow_arcade(ui, true); }

void animate_home(Ui& ui, bool show) {
  std::optional<app::HomeHandles> home;
  {
    const app::AppPtr owner = app::app();
    auto state = owner->state().borrow();
    if (state->page == "home") home = state->home;
  }
  if (!home || !ui.live(home->right_column) || !ui.live(home->centre)) return;
  const NodeId side = home->right_column;
  const NodeId spacer = home->centre;
  std::vector<std::size_t> parts;
  if (show) {
    parts.push_back(eased(ui, ui.translate_to(side, {}, Axes{-46.0, std::nullopt}, 280), Interpolator::ease_in()));
    parts.push_back(ui.fade(side, std::nullopt, 0.0, 220));
    parts.push_back(ui.fade(spacer, std::nullopt, 0.0, 260));
  } else {
    ui.set_translate_x(side, -30);
    parts.push_back(eased(ui, ui.translate_to(side, Axes{-30.0, std::nullopt}, Axes{0.0, std::nullopt}, 460), settle(), 380));
    parts.push_back(delayed(ui, ui.fade(side, std::nullopt, 1.0, 420), 380));
    parts.push_back(delayed(ui, ui.fade(spacer, std::nullopt, 1.0, 520), 300));
  }
  ui.node(side)->mouse_transparent = show;
  ui.play(ui.animate_together(std::move(parts)));
}

void dock_in_home(app::App& app, Ui& ui, NodeId root) {
  std::optional<app::HomeHandles> home;
  {
    auto state = app.state().borrow();
    home = state->home;
  }
  if (!home || !ui.live(home->centre)) return;
  const dori_ui::node::Node* spacer = ui.node(home->centre);
  const NodeId holder = spacer->parent ? *spacer->parent : home->left_column;
  if (!ui.live(holder)) return;
  const std::vector<NodeId> children = ui.children(holder);
  const auto at = std::find(children.begin(), children.end(), home->centre);
  const std::uint64_t index = at == children.end() ? Ui::kEnd : static_cast<std::uint64_t>(at - children.begin());
  ui.insert_child(holder, index, root);
}

bool shows_on_top(const Ui& ui, std::size_t window, NodeId node) {
  if (!ui.live(node)) return false;
  const dori_ui::ui::Bounds box = ui.bounds_in_window(node);
  const std::optional<NodeId> front =
      dori_ui::event::hit_test(ui, window, box.x + box.width / 2, box.y + box.height / 2);
  return front && ui.live(*front) && dori_ui::event::is_ancestor_or_self(ui, node, *front);
}

void close(Ui& ui) {
  if (use_arcade([](Arcade& a) { a.close(); })) pump(ui);
}

void stop_for_launch(Ui& ui) {
  CardCell taken;
  {
    auto cell = t_card.borrow_mut();
    taken.arcade = std::exchange(cell->arcade, nullptr);
    taken.root = std::exchange(cell->root, std::nullopt);
    taken.canvas = std::exchange(cell->canvas, std::nullopt);
    taken.frame_callback = std::exchange(cell->frame_callback, std::nullopt);
  }
  bool was_active = false;
  if (taken.arcade) {
    taken.arcade->with([&](Arcade& a) {
      if (a.state.disposed) return;
      was_active = a.state.active;
      a.stop();
    });
  }
  if (const auto frame = taken.frame_callback ? taken.frame_callback->in(ui) : std::nullopt) ui.free_frame_timer(*frame);
  if (taken.root && ui.live(*taken.root)) ui.destroy(*taken.root);
  if (was_active) animate_home(ui, false);
  const app::AppPtr owner = app::app();
  if (!owner->has_shell()) return;
  const NodeId content = owner->shell_handles().root;
  if (!ui.live(content) || ui.node(content)->opacity >= 1) return;
  ui.node(content)->mouse_transparent = false;
  ui.set_opacity(content, 1.0);
  ui.set_transform_field(content, &dori_ui::node::Node::scale_x, 1.0);
  ui.set_transform_field(content, &dori_ui::node::Node::scale_y, 1.0);
  ui.request_paint(content);
}

void save() {
  use_arcade([](Arcade& a) {
    a.save();
    a.flush_saves();
  });
}

}  // namespace dori_launcher::screens::home::arcade
