/*
 * Runs a guided tour as a layer over the launcher window: a dim canvas with a hole around the
 * current target, a ring with a pulse, and a card with text and buttons. Tour::show builds the
 * layer and starts the first step. Each step goes to the home page, waits through two posted tasks
 * and then calls present, which glides the spot and moves the card. The painter, the ring and the
 * animations share one Spot that is changed in place. The end of the tour writes a marker, fades
 * the layer out and then frees it.
 */
#include "dori/launcher/screens/settings/launcher_tour.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/path.hpp"
#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/fade_out.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::launcher_tour {

namespace {

namespace anim = dori_ui::anim;
namespace gfx = dori_canvas::gfx;
using dori_ui::ui::Ui;

constexpr double kFadeMs = 220;
constexpr double kEnterMs = 260;
constexpr double kPulseMs = 1500;
constexpr double kGlideMs = 320;
constexpr double kCardWidth = 330;
constexpr double kEdge = 12;
constexpr double kGap = 16;
constexpr double kSpotMargin = 8;
constexpr double kRingArc = 28;
constexpr double kHoleRadius = 14;
// The dim layer: #060408 at alpha 168 of 255.
constexpr gfx::Rgba kDim{6 / 255.0f, 4 / 255.0f, 8 / 255.0f, 168 / 255.0f};

const anim::Interpolator kPulseCurve = anim::Interpolator::spline_of(0.25, 0.6, 0.35, 1.0);
const anim::Interpolator kMoveCurve = anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0);

// The tour that runs now; it lives as long as its layer's handlers hold it.
thread_local std::weak_ptr<Tour> t_running;

// An animation that calls `step` with its eased progress from 0 to 1.
std::size_t progress_animation(Ui& ui, double ms, const anim::Interpolator& curve,
                               std::function<void(Ui&, double)> step) {
  // Holds the last value passed to `step`, because a custom target needs a way to read its value
  // back as well as one to set it.
  auto at = std::make_shared<double>(0);
  const anim::Target target = anim::Target::custom(
      std::make_shared<const std::function<void(Ui&, double)>>([at, step = std::move(step)](Ui& u, double v) {
        *at = v;
        step(u, v);
      }),
      std::make_shared<const std::function<double(Ui&)>>([at](Ui&) { return *at; }));
  return ui.add_animation(anim::AnimationKind::Timeline, {},
                          anim::make_key_frames({{0.0, anim::Interpolator::linear(), target}},
                                                {{1.0, curve, target}}, curve, ms),
                          ms);
}

// Plays a finite animation (after the delay) and frees its slot at its end,
// running `then` first when there is one.
void play_once(Ui& ui, std::size_t index, double delay_ms = 0, std::function<void(Ui&)> then = {}) {
  anim::Animation* a = ui.animation(index);
  // An index without an animation is ignored, and `then` doesn't run in that case.
  if (!a) return;
  a->set_delay(delay_ms);
  const anim::Action release = anim::remove_animation_action(ui, index);
  // The slot is already released when `then` runs, so `then` must not use the index any more.
  a->set_on_finished(anim::make_action([release, then = std::move(then)](Ui& u) {
    (*release)(u);
    if (then) then(u);
  }));
  ui.play(index);
}

void fade_to(Ui& ui, NodeId node, double to, double ms, double delay_ms = 0, std::function<void(Ui&)> then = {}) {
  const std::size_t fade = ui.fade(node, std::nullopt, to, ms);
  if (anim::Animation* a = ui.animation(fade)) a->set_interpolator(kMoveCurve);
  play_once(ui, fade, delay_ms, std::move(then));
}

// Stops and frees the animation held in the slot, if any.
void drop(Ui& ui, std::optional<std::size_t>& held) {
  // The holder is emptied before the removal, so a second call finds nothing to do.
  if (const auto index = std::exchange(held, std::nullopt); index && ui.animation(*index)) ui.remove_animation(*index);
}

