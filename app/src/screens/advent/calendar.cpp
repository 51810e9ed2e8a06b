// The advent calendar page: the start check, the fetch, the card over the
// window with the winter night behind its header, door grid and footer,
// its fitting, closing and the scripted run's hooks.

#include "dori/launcher/screens/advent/calendar.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/store.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/christmas_scene.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ridgeline_view/view.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::advent {

namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace css = dori_ui::css;
namespace event = dori_ui::event;

// The card is laid out at this size whatever the window's size; fit() shrinks it by a transform
// instead of a new layout.
constexpr double kCardWidth = 860;
constexpr double kCardHeight = 590;
// Attempts 0 to 39 each schedule another, so the start check waits about 40 x 3 s, two minutes,
// for an open overlay to go away.
constexpr std::uint32_t kRetries = 40;
constexpr double kRetryMs = 3000;
constexpr std::uint8_t kGrowAlways = static_cast<std::uint8_t>(css::Priority::Always);

// The UI thread's records: the guard, the current page, the account the
// calendar last opened itself for.
struct Records {
  // Set by show_from_home and held through the fetch and the page's life. It is released by
  // on_fetched when no page is shown, or else by the page's leave hook.
  bool guard = false;
  // Replaced by the next build but not cleared by close, so a non-null page here isn't proof that
  // it is still on screen.
  PagePtr current;
  std::string auto_opened;
};
Records& records() {
  // Each thread gets its own copy, so code on a worker would see an empty record; read and change
  // it on the UI thread only.
  thread_local Records r;
  return r;
}

SharedAction shared(std::function<void(Ui&)> fn) {
  return std::make_shared<const std::function<void(Ui&)>>(std::move(fn));
}

NodeId styled_label(Ui& ui, std::string_view text, std::string_view style) {
  const NodeId label = widgets::classed_label(ui, {"label"}, text);
  ui.set_style(label, style);
  return label;
}

css::EffectPtr hard_shadow(double opacity) {
  return std::make_shared<const css::Effect>(
      css::Effect{css::Shadow{dori_ui::color::Color{0, 0, 0, opacity}, 0, 0, 3, 3, false}});
}

NodeId grow_spacer(Ui& ui) {
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kGrowAlways);
  return spacer;
}

// A clip that follows the node's size.
void clip_to_size(Ui& ui, NodeId node, double width, double height, double arc) {
  const NodeId clip = ui.rectangle(width, height);
  if (arc > 0) ui.set_arc_size(clip, arc, arc);
  ui.set_clip(node, clip);
  // The clip is a separate rectangle that takes no part in the node's layout, so it has to be
  // resized by hand. The scene starts with a 0 x 0 clip and relies on these handlers to become
  // visible.
  const auto follow = [clip](Ui& u, NodeId self) {
    if (const dori_ui::node::Node* n = u.node(self)) u.set_size(clip, n->width, n->height);
  };
  ui.on(node, event::kWidthChanged, follow);
  ui.on(node, event::kHeightChanged, follow);
}

// Closes the page unless a door is opening.
void close_unless_opening(Ui& ui, const std::weak_ptr<PageState>& weak) {
  // Handlers hold the page weakly so that nodes don't keep it alive. While a door is opening the
  // request is dropped, not queued, and the player has to ask again afterwards.
  const PagePtr page = weak.lock();
  if (page && !page->opening) close(ui, page);
}

void fit(Ui& ui, NodeId host, NodeId card) {
  const dori_ui::node::Node* h = ui.node(host);
  const dori_ui::node::Node* c = ui.node(card);
  if (!h || !c) return;
  const double s = fit_scale(h->width, h->height);
  // Exact comparison works here because the stored scale came from the same calculation. It spares
  // a repaint when a resize leaves the scale alone, as between two large windows that both give
  // 1.0.
  if (c->scale_x == s && c->scale_y == s) return;
  ui.set_transform_field(card, &dori_ui::node::Node::scale_x, s);
  ui.set_transform_field(card, &dori_ui::node::Node::scale_y, s);
  ui.request_paint(card);
}

