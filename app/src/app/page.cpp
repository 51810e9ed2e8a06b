// Page content, navigation and page reload.

#include <deque>
#include <functional>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/free_in_steps.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/shell/scroll_keeper.hpp"
#include "dori/launcher/widgets/focus_spot.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/typed_text.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::app {
namespace {

using dori_ui::ui::Ui;
namespace node = dori_ui::node;

constexpr double kLeaveFadeMs = 140;

bool attached_to(const Ui& ui, NodeId child, NodeId parent) {
  const node::Node* n = ui.node(child);
  return n && n->parent == parent;
}

std::string type_name(const Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  return n ? std::string(n->type_name) : std::string();
}

// The previous page is rebuilt rather than replaced by another one: of
// the same type under the same first text, or built by the same function
// with as many scroll panes. The texts are near the top; the panes take a
// walk over both pages (a Store tab of 200 tiles and more), so they are
// counted only when the texts differ.
bool same_page(const Ui& ui, std::string_view type, const std::optional<std::string>& key,
               const std::function<std::size_t()>& panes, NodeId page, bool same_fn) {
  namespace keeper = shell::scroll_keeper;
  if (type == type_name(ui, page) && key && key == keeper::page_key(ui, page)) return true;
  return same_fn && panes() == keeper::scroll_panes(ui, page).size();
}

// The same against the previous page still in the host.
bool same_page(const Ui& ui, NodeId previous, NodeId page, bool same_fn) {
  const std::string type = type_name(ui, previous);
  const std::optional<std::string> key =
      type == type_name(ui, page) ? shell::scroll_keeper::page_key(ui, previous) : std::nullopt;
  return same_page(ui, type, key, [&] { return shell::scroll_keeper::scroll_panes(ui, previous).size(); }, page,
                   same_fn);
}

// The pictures of fills only a page that left drew go after the next
// paint, which draws what shows in its place.
void drop_pictures_of_left_page(Ui& ui) {
  dori_ui::anim::after_painted(ui, [gone_at = ui.paint_frames()](Ui& u) {
    u.drop_paint_pictures_unused_since(gone_at + 1);
  });
}

// A page that left the window goes: over the next frames when it asked
// for it, else at once.
void let_go_of_page(Ui& ui, const LeavingPage& page) {
  if (page.in_steps) {
    free_in_steps(ui, page.node);
  } else if (ui.live(page.node)) {
    ui.destroy(page.node);
  }
  drop_pictures_of_left_page(ui);
}

// After a frame with both pages drawn, the previous page fades out and goes.
void start_leaving(Ui& ui, const AppPtr& app, NodeId previous) {
  {
    auto state = app->state().borrow();
    if (!state->leaving_page || state->leaving_page->node != previous) return;
  }
  const std::size_t fade = ui.fade(previous, std::nullopt, 0, kLeaveFadeMs);
  app->state().borrow_mut()->leaving_page->fade = fade;
  std::weak_ptr<App> weak = app;
  ui.animation(fade)->set_on_finished(dori_ui::anim::make_action([weak, previous, fade](Ui& u) {
    u.remove_animation(fade);
    const AppPtr owner = weak.lock();
    if (!owner) return;
    LeavingPage left;
    {
      auto state = owner->state().borrow_mut();
      if (!state->leaving_page || state->leaving_page->node != previous) return;
      left = *std::exchange(state->leaving_page, std::nullopt);
    }
    owner->park_kept_nodes(u, previous);
    let_go_of_page(u, left);
  }));
  ui.play(fade);
}

}  // namespace

// What the player left in a page's fields, which the page built again
// gets back.
struct LeftInput {
  std::optional<widgets::FocusSpot> focus;
  std::vector<widgets::TypedText> typed;
};

namespace {

LeftInput left_input(const Ui& ui, NodeId page) {
  return {widgets::focus_spot(ui, page), widgets::typed_texts(ui, page)};
}

void give_back(Ui& ui, NodeId page, const LeftInput& left) {
  // The texts first: the focus goes back to a field showing what it held.
  widgets::put_back(ui, page, left.typed);
  if (left.focus) widgets::refocus(ui, page, *left.focus);
}

}  // namespace

// What the page showed when the idle release took it down: what tells it
// from another page, and what a rebuild of it keeps.
struct ReleasedPage {
  std::string type;
  std::optional<std::string> key;
  std::size_t panes = 0;
  shell::ScrollOffsets offsets;
  LeftInput input;
};