// The card's glass follows its move: its frosted backdrop is rendered again
// at the new place.
void refresh_card_glass(Ui& ui, NodeId card) { dori_ui::glass::refresh_glass(ui, card, 0); }

// Shown nodes outside the layout: showing one must not hand it to its
// parent's layout.
void show_unmanaged(Ui& ui, NodeId node, bool shown) {
  ui.set_visible(node, shown);
  ui.set_managed(node, false);
}

void set_rect(Ui& ui, NodeId node, double x, double y, double w, double h, double arc) {
  ui.relocate(node, x, y);
  // Sizes below zero are raised to zero.
  ui.set_size(node, std::max(w, 0.0), std::max(h, 0.0));
  ui.set_arc_size(node, arc, arc);
}

// The node is live, under a window, and it and every parent are visible.
bool on_screen(const Ui& ui, NodeId node) {
  // A node can be visible itself and still be hidden by a parent, hence the walk up to the root.
  if (!ui.live(node) || !ui.window_of(node)) return false;
  for (std::optional<NodeId> at = node; at; at = ui.node(*at)->parent) {
    if (!ui.live(*at) || !ui.node(*at)->visible) return false;
  }
  return true;
}

std::pair<double, double> size_of(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n ? std::pair{n->width, n->height} : std::pair{0.0, 0.0};
}

// The spot of a stop: its target's bounds in the layer, grown by 8, or an
// empty spot in the layer's middle.
Spot spot_for(Ui& ui, const Tour& tour, const Step& step) {
  const auto [width, height] = size_of(ui, tour.root);
  // This fallback has no size: paint_dim then cuts no hole, place_ring hides the rings and
  // place_card centres the card.
  Spot to{width / 2, height / 2, 0, 0, 0};
  const std::optional<NodeId> node = step.target ? step.target(ui) : std::nullopt;
  if (!node || !on_screen(ui, *node)) return to;
  const dori_ui::ui::Bounds b = ui.bounds_in_scene(*node);
  // Both corners are converted from scene to layer coordinates, so the size comes out right even
  // if the two differ by more than a shift. A target at 100, 50 with a size of 40 x 20 in the
  // layer gives a spot at 92, 42 of 56 x 36.
  const gfx::Point a = ui.scene_to_local(tour.root, b.x, b.y);
  const gfx::Point c = ui.scene_to_local(tour.root, b.x + b.width, b.y + b.height);
  return {a.x - kSpotMargin, a.y - kSpotMargin, c.x - a.x + 2 * kSpotMargin, c.y - a.y + 2 * kSpotMargin, 0};
}

void paint_dim(gfx::Canvas& canvas, double width, double height, const Spot& spot) {
  gfx::Path path;
  path.add_rect(gfx::Rect::xywh(0, 0, width, height));
  // A spot of 1 or less in either direction cuts no hole, and the whole layer is dimmed.
  if (spot.w > 1 && spot.h > 1) {
    path.add_rrect(gfx::RRect::make(gfx::Rect::xywh(spot.x, spot.y, spot.w, spot.h), kHoleRadius, kHoleRadius));
  }
  // With even-odd filling, the area inside both the outer rectangle and the rounded one counts as
  // outside, which leaves the hole unpainted.
  path.set_fill_type(gfx::FillType::EvenOdd);
  gfx::Paint paint;
  paint.color = kDim;
  paint.anti_alias = true;
  canvas.draw_path(path, paint);
}

void size_canvas(Ui& ui, const Tour& tour) {
  const auto [width, height] = size_of(ui, tour.root);
  // Keeps the canvas at 1 x 1 or more, also while the layer has no size yet.
  ui.set_size(tour.dim, std::max(width, 1.0), std::max(height, 1.0));
}