NodeId scene_of(Ui& ui) {
  const NodeId view =
      dori_ui::ridgeline_view::View::create(ui, dori_ui::color::Color::parse("#D7262D"),
                                            dori_ui::color::Color::parse("#0C0A0A"));
  ui.add_class(view, "ridgeline");
  ui.set_min_size(view, 0, 0);
  // The scene is decoration, so it lets the mouse through.
  ui.node(view)->mouse_transparent = true;
  dori_ui::ridgeline_view::View::set_scene_builder(
      dori_ui::ridgeline_view::View::state_of(ui, view), ui,
      std::make_shared<const std::function<dori_ui::ridgeline_view::SceneOut(Ui&, double, double)>>(
          &dori_ui::christmas_scene::build));
  clip_to_size(ui, view, 0, 0, 0);
  return view;
}

NodeId top_bar(Ui& ui, const PagePtr& page, const Json& state) {
  const NodeId eyebrow =
      styled_label(ui, eyebrow_text(state), std::string(kPixelFont) + "-fx-font-size: 12px; -fx-text-fill: #FFD27A;");
  const NodeId title = styled_label(ui, "Advent Calendar",
                                    "-fx-font-family: 'Archivo SemiExpanded ExtraBold', 'Archivo SemiExpanded', "
                                    "'Geist';-fx-font-size: 34px; -fx-text-fill: #FFFFFF; -fx-font-weight: 800;");
  ui.set_effect(title, hard_shadow(0.6));
  ui.set_style(page->status, "-fx-font-size: 14px; -fx-text-fill: #C9D3F2;");
  const NodeId header = ui.vbox({eyebrow, title, page->status}, 4);
  const NodeId close_button = ui.button("");
  ui.set_graphic(close_button, ui.icon("close", dori_ui::color::Color::parse("#F4EFEE"), 15, 2.2));
  ui.add_class(close_button, "icon-button");
  ui.add_class(close_button, "update-close");
  const std::weak_ptr<PageState> weak = page;
  widgets::on_action(ui, close_button, [weak](Ui& u) { close_unless_opening(u, weak); });
  const NodeId bar = ui.hbox({header, grow_spacer(ui), close_button}, 0);
  ui.set_alignment(bar, css::Pos::TopLeft);
  return bar;
}

NodeId footer(Ui& ui, const PagePtr& page, const Json& state) {
  // Its colour and shadow come from the page's rules: it sits over the snow.
  const NodeId line = widgets::classed_label(ui, {"label", "advent-footer"}, footer_text(state));
  const NodeId row = ui.hbox({line}, 10);
  ui.set_alignment(row, css::Pos::CenterLeft);
  // Only a preview calendar gets the reset button; the spacer pushes it to the right end of the
  // row.
  if (flag_of(state, "preview")) {
    const NodeId reset = ui.button("Reset test doors");
    ui.add_class(reset, "ghost-button");
    const std::weak_ptr<PageState> weak = page;
    widgets::on_action(ui, reset, [weak](Ui& u) {
      if (const PagePtr p = weak.lock()) reset_doors(u, p);
    });
    ui.insert_child(row, Ui::kEnd, grow_spacer(ui));
    ui.insert_child(row, Ui::kEnd, reset);
  }
  return row;
}

// The nodes are put in their start state before anything plays, so the finished card doesn't flash
// up first. The drop lasts longest, 520 ms, and its overshoot carries the card a little past its
// place before it settles.
void enter(Ui& ui, NodeId backdrop, NodeId card) {
  ui.set_opacity(backdrop, 0);
  ui.set_opacity(card, 0);
  ui.set_translate_y(card, -26);
  const std::size_t shade = ui.fade(backdrop, 0.0, 1.0, 260);
  const std::size_t show = ui.fade(card, 0.0, 1.0, 360);
  const std::size_t drop = ui.translate_to(card, {std::nullopt, -26.0}, {std::nullopt, 0.0}, 520);
  if (dori_ui::anim::Animation* a = ui.animation(drop)) a->set_interpolator(dori_ui::anim::Interpolator::overshoot());
  ui.play(ui.animate_together({shade, show, drop}));
}

}  // namespace