void App::keep_released_page(Ui& ui) {
  namespace keeper = shell::scroll_keeper;
  const std::optional<NodeId> page = state_.borrow()->last_page;
  std::shared_ptr<ReleasedPage> kept;
  if (page && attached_to(ui, *page, shell())) {
    kept = std::make_shared<ReleasedPage>();
    kept->type = type_name(ui, *page);
    kept->key = keeper::page_key(ui, *page);
    kept->panes = keeper::scroll_panes(ui, *page).size();
    kept->offsets = keeper::measure(ui, *page);
    kept->input = left_input(ui, *page);
  }
  state_.borrow_mut()->released = std::move(kept);
}

void App::restore_released_page(Ui& ui) {
  {
    auto state = state_.borrow_mut();
    state->restoring = std::exchange(state->released, nullptr);
  }
  reload_page(ui);
  state_.borrow_mut()->restoring.reset();
}

bool App::restoring_page() const { return state_.borrow()->restoring != nullptr; }

bool App::reloading_page() const { return state_.borrow()->reloading; }

void App::set_content(Ui& ui, NodeId page) {
  const NodeId host = shell();
  const bool in_steps = take_free_in_steps();
  std::optional<LeavingPage> leaving;
  std::optional<NodeId> previous;
  bool previous_in_steps = false;
  // The released page built again by the restore; a page shown meanwhile
  // leaves nothing for the restore to put back.
  std::shared_ptr<const ReleasedPage> restored;
  {
    auto state = state_.borrow_mut();
    state->released.reset();
    restored = std::exchange(state->restoring, nullptr);
    if (state->last_page && attached_to(ui, *state->last_page, host)) previous = state->last_page;
    previous_in_steps = state->page_in_steps;
    leaving = std::exchange(state->leaving_page, std::nullopt);
    if (previous && *previous == page) {
      state->leaving_page = std::move(leaving);
      return;
    }
  }
  if (leaving) {
    if (leaving->fade && ui.animation(*leaving->fade)) ui.remove_animation(*leaving->fade);
    park_kept_nodes(ui, leaving->node);
    let_go_of_page(ui, *leaving);
  }
  set_page_header(ui, std::nullopt);
  ui.set_padding(host, {24, 32, 22, 32});
  ui.request_paint(host);
  std::string current_page;
  PageFn page_fn = nullptr;
  PageFn seen_fn = nullptr;
  {
    auto state = state_.borrow();
    current_page = state->page;
    page_fn = state->page_fn;
    seen_fn = state->seen_page_fn;
  }
  if (current_page != "home") pages::table().home.leave(ui);

  // A previous page detached by the steps above no longer counts.
  if (previous && !attached_to(ui, *previous, host)) previous.reset();
  // The restore is a rebuild of the released page, which the host no
  // longer holds.
  const bool same_fn = page_fn != nullptr && page_fn == seen_fn;
  const bool rebuild = previous ? same_page(ui, *previous, page, same_fn)
                                : restored && same_page(
                                                  ui, restored->type, restored->key, [&] { return restored->panes; },
                                                  page, same_fn);
  bool reset_scroll = false;
  bool another_player = false;
  {
    auto state = state_.borrow_mut();
    state->seen_page_fn = state->page_fn;
    reset_scroll = std::exchange(state->reset_scroll_once, false);
    another_player = std::exchange(state->another_player_once, false);
    state->last_page = page;
    state->page_in_steps = in_steps;
  }
  shell::ScrollOffsets offsets;
  LeftInput input;
  if (rebuild && !another_player) input = previous ? left_input(ui, *previous) : restored->input;
  if (rebuild && !reset_scroll) offsets = previous ? shell::scroll_keeper::measure(ui, *previous) : restored->offsets;

  const bool cross_fade = previous && !rebuild;
  if (!cross_fade) {
    for (const NodeId child : ui.children(host)) {
      if (child != page) park_kept_nodes(ui, child);
    }
    if (in_steps) {
      // The page replaced goes over the next frames: freeing a large one
      // would take a good part of the frame that shows its successor.
      const std::vector<NodeId> old = ui.children(host);
      ui.set_children(host, {page});
      for (const NodeId child : old) {
        const node::Node* c = child != page ? ui.node(child) : nullptr;
        if (c && !c->parent) free_in_steps(ui, child);
      }
    } else {
      ui.replace_children(host, {page});
    }
    if (previous && !rebuild) drop_pictures_of_left_page(ui);
  } else {
    for (const NodeId child : ui.children(host)) {
      if (child != page && child != *previous) park_kept_nodes(ui, child);
    }
    if (node::Node* n = ui.node(*previous)) {
      n->mouse_transparent = true;
      // It shows and fades out as the picture of its next frame.
      ui.hold_still(*previous);
    }
    ui.set_children(host, {page, *previous});
    state_.borrow_mut()->leaving_page = LeavingPage{*previous, std::nullopt, previous_in_steps};
    dori_ui::anim::after_first_frame(ui, [app = shared_from_this(), leaving_node = *previous](Ui& u) {
      start_leaving(u, app, leaving_node);
    });
    for (dori_ui::ui::Window& w : ui.windows()) w.needs_repaint = true;
    ui.wake();
  }

  if (idle_.borrow()->delay) idle_.borrow_mut()->page_changed = true;

  std::int32_t direction = 0;
  {
    auto state = state_.borrow_mut();
    direction = std::exchange(state->direction, 0);
  }
  if (rebuild) {
    shell::scroll_keeper::restore_for(ui, page, std::move(offsets));
    give_back(ui, page, input);
  } else if (!widgets::reduced_motion()) {
    if (direction != 0) {
      dori_ui::ui_motion::enter_from(ui, page, direction);
    } else {
      dori_ui::ui_motion::enter(ui, page);
    }
    dori_ui::ui_motion::stagger(ui, page);
  }
}