double card_height(Ui& ui, NodeId card) {
  // The style has to be applied first, since fonts and paddings decide how the text wraps at
  // kCardWidth and so how high the card gets.
  ui.apply_css(card);
  return ui.compute_size(card, 1, 1, kCardWidth);
}

// Needs `current` to be a valid index into steps. At index 0 of ten steps the counter reads "1 /
// 10" and Back is hidden; at index 9 the Next button reads "Let's go".
void set_texts(Ui& ui, const Tour& tour) {
  const std::size_t n = tour.steps.size();
  const std::size_t i = tour.current;
  ui.set_text(tour.counter, std::to_string(i + 1) + " / " + std::to_string(n));
  ui.set_text(tour.title, tour.steps[i].title);
  ui.set_text(tour.text, tour.steps[i].text);
  ui.set_visible(tour.back, i > 0);
  ui.set_text(tour.next, i + 1 == n ? "Let's go" : "Next");
}

NodeId classed(Ui& ui, std::vector<std::string> classes, bool wrap = false) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", std::move(classes), "");
  if (wrap) ui.set_wrap_text(label, true);
  return label;
}

NodeId tour_button(Ui& ui, std::string_view text, std::vector<std::string_view> classes) {
  const NodeId button = ui.button(text);
  for (const std::string_view c : classes) ui.add_class(button, c);
  return button;
}

void build_nodes(Ui& ui, Tour& tour) {
  tour.dim = ui.canvas(1, 1).node;
  ui.set_managed(tour.dim, false);
  tour.pulse_ring = ui.rectangle(0, 0);
  tour.ring = ui.rectangle(0, 0);
  ui.add_class(tour.pulse_ring, "tour-pulse");
  ui.add_class(tour.ring, "tour-ring");
  for (const NodeId shape : {tour.pulse_ring, tour.ring}) {
    ui.set_arc_size(shape, kRingArc, kRingArc);
    // The rings lie over the layer only for show and must not catch the mouse.
    ui.node(shape)->mouse_transparent = true;
    show_unmanaged(ui, shape, false);
  }
  tour.counter = classed(ui, {"label", "tour-counter", "t-muted"});
  tour.title = classed(ui, {"label", "tour-title"}, true);
  tour.text = classed(ui, {"label", "tour-text"}, true);
  tour.text_block = ui.vbox({tour.counter, tour.title, tour.text}, 8);
  tour.skip = tour_button(ui, "Skip tour", {"tour-skip"});
  tour.back = tour_button(ui, "Back", {"tour-back"});
  tour.next = tour_button(ui, "Next", {"tour-next", "primary-button"});
  const NodeId spacer = ui.region();
  // The growing spacer takes up the free width, which leaves Skip at the left and pushes Back and
  // Next to the right.
  ui.set_hgrow(spacer, 2);
  const NodeId buttons = ui.hbox({tour.skip, spacer, tour.back, tour.next}, 8);
  ui.set_alignment(buttons, dori_ui::css::Pos::CenterLeft);
  tour.card = ui.vbox({tour.text_block, buttons}, 8);
  ui.add_class(tour.card, "glass");
  ui.add_class(tour.card, "tour-card");
  ui.set_padding(tour.card, {18, 20, 16, 20});
  ui.set_pref_width(tour.card, kCardWidth);
  ui.set_max_width(tour.card, kCardWidth);
  ui.set_managed(tour.card, false);
  tour.root = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane", {"tour-root"},
                        {tour.dim, tour.pulse_ring, tour.ring, tour.card});
  // The painter holds the Spot and not the Tour, so the canvas doesn't keep the tour alive. It
  // reads the values at each paint; for that reason the Spot must be changed in place and not
  // replaced by another object.
  const std::shared_ptr<Spot> spot = tour.spot;
  ui.node(tour.dim)->kind.get<dori_ui::node::CanvasData>()->painter =
      std::make_shared<const std::function<void(gfx::Canvas&, double, double)>>(
          [spot](gfx::Canvas& canvas, double width, double height) { paint_dim(canvas, width, height, *spot); });
}