// ---- Reading the calendar state ---------------------------------------------

std::optional<std::int64_t> number_of(const Json& value, std::string_view key) {
  // A value that is no object, a missing key and a non-number all give an empty result, so the
  // caller can tell them from a real 0 and pick its own default.
  if (!value.is_object()) return std::nullopt;
  const auto at = value.find(key);
  if (at == value.end() || !at->is_number()) return std::nullopt;
  return dori_net::json::as_i64(*at);
}

bool flag_of(const Json& value, std::string_view key) {
  if (!value.is_object()) return false;
  const auto at = value.find(key);
  // Only a JSON true counts; a number 1 or the text "true" reads as false.
  return at != value.end() && at->is_boolean() && at->get<bool>();
}

std::string status_text(const Json& state) {
  const std::int64_t t = number_of(state, "today").value_or(0);
  // Days left until the 24th. Unopened, day 23 gives 1 and "1 day until Christmas Eve.", day 24
  // gives 0 and the Christmas Eve line, and day 26 gives -2 and "Merry Christmas!". Once opened,
  // day 23 still promises a next door, while day 24 and later don't. A missing day counts as 0.
  const std::int64_t c = 24 - t;
  if (flag_of(state, "openedToday")) {
    return c > 0 ? "Door " + std::to_string(t) + " is open. The next one waits for you tomorrow." : "Merry Christmas!";
  }
  std::string tail;
  if (c == 0) {
    tail = "It's Christmas Eve!";
  } else if (c < 0) {
    tail = "Merry Christmas!";
  } else {
    tail = std::to_string(c) + (c == 1 ? " day" : " days") + " until Christmas Eve.";
  }
  return "Door " + std::to_string(t) + " is ready. " + tail;
}

std::string eyebrow_text(const Json& state) {
  std::int64_t year = 2026;
  if (state.is_object()) {
    // The default year stands only when the key is absent; a year that is present but not a number
    // becomes 0.
    if (const auto at = state.find("year"); at != state.end()) year = number_of(state, "year").value_or(0);
  }
  return "DECEMBER " + std::to_string(year) + (flag_of(state, "preview") ? "  \u00b7  OWNER PREVIEW" : "");
}

std::string footer_text(const Json& state) {
  return flag_of(state, "preview") ? "Test calendar - nothing is granted. Doors close again with Reset."
                                   : "One door a day until Christmas Eve. Open every door for a bonus behind the "
                                     "last one.";
}

double fit_scale(double host_width, double host_height) {
  // A margin of 20 on each side is kept free. A host of 800 x 600 gives 760 / 860 = 0.88 and 560 /
  // 590 = 0.95, so the width decides. 1280 x 720 gives 1.44 and 1.15, capped at 1.0, and a host
  // 400 wide gives 0.42, raised to 0.5.
  const double a = (host_width - 40) / kCardWidth;
  const double b = (host_height - 40) / kCardHeight;
  double s = 0.5;
  // std::min with a NaN depends on the argument order, so a size that isn't known is left out and
  // the other one decides; with neither, the scale is 0.5.
  if (!std::isnan(a) && !std::isnan(b)) {
    s = std::min(a, b);
  } else if (!std::isnan(a)) {
    s = a;
  } else if (!std::isnan(b)) {
    s = b;
  }
  return std::clamp(s, 0.5, 1.0);
}

// ---- The start check and the fetch ------------------------------------------