void App::navigate(Ui& ui, std::string_view name) {
  const pages::Entry* entry = pages::find(name);
  if (entry && entry->own_window) {
    entry->open(shared_from_this(), ui);
    return;
  }
  {
    auto state = state_.borrow_mut();
    const std::optional<int> from = page_index(state->page);
    const std::optional<int> to = page_index(name);
    state->direction = from && to && *from != *to ? (*from < *to ? 1 : -1) : 0;
  }
  if (!entry) {
    log_info("navigate: no page called \"" + std::string(name) + "\" - showing Home");
    entry = pages::find("home");
  }
  entry->open(shared_from_this(), ui);
}

void App::set_page_fn(PageFn fn) {
  auto action = std::make_shared<const std::function<void(Ui&)>>([fn](Ui& ui) { fn(app(), ui); });
  auto state = state_.borrow_mut();
  state->page_action = std::move(action);
  state->page_fn = fn;
}

void App::set_page_action(UiAction action) {
  auto state = state_.borrow_mut();
  state->page_action = std::move(action);
  state->page_fn = nullptr;
}

void App::reload_page(Ui& ui) {
  const UiAction action = state_.borrow()->page_action;
  if (action) {
    rebuild_with(ui, *action);
  } else {
    pages::table().home.show(shared_from_this(), ui);
  }
}

void App::reload_page_if(Ui& ui, const UiAction& action) {
  const UiAction current = state_.borrow()->page_action;
  if (current && current == action) rebuild_with(ui, *current);
}

void App::rebuild_with(Ui& ui, const std::function<void(Ui&)>& action) {
  const bool outer = std::exchange(state_.borrow_mut()->reloading, true);
  action(ui);
  state_.borrow_mut()->reloading = outer;
}

void App::park_kept_nodes(Ui& ui, NodeId page) {
  if (!home_keep_ || !ui.live(page)) return;
  for (const NodeId kept : home_keep_->kept) {
    for (std::optional<NodeId> at = kept; at; at = ui.node(*at) ? ui.node(*at)->parent : std::nullopt) {
      if (*at != page) continue;
      if (ui.node(kept) && ui.node(kept)->parent) ui.detach(kept);
      ui.insert_child(home_keep_->holder, Ui::kEnd, kept);
      break;
    }
  }
}

namespace pages {

const Table& table() {
  static const Table filled = [] {
    Table t;
    register_pages(t);
    return t;
  }();
  return filled;
}

const Entry* find(std::string_view name) {
  for (const Entry& entry : table().by_name) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

bool open(const AppPtr& app, Ui& ui, std::string_view name) {
  const Entry* entry = find(name);
  if (!entry) return false;
  entry->open(app, ui);
  return true;
}

}  // namespace pages

void App::show_message(Ui& ui, std::string_view title, std::string_view text) {
  show_alert(ui, 1, title, std::string(title), text);
}

}  // namespace dori_launcher::app