// The handlers hold shared pointers to the tour while t_running is only weak, so it is the
// handlers that keep the tour alive once show has returned.
void install_handlers(Ui& ui, const std::shared_ptr<Tour>& tour) {
  const auto resized = [tour](Ui& u, NodeId) {
    size_canvas(u, *tour);
    tour->place_ring(u);
  };
  ui.on(tour->root, dori_ui::event::kWidthChanged, resized);
  ui.on(tour->root, dori_ui::event::kHeightChanged, resized);
  // Taken on the way down: a focused button would otherwise act on Enter
  // itself as well.
  ui.add_event_handler(
      tour->root, dori_ui::event::EventType::KeyPressed,
      [tour](Ui& u, dori_ui::event::InputEvent& e) {
        namespace key = dori_ui::event::key;
        std::optional<NodeId> button;
        if (e.key == key::kEnter || e.key == key::kRight) button = tour->next;
        if (e.key == key::kLeft) button = tour->back;
        if (e.key == key::kEscape) button = tour->skip;
        if (!button) return;
        // The key is consumed here and its button fired instead, so keys and clicks pass through
        // the same checks. Left on the first step, for instance, ends in Back's handler, which
        // does nothing at index 0.
        e.consumed = true;
        u.fire_action(*button);
      },
      true);
  // Presses that reach the layer are consumed, so that they don't act on anything beyond it.
  ui.set_event_handler(tour->root, dori_ui::event::EventType::Pressed,
                       [](Ui&, dori_ui::event::InputEvent& e) { e.consumed = true; });
  widgets::on_action(ui, tour->next, [tour](Ui& u) {
    // The buttons are still there while the layer fades out; without this check a second press
    // would start another finish.
    if (tour->ending) return;
    if (tour->current + 1 >= tour->steps.size()) {
      finish(tour, u);
      return;
    }
    ++tour->current;
    tour->show_step(u);
  });
  widgets::on_action(ui, tour->back, [tour](Ui& u) {
    if (tour->ending || tour->current == 0) return;
    --tour->current;
    tour->show_step(u);
  });
  widgets::on_action(ui, tour->skip, [tour](Ui& u) {
    if (!tour->ending) finish(tour, u);
  });
}

// The endless pulse: each step stores the phase and redraws the rings. A
// layer removed under it ends it.
void start_pulse(Ui& ui, const std::shared_ptr<Tour>& tour) {
  // A weak pointer, because an endless animation with a shared one would keep the tour alive for
  // as long as it runs.
  const std::weak_ptr<Tour> weak = tour;
  const std::size_t index = progress_animation(ui, kPulseMs, kPulseCurve, [weak](Ui& u, double phase) {
    const std::shared_ptr<Tour> t = weak.lock();
    if (!t || !u.live(t->root)) return;
    t->spot->phase = phase;
    t->place_ring(u);
  });
  // A count of -1 repeats without end. The animation thus doesn't finish by itself, which is why
  // it isn't started with play_once and its index is kept for `end` to drop.
  ui.animation(index)->set_cycle_count(-1);
  tour->pulse = index;
  ui.play(index);
}

// The end of finish's fade: the pulse stopped, the layer gone, and a new
// tour may start.
void end(Ui& ui, const std::shared_ptr<Tour>& tour) {
  // The animations go before the layer whose nodes they move.
  drop(ui, tour->pulse);
  drop(ui, tour->glide);
  drop(ui, tour->move);
  if (ui.live(tour->root)) ui.destroy(tour->root);
  // Until this reset running() still returns the tour, so show refuses a new one during the
  // fade-out.
  if (t_running.lock() == tour) t_running.reset();
}

std::optional<NodeId> play_button(const app::AppPtr& app) {
  if (!app || !app->has_shell()) return std::nullopt;
  const shell::Shell handles = app->shell_handles();
  if (!handles.launch_bar) return std::nullopt;
  return handles.launch_bar->play;
}