bool was_auto_opened(std::string_view account) { return records().auto_opened == account; }
// Only the latest account is remembered: after a switch from one account to another and back, the
// first counts as not opened again.
void mark_auto_opened(std::string_view account) { records().auto_opened = std::string(account); }
bool guard_set() { return records().guard; }
PagePtr current_page() { return records().current; }

void maybe_open_on_connect(Ui& ui, std::uint32_t attempt) {
  const app::AppPtr app = app::app();
  if (!app) return;
  const auto account = app->account();
  if (!account) return;
  if (app::first_run()) return;
  if (!home::advent_season(app->env().dev)) return;
  if (dori_system::properties::get("dori.launcherTour")) return;
  if (app->scripted()) return;
  if (account->uuid.empty() || was_auto_opened(account->uuid)) return;
  // An open overlay postpones the calendar instead of cancelling it. Every retry starts from the
  // top, so an account, season or tour setting that changed in the meantime is checked anew.
  if (app->has_shell() && app->overlay_open(ui)) {
    if (attempt >= kRetries) return;
    ui.after_delay(kRetryMs, [attempt](Ui& u) { maybe_open_on_connect(u, attempt + 1); });
    return;
  }
  // Marked before the fetch, so a failed fetch isn't repeated by the next connect of the same
  // account.
  mark_auto_opened(account->uuid);
  show_from_home(ui, false);
}

void show_from_home(Ui& ui, bool user_started) {
  // Sets the guard and reads its old value in one step; a second request during a fetch or while
  // the page is up ends here.
  if (std::exchange(records().guard, true)) return;
  const app::AppPtr app = app::app();
  // Looked up on the UI thread and captured as a shared pointer, which keeps the store alive while
  // the worker uses it. Without a store the worker returns an empty reply, which on_fetched treats
  // like a failed fetch.
  std::shared_ptr<dori_net::social::store::StoreState> store = app && app->net() ? app->net()->store : nullptr;
  widgets::background(
      ui,
      [store]() -> std::optional<Json> {
        if (!store) return std::nullopt;
        auto reply = dori_net::social::advent::fetch(*store);
        if (!reply) return std::nullopt;
        return std::move(*reply);
      },
      [user_started](Ui& u, const std::optional<Json>& state) { on_fetched(u, user_started, state); });
}

// ---- The page ------------------------------------------------------------------