std::optional<NodeId> nav_item(const app::AppPtr& app, std::string_view page) {
  if (!app || !app->has_shell()) return std::nullopt;
  const shell::Shell handles = app->shell_handles();
  if (!handles.rail) return std::nullopt;
  return handles.rail->item_for(page);
}

}  // namespace

// The targets hold the app weakly and look their node up when called, so a step finds the node
// that the shell has at that moment. If the app, its shell or the node is missing, they give no
// target and the card is centred, as it is for the steps with nullptr.
std::vector<Step> stops(const app::AppPtr& app) {
  const std::weak_ptr<app::App> weak = app;
  const auto play = [weak](Ui&) { return play_button(weak.lock()); };
  const auto item = [weak](std::string page) {
    return [weak, key = std::move(page)](Ui&) { return nav_item(weak.lock(), key); };
  };
  return {
      {"Welcome to Dori",
       "A quick look around - ten seconds a stop. Skip any time, Settings can show it again.", nullptr},
      {"Play", "Starts your profile. The chips under it pick where you land: the title screen or straight onto a "
               "server.",
       play},
      {"Profiles", "Your Minecraft versions, modpacks and mods. Dori keeps every profile fast and tuned.",
       item("library")},
      {"Locker", "Cloaks, wings, auras, emotes and your skin - everything you own, equipped with one click.",
       item("locker")},
      {"Store", "Cloaks, wings, auras, pets and emotes. Dori Coins come free from playing, daily rewards and quests.",
       item("store")},
      {"Friends & party",
       "Add friends, chat, and start a party - your party stands next to you on Home and joins your server with "
       "you.",
       item("friends")},
      {"Clips", "Your clips and screenshots from the game (F8 saves the last moments). Share them with a link.",
       item("clips")},
      {"Customize", "Backgrounds, colours and fonts for your title screen, pause menu and loading screen.",
       item("customize")},
      {"Settings", "Theme, memory, Java and everything else - and this tour again, if you ever want it.",
       item("settings")},
      {"Two little secrets", "On Home, hold B for emotes and press W, A, S or D for a small game. Have fun!", nullptr},
  };
}

// Picks the card's place in a fixed order: the middle without a spot, then right of the spot, left
// of it, above it and last below it. In a layer 1280 wide, a spot at x 92 with width 56 puts the
// card at 92 + 56 + 16 = 164. With x 1000 and width 200 the right side is too narrow, and the card
// goes to 1000 - 16 - 330 = 654.
gfx::Point place_card(double layer_width, double layer_height, const Spot& spot, double card_height) {
  double x = 0;
  double y = 0;
  if (!(spot.w > 0)) {
    x = (layer_width - kCardWidth) / 2;
    y = (layer_height - card_height) / 2;
  } else if (layer_width - kEdge > kCardWidth + (spot.x + spot.w + kGap)) {
    x = spot.x + spot.w + kGap;
    y = spot.y + spot.h / 2 - card_height / 2;
  } else if (spot.x - kGap - kCardWidth > kEdge) {
    x = spot.x - kGap - kCardWidth;
    y = spot.y + spot.h / 2 - card_height / 2;
  } else {
    x = spot.x + spot.w / 2 - kCardWidth / 2;
    y = spot.y - kGap - card_height > kEdge ? spot.y - kGap - card_height : spot.y + spot.h + kGap;
  }
  // Keeps the card kEdge away from the borders. The maximum is taken last, so in a layer too small
  // for the card the left and top edges win and the card runs out at the right or bottom.
  x = std::max(std::min(x, layer_width - kCardWidth - kEdge), kEdge);
  y = std::max(std::min(y, layer_height - card_height - kEdge), kEdge);
  return {x, y};
}

std::shared_ptr<Tour> running() { return t_running.lock(); }

void Tour::show(const app::AppPtr& app, Ui& ui, std::size_t step) {
  // Only one tour runs at a time on a thread, and the layer needs the shell's window root to hang
  // on.
  if (running() || !app || !app->has_shell()) return;
  auto tour = std::make_shared<Tour>();
  tour->app = app;
  tour->steps = stops(app);
  // A step past the end starts at the last one.
  tour->current = std::min(step, tour->steps.size() - 1);
  build_nodes(ui, *tour);
  t_running = tour;
  ui.insert_child(app->shell_handles().window_root, Ui::kEnd, tour->root);
  install_handlers(ui, tour);
  // The layer has no size of its own until it is laid out, and the canvas takes its size from it
  // in the next call.
  ui.layout();
  size_canvas(ui, *tour);
  tour->place_ring(ui);
  // With reduced motion the pulse is left out; the ring itself still shows.
  if (!widgets::reduced_motion()) start_pulse(ui, tour);
  ui.set_opacity(tour->root, 0);
  fade_to(ui, tour->root, 1, kEnterMs);
  tour->place_ring(ui);
  tour->show_step(ui);
}

// Moves to the home page if another one is open, then puts present off. The second task is posted
// only when the first one runs, so the target isn't measured in the middle of the navigation. The
// task holds a shared pointer, which keeps the tour alive until then.
void Tour::show_step(Ui& ui) {
  if (const app::AppPtr a = app.lock(); a && a->state().borrow()->page != "home") a->navigate(ui, "home");
  ui.post_task(
      [self = shared_from_this()](Ui& u) {
        u.post_task([self](Ui& later) { self->present(later); },
                    "dori_launcher::screens::launcher_tour::Tour::present");
      },
      "dori_launcher::screens::launcher_tour::Tour::show_step");
}

void Tour::present(Ui& ui) {
  // The layer may have been removed or the tour finished between the posting and now.
  if (!ui.live(root) || ending) return;
  // The target's bounds are read next, so the layout has to be up to date with the page just
  // opened.
  ui.layout();
  const Spot to = spot_for(ui, *this, steps[current]);

  drop(ui, glide);
  // Taken from the spot as it stands, so a step made during a glide goes on from where the ring is
  // instead of jumping.
  const Spot from = *spot;
  const std::weak_ptr<Tour> weak = weak_from_this();
  glide = progress_animation(ui, kGlideMs, kMoveCurve, [weak, from, to](Ui& u, double t) {
    const std::shared_ptr<Tour> self = weak.lock();
    if (!self || !u.live(self->root)) return;
    // Only position and size are blended; phase belongs to the pulse, which runs at the same time.
    // With x going from 100 to 300, t = 0.5 gives 200.
    Spot& s = *self->spot;
    s.x = from.x + (to.x - from.x) * t;
    s.y = from.y + (to.y - from.y) * t;
    s.w = from.w + (to.w - from.w) * t;
    s.h = from.h + (to.h - from.h) * t;
    self->place_ring(u);
  });
  play_once(ui, *glide);

  const auto [width, height] = size_of(ui, root);
  const double layer_width = width;
  const double layer_height = height;
  // The first time the card has no old place, so it fades in where it belongs and slides up by 8.
  // Later steps fade the text out, swap it, move the card and fade the text in again.
  if (!card_shown) {
    card_shown = true;
    // The texts go in before the height is measured, since the height follows from how they wrap.
    set_texts(ui, *this);
    const double h = card_height(ui, card);
    const gfx::Point at = place_card(width, height, to, h);
    ui.resize(card, kCardWidth, h);
    ui.relocate(card, at.x, at.y);
    ui.set_opacity(card, 0);
    ui.set_translate_y(card, 8);
    fade_to(ui, card, 1, kFadeMs, 120);
    const std::size_t slide = ui.translate_to(card, {}, {std::nullopt, 0.0}, kGlideMs);
    if (anim::Animation* a = ui.animation(slide)) a->set_interpolator(kMoveCurve);
    play_once(ui, slide, 120);
  } else {
    fade_to(ui, text_block, 0, 110, 0, [self = shared_from_this(), to, layer_width, layer_height](Ui& u) {
      // The tour can end during the 110 ms of the fade, so this is checked again.
      if (!u.live(self->root) || self->ending) return;
      set_texts(u, *self);
      const double h = card_height(u, self->card);
      const gfx::Point at = place_card(layer_width, layer_height, to, h);
      const dori_ui::node::Node* c = u.node(self->card);
      // Reads the card's present place and height, so a move that is cut short is continued from
      // there.
      const double x0 = c->layout_x, y0 = c->layout_y, h0 = c->height;
      drop(u, self->move);
      const NodeId card_node = self->card;
      self->move = progress_animation(u, 340, kMoveCurve, [card_node, x0, y0, h0, at, h](Ui& v, double t) {
        v.relocate(card_node, x0 + (at.x - x0) * t, y0 + (at.y - y0) * t);
        v.resize(card_node, kCardWidth, h0 + (h - h0) * t);
      });
      // By now play_once has freed the slot, so the holder is emptied too. The glass is refreshed
      // once at the end, when the card has reached its final place.
      play_once(u, *self->move, 0, [weak = std::weak_ptr<Tour>(self)](Ui& v) {
        if (const auto t = weak.lock()) {
          t->move.reset();
          refresh_card_glass(v, t->card);
        }
      });
      fade_to(u, self->text_block, 1, 200, 140);
    });
  }
  refresh_card_glass(ui, card);
  // Puts the keyboard focus inside the layer, where the key handler on root sees the keys.
  ui.focus(next);
}