void build(Ui& ui, const Json& state, SharedAction locker_shortcut, SharedAction state_changed, OneShot leave_hook) {
  // Used without a check: the caller must make sure that the app exists and has its shell, as
  // on_fetched does.
  const app::AppPtr app = app::app();
  const NodeId host = app->shell_handles().window_root;
  const NodeId root = ui.stack_pane({});
  const NodeId card = ui.stack_pane({});
  const NodeId grid = ui.create(dori_ui::node::Kind(dori_ui::node::GridPaneData{}), "GridPane");
  const NodeId status = widgets::classed_label(ui, {"label"}, "");
  auto page = std::make_shared<PageState>(std::move(locker_shortcut), std::move(state_changed), host, root, card,
                                          grid, status, state, std::optional<OneShot>(std::move(leave_hook)));
  records().current = page;
  const std::weak_ptr<PageState> weak = page;

  const NodeId backdrop = ui.region();
  ui.set_style(backdrop, "-fx-background-color: rgba(3,5,14,0.8);");
  // The backdrop is the card's sibling and lies beneath it, so a click beside the card closes the
  // page and one on the card isn't meant for it.
  ui.set_event_handler(backdrop, event::EventType::Clicked,
                       [weak](Ui& u, event::InputEvent&) { close_unless_opening(u, weak); });

  ui.set_min_size(card, 0, 0);
  ui.set_pref_size(card, kCardWidth, kCardHeight);
  ui.set_max_size(card, kCardWidth, kCardHeight);
  clip_to_size(ui, card, kCardWidth, kCardHeight, 26);
  ui.set_style(card,
               "-fx-background-color: #070B1E; -fx-border-color: rgba(255,214,120,0.28); -fx-border-width: 1; "
               "-fx-border-radius: 13;");

  const NodeId scene = scene_of(ui);
  const NodeId shade = ui.region();
  ui.set_style(shade,
               "-fx-background-color: linear-gradient(to bottom, rgba(5,8,22,0.55) 0%, rgba(5,8,22,0.78) 30%, "
               "rgba(5,8,22,0.62) 72%, rgba(5,8,22,0.25) 100%);");
  ui.node(shade)->mouse_transparent = true;

  const NodeId bar = top_bar(ui, page, state);
  {
    dori_ui::node::LocalStyle& gaps = ui.node(grid)->style.edit();
    gaps.hgap = 12;
    gaps.vgap = 14;
  }
  ui.set_alignment(grid, css::Pos::Center);
  render_doors(ui, page, true);
  const NodeId foot = footer(ui, page, state);
  const NodeId body = ui.vbox({bar, grid, foot}, 22);
  ui.set_padding(body, {28, 32, 24, 34});
  ui.set_vgrow(grid, kGrowAlways);
  // Later children lie on top: the scene, the shade that darkens it for legible text, then the
  // content. In the same way the backdrop goes in before the card.
  for (const NodeId child : {scene, shade, body}) ui.insert_child(card, Ui::kEnd, child);
  for (const NodeId child : {backdrop, card}) ui.insert_child(root, Ui::kEnd, child);
  update_status(ui, *page);

  const auto refit = [card](Ui& u, NodeId self) { fit(u, self, card); };
  // These handlers sit on the window's root, not on the page, so they can still run after the card
  // has been removed; fit then finds no node and returns.
  ui.on(host, event::kWidthChanged, refit);
  ui.on(host, event::kHeightChanged, refit);
  fit(ui, host, card);

  ui.set_event_handler(root, event::EventType::KeyPressed, [weak](Ui& u, event::InputEvent& e) {
    if (e.key != dori_ui::event::key::kEscape) return;
    // Consumed even when an opening door keeps the page from closing, so the key doesn't act on
    // something behind the page.
    e.consumed = true;
    close_unless_opening(u, weak);
  });
  ui.insert_child(host, Ui::kEnd, root);
  // The root has to be in the window before it can take the focus, and it needs the focus for
  // Escape to reach its key handler.
  ui.focus(root);
  enter(ui, backdrop, card);
}

void update_status(Ui& ui, const PageState& page) {
  std::string text;
  {
    // The inner block ends the borrow before the label is changed, so nothing that the change sets
    // off meets a held cell.
    const auto state = page.state.borrow();
    text = status_text(*state);
  }
  if (ui.live(page.status)) ui.set_text(page.status, text);
}

void close(Ui& ui, const PagePtr& page) {
  std::vector<std::size_t> running;
  {
    auto list = page->animations.borrow_mut();
    // The list is emptied and the borrow released before any animation is stopped. The indices may
    // belong to animations that are already gone, hence the check in the loop.
    running = std::exchange(*list, {});
  }
  // Stopped, not only rewound: an endless sheen left running would keep the
  // loop awake after the page has gone.
  for (const std::size_t index : running) {
    if (ui.animation(index)) ui.stop_animation(index);
  }
  const NodeId root = page->root;
  const std::size_t fade = ui.fade(root, std::nullopt, 0.0, 220);
  if (dori_ui::anim::Animation* a = ui.animation(fade)) {
    // The action holds the page strongly, so its state lasts until the fade is over even if
    // nothing else refers to it.
    a->set_on_finished(dori_ui::anim::make_action([page, root](Ui& u) {
      if (u.live(root)) {
        u.detach(root);
        u.remove(root);
      }
      std::optional<OneShot> hook;
      {
        auto slot = page->leave_hook.borrow_mut();
        // Closing twice during the 220 ms fade brings two such actions here. The first takes the
        // hook out and the second finds the slot empty, so the hook runs once, after the borrow
        // has ended.
        hook = std::exchange(*slot, std::nullopt);
      }
      if (hook) (*hook)(u);
    }));
  }
  ui.play(fade);
}

namespace {

void run_slot(Ui& ui, app::BorrowCell<SharedAction> PageState::*slot) {
  const PagePtr page = records().current;
  if (!page) return;
  SharedAction action;
  {
    // The shared pointer is copied out, so the borrow is over before the action runs and the
    // action survives even if it replaces its own slot.
    const auto held = ((*page).*slot).borrow();
    action = *held;
  }
  if (action && *action) (*action)(ui);
}

}  // namespace

void run_open_action(Ui& ui) { run_slot(ui, &PageState::open_action); }
void run_present_action(Ui& ui) { run_slot(ui, &PageState::present_action); }

// ---- Replies ---------------------------------------------------------------------

void on_fetched(Ui& ui, bool user_started, const std::optional<Json>& state) {
  bool show = false;
  if (state && state->is_object()) {
    const auto running = state->find("running");
    if (running != state->end() && running->is_boolean() && running->get<bool>()) {
      // A player who asked sees the calendar whenever it is running; the automatic start shows it
      // only while today's door is still closed.
      show = user_started || !flag_of(*state, "openedToday");
    }
  }
  const app::AppPtr app = app::app();
  if (show && app && app->has_shell()) {
    // The guard stays set when the page is built; the leave hook passed here clears it after the
    // closing fade, and only then can the calendar be requested again.
    build(
        ui, *state, shared([](Ui& u) { app::app()->navigate(u, "locker"); }), shared(&refresh_wallet),
        [](Ui&) { records().guard = false; });
    return;
  }
  records().guard = false;
  // An automatic start that shows nothing stays silent; only a player who asked gets the toast.
  if (!user_started || !app || !app->has_shell()) return;
  const NodeId host = app->shell_handles().window_root;
  if (ui.live(host)) widgets::toast(ui, host, "clock", "#9AA3B8", "The Advent calendar opens on December 1");
}

void on_reset(Ui& ui, const PagePtr& page, const std::optional<Json>& state) {
  // The reply may come after the page has closed, when the grid is no longer live, and is then
  // dropped. An empty reply leaves the doors as they were.
  if (!state || !page || !ui.live(page->grid)) return;
  {
    // The write borrow must end before update_status, which borrows the same cell to read it.
    auto held = page->state.borrow_mut();
    *held = *state;
  }
  update_status(ui, *page);
  render_doors(ui, page, false);
}

void on_open_result(Ui& ui, const Rendezvous& meet, OpenResult result) {
  // The result and the continuation can arrive in either order: the first is stored and the second
  // completes the pair. The slot is emptied before the continuation is called, so that call can
  // use the rendezvous again.
  if (*meet.waiting) {
    Continuation next = std::move(**meet.waiting);
    meet.waiting->reset();
    next(ui, std::move(result));
    return;
  }
  *meet.parked = std::move(result);
}

void await_open_result(Ui& ui, const Rendezvous& meet, Continuation next) {
  // The mirror case: the result came first and was parked, so the continuation runs at once,
  // within this call.
  if (*meet.parked) {
    OpenResult result = std::move(**meet.parked);
    meet.parked->reset();
    next(ui, std::move(result));
    return;
  }
  *meet.waiting = std::move(next);
}

void end_reveal(Ui& ui, const PagePtr& page, NodeId overlay) {
  if (ui.live(overlay)) {
    ui.detach(overlay);
    ui.remove(overlay);
  }
  // Cleared before the redraw, and from here on Escape, the backdrop and the close button work
  // again.
  page->opening = false;
  update_status(ui, *page);
  render_doors(ui, page, false);
  // The focus went with the reveal's buttons: Escape closes the page again.
  if (ui.live(page->root)) ui.focus(page->root);
}

}  // namespace dori_launcher::screens::advent