// Brings the hole and both rings in line with the shared Spot. It is called after each change to
// the Spot and after a resize, and the repaint is requested because the canvas can't tell that the
// values have changed.
void Tour::place_ring(Ui& ui) {
  ui.request_paint(dim);
  const Spot& s = *spot;
  const double f = s.phase;
  const bool shown = s.w > 1;
  set_rect(ui, ring, s.x, s.y, s.w, s.h, kRingArc);
  // The pulse grows out of the ring and fades as it goes: at phase 0 it covers the ring with
  // opacity 0.7, at 0.5 it stands 6 out on each side with 0.35, and at 1 it is 12 out and
  // invisible.
  set_rect(ui, pulse_ring, s.x - 12 * f, s.y - 12 * f, s.w + 24 * f, s.h + 24 * f, kRingArc + 24 * f);
  ui.set_opacity(pulse_ring, 0.7 * (1 - f));
  show_unmanaged(ui, ring, shown);
  show_unmanaged(ui, pulse_ring, shown);
}

std::filesystem::path pending_path() { return app::data_root() / "config" / "launcher-tour-pending"; }
std::filesystem::path done_path() { return app::data_root() / "config" / "launcher-tour-done"; }

// Ends the tour both for Skip and after the last step. `ending` is set first, so the buttons and a
// present still waiting do nothing from here on. The marker with the current time is written on a
// worker and its result is dropped, so a failed write doesn't keep the layer from closing.
void finish(const std::shared_ptr<Tour>& tour, Ui& ui) {
  tour->ending = true;
  widgets::background(
      ui,
      [path = done_path(), at = dori::clock::now_millis()] {
        if (path.has_parent_path() && !dori_core::files::create_dirs(path.parent_path())) return false;
        return dori_core::files::write_atomic(path, std::to_string(at)).ok();
      },
      [](Ui&, bool) {});
  // The callback holds the tour until the fade is over, and only then does `end` drop the
  // animations and the layer.
  widgets::fade_out_and_remove(ui, tour->root, kFadeMs, [tour](Ui& u) { end(u, tour); });
}

}  // namespace dori_launcher::screens::launcher_tour
