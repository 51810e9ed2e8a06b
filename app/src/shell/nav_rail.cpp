/*
 * Runs the navigation rail: page buttons, a pill that glides to the active one, a hover tip and
 * unread dots. Each added item is kept under its page name, and marking, placing and dots all
 * search by that name. A page change stores the page in the app's state, marks the buttons and
 * then places the pill, in that order, because placing reads the active page that marking sets.
 * Animations are remembered by index and stopped before their successors start, so two never drive
 * the same property. The last functions count unread things and pass the result to the dots and
 * the bell.
 */
#include "dori/launcher/shell/nav_rail.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dori/launcher/app/news.hpp"
#include "dori/launcher/app/theme.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/launcher/shell/top_bar.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::nav_rail {
namespace {

using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;

// The pill's whole slide; its stretch peaks at kPillStretchMs and is gone again by the end of the
// slide.
constexpr double kPillMs = 320;
constexpr double kPillStretchMs = 130;
constexpr double kPillFadeMs = 160;
const anim::Interpolator kGlide = anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0);
// Ease-out-back with an overshoot of 0.9.
const anim::Interpolator kBack = anim::Interpolator::custom_of([](double t) {
  // Gives 0 at t = 0 (1 - 1.9 + 0.9) and 1 at t = 1. It peaks near t = 0.68 at about 1.03, so a
  // 100 px slide runs some 3 px too far and settles back.
  const double u = t - 1;
  return 1 + 1.9 * u * u * u + 0.9 * u * u;
});

dori_ui::color::Color colour(std::string_view hex) { return dori_ui::color::Color::parse(hex); }

// The icon's stroked path: the first child of the icon box's first child.
std::optional<NodeId> icon_path(const Ui& ui, NodeId icon) {
  // Relies on the tree ui.icon builds. If the shape isn't found there, the result is empty and
  // mark_active leaves the stroke alone.
  const std::vector<NodeId> group = ui.children(icon);
  if (group.empty()) return std::nullopt;
  const std::vector<NodeId> path = ui.children(group.front());
  if (path.empty()) return std::nullopt;
  const dori_ui::node::Node* n = ui.node(path.front());
  if (!n || n->kind.tag() != dori_ui::node::KindTag::Shape) return std::nullopt;
  return path.front();
}

void set_stroke(Ui& ui, NodeId path, const dori_ui::color::Color& c) { ui.set_stroke(path, dori_ui::css::Paint{c}); }

anim::Vec4 vec(const dori_ui::color::Color& c) { return {c.red, c.green, c.blue, c.alpha}; }

// Shows or hides a node, only on a change: layout, pointer state and the
// visibility event follow.
void show_node(Ui& ui, NodeId node, bool shown) {
  const dori_ui::node::Node* n = ui.node(node);
  if (!n || n->visible == shown) return;
  ui.set_visible(node, shown);
  ui.request_layout(node);
  if (!shown) ui.clear_pointer_state(node);
}

// The index may belong to an animation that has already gone, hence the lookup before removing.
// The slot is emptied either way.
void stop(Ui& ui, std::optional<std::size_t>& animation) {
  if (animation && ui.animation(*animation)) ui.remove_animation(*animation);
  animation.reset();
}

}  // namespace

// Longer slides stretch more, up to a fifth: 70 px gives 1.1, and 140 px or more gives 1.2. The
// direction doesn't matter.
double pill_stretch(double distance) { return 1 + std::min(std::abs(distance) / 700, 0.2); }

// Keeps ids only; the four nodes must already exist in the Ui.
NavRail::NavRail(NodeId tip_layer, NodeId selection_layer, NodeId pill, NodeId tip)
    : tip_layer_(tip_layer), selection_layer_(selection_layer), pill_(pill), tip_(tip) {}

// The rail must already be owned by a shared_ptr, or weak_from_this is empty and the tips never
// show. The returned holder has no parent yet; the caller places it.
NodeId NavRail::add_item(Ui& ui, std::string page, std::string_view tip, std::string_view icon, ClickFn click) {
  const NodeId button = ui.button("");
  ui.add_class(button, "nav-item");
  ui.add_class(button, "no-motion");
  const NodeId glyph = ui.icon(icon, colour(kIconIdle), 22, 1.9);
  ui.set_graphic(button, glyph);
  ui.set_event_handler(button, dori_ui::event::EventType::Action,
                       [weak = weak_from_this(), click, page](Ui& u, dori_ui::event::InputEvent&) {
                         // The pointer is still over the button after a click, so no Exited event
                         // has hidden the tip. The click itself goes through even if the rail is
                         // gone.
                         if (const std::shared_ptr<NavRail> rail = weak.lock()) rail->hide_tip(u);
                         (*click)(u, page);
                       });
  attach_tip(ui, button, std::string(tip));

  const NodeId dot = ui.region();
  ui.add_class(dot, "nav-dot");
  ui.set_min_size(dot, 9, 9);
  ui.set_max_size(dot, 9, 9);
  ui.set_visible(dot, false);
  ui.set_child_alignment(dot, dori_ui::css::Pos::TopRight);
  // Moves the dot in from the holder's top right corner by 7 on both sides.
  if (dori_ui::node::Node* n = ui.node(dot)) n->margin = dori_ui::css::Insets{7, 7, 0, 0};
  ui.set_opacity(button, kIdleOpacity);

  // Copies page here and moves it in the next line; in the other order the item would be stored
  // with a moved-from name.
  items_.push_back({page, button, glyph});
  dots_.push_back({std::move(page), dot});

  const NodeId holder = ui.stack_pane({button, dot});
  // The marker for preferred size: the holder never grows past its button, which keeps the dot at
  // the button's corner.
  const double fit = -std::numeric_limits<double>::infinity();
  ui.set_max_size(holder, fit, fit);
  return holder;
}

// Works for a node that isn't a page item too. The handlers hold the rail weakly, so they don't
// keep it alive and do nothing once it is gone.
void NavRail::attach_tip(Ui& ui, NodeId node, std::string tip) {
  ui.set_event_handler(node, dori_ui::event::EventType::Entered,
                       [weak = weak_from_this(), node, tip](Ui& u, dori_ui::event::InputEvent&) {
                         if (const std::shared_ptr<NavRail> rail = weak.lock()) rail->show_tip(u, node, tip);
                       });
  ui.set_event_handler(node, dori_ui::event::EventType::Exited,
                       [weak = weak_from_this()](Ui& u, dori_ui::event::InputEvent&) {
                         if (const std::shared_ptr<NavRail> rail = weak.lock()) rail->hide_tip(u);
                       });
}

void NavRail::show_tip(Ui& ui, NodeId item, const std::string& text) {
  ui.set_text(tip_, text);
  // The new text must be styled and sized before its height is read below, or the tip is centred
  // by its previous size.
  ui.apply_css(tip_);
  ui.autosize(tip_);
  const dori_ui::ui::Bounds item_box = ui.bounds_in_scene(item);
  const dori_canvas::gfx::Point top_left = ui.scene_to_local(tip_layer_, item_box.x, item_box.y);
  const double tip_height = ui.node_bounds(tip_).height;
  // Centres the tip on the item: an item at y 100 and 44 high with a 24 high tip gives 100 + 10 =
  // 110.
  ui.set_layout_position(tip_, 82, top_left.y + (item_box.height - tip_height) * 0.5);
  stop(ui, tip_anim_);
  show_node(ui, tip_, true);
  // The node is already visible during the delay below, so it has to start out transparent, and
  // slightly to the left for the slide.
  ui.set_opacity(tip_, 0);
  ui.set_translate_x(tip_, -6);
  const std::size_t fade = ui.fade(tip_, std::nullopt, 1, 120);
  const std::size_t slide = ui.translate_to(tip_, {}, {0, std::nullopt}, 160);
  if (anim::Animation* a = ui.animation(slide)) a->set_interpolator(kGlide);
  const std::size_t both = ui.animate_together({fade, slide});
  // A pointer that merely passes over leaves within the delay, and hide_tip then stops the
  // animation before anything is seen.
  ui.animation(both)->set_delay(60);
  tip_anim_ = both;
  ui.play(both);
}

void NavRail::hide_tip(Ui& ui) {
  stop(ui, tip_anim_);
  show_node(ui, tip_, false);
}

// Climbs from the tip layer through the parents and is true on reaching some window's root. A tree
// built but not yet put in a window gives false.
bool NavRail::attached(const Ui& ui) const {
  std::optional<NodeId> at = tip_layer_;
  while (at) {
    for (const dori_ui::ui::Window& w : ui.windows()) {
      if (w.root == *at) return true;
    }
    const dori_ui::node::Node* n = ui.node(*at);
    if (!n) return false;
    at = n->parent;
  }
  return false;
}

// Moves the pill behind the active item, gliding if asked to and if the pill can be seen. Needs
// active_ set by mark_active and a finished layout.
void NavRail::place_selection(Ui& ui, bool animate) {
  stop(ui, selection_anim_);
  const auto item = std::find_if(items_.begin(), items_.end(), [&](const NavItem& i) { return i.page == active_; });
  const dori_ui::node::Node* button = item == items_.end() ? nullptr : ui.node(item->button);
  // Covers a page with no button on the rail, a button outside the tree, and one not laid out yet,
  // whose height is 0. The pill fades out for all three.
  if (!button || !button->parent || ui.node_bounds(item->button).height <= 0) {
    fade_pill(ui, 0);
    return;
  }
  const dori_ui::ui::Bounds box = ui.bounds_in_scene(item->button);
  const dori_canvas::gfx::Point at = ui.scene_to_local(selection_layer_, box.x, box.y);
  ui.resize(pill_, box.width, box.height);
  const dori_ui::node::Node* pill = ui.node(pill_);
  // Read after the old slide was stopped, so an interrupted pill goes on from where it is. Only y
  // glides; x is set at once.
  const double current_y = pill ? pill->layout_y : 0;
  ui.set_layout_position(pill_, at.x, current_y);
  // A pill that can't be seen jumps to its place, or it would fade in while sliding over from an
  // old item.
  if (animate && pill && pill->opacity >= 0.01) {
    using Kind = anim::Target::Kind;
    // From y 20 to 90 the distance is 70, so the pill reaches scale 1.1 at 130 ms and is back at 1
    // when it arrives at 320 ms.
    anim::KeyFrame stretch{kPillStretchMs, {{pill_stretch(at.y - current_y), kGlide, anim::Target::of(Kind::ScaleY, pill_)}}, {}};
    anim::KeyFrame end{kPillMs,
                       {{1.0, anim::Interpolator::ease_out(), anim::Target::of(Kind::ScaleY, pill_)},
                        {at.y, kBack, anim::Target::of(Kind::LayoutY, pill_)}},
                       {}};
    selection_anim_ = ui.timeline({std::move(stretch), std::move(end)});
    ui.play(*selection_anim_);
  } else {
    ui.set_layout_position(pill_, at.x, at.y);
  }
  fade_pill(ui, 1);
}

// Has no start value, so the fade begins at the current opacity and an interrupted one turns round
// without a jump.
void NavRail::fade_pill(Ui& ui, double to) {
  stop(ui, pill_fade_);
  pill_fade_ = ui.fade(pill_, std::nullopt, to, kPillFadeMs);
  ui.play(*pill_fade_);
}

void NavRail::mark_active(Ui& ui, std::string_view page) {
  active_ = std::string(page);
  // Outside a window nobody would see the colour change, so the strokes are then set directly.
  const bool live = attached(ui);
  for (const NavItem& item : items_) {
    const bool active = item.page == page;
    // Must be read before the class is toggled, or it would never report a change.
    const bool changed = ui.has_class(item.button, "nav-item-active") != active;
    ui.toggle_class(item.button, "nav-item-active", active);
    const auto running = std::find_if(colour_anims_.begin(), colour_anims_.end(),
                                      [&](const auto& entry) { return entry.first == item.button; });
    // Runs for unchanged items too: their animation is cut short and the stroke gets its final
    // colour further down.
    if (running != colour_anims_.end()) {
      if (ui.animation(running->second)) ui.remove_animation(running->second);
      colour_anims_.erase(running);
    }
    if (const std::optional<NodeId> path = icon_path(ui, item.icon)) {
      if (changed && live) {
        const NodeId stroke_of = *path;
        anim::Target target = anim::Target::custom4(
            std::make_shared<const std::function<void(Ui&, const anim::Vec4&)>>(
                [stroke_of](Ui& u, const anim::Vec4& v) { set_stroke(u, stroke_of, {v[0], v[1], v[2], v[3]}); }),
            std::make_shared<const std::function<anim::Vec4(Ui&)>>(
                [active](Ui&) { return vec(colour(active ? kIconIdle : kIconActive)); }));
        const auto key = [&](double ms, std::string_view hex) {
          return anim::KeyFrame{ms, {{vec(colour(hex)), anim::Interpolator::linear(), target}}, {}};
        };
        // A newly active icon stays idle until 220 ms and is lit at 330 ms, about when the pill
        // arrives at 320 ms. The one left behind dims within 110 ms.
        std::vector<anim::KeyFrame> frames =
            active ? std::vector{key(0, kIconIdle), key(220, kIconIdle), key(330, kIconActive)}
                   : std::vector{key(0, kIconActive), key(110, kIconIdle)};
        const std::size_t index = ui.timeline(std::move(frames));
        colour_anims_.emplace_back(item.button, index);
        ui.play(index);
      } else {
        set_stroke(ui, *path, colour(active ? kIconActive : kIconIdle));
      }
    }
    const double opacity = active ? 1.0 : kIdleOpacity;
    if (const dori_ui::node::Node* n = ui.node(item.button); n && n->opacity != opacity) {
      ui.set_opacity(item.button, opacity);
      ui.request_paint(item.button);
    }
  }
}

// Empty for a page that has no button on the rail.
std::optional<NodeId> NavRail::item_for(std::string_view page) const {
  for (const NavItem& item : items_) {
    if (item.page == page) return item.button;
  }
  return std::nullopt;
}

// Does nothing for an unknown page, and show_node ignores a repeated state, so refreshes may call
// this freely.
void NavRail::show_dot(Ui& ui, std::string_view page, bool shown) {
  for (const NavDot& dot : dots_) {
    if (dot.page == page) show_node(ui, dot.dot, shown);
  }
}

// The page is stored even without a shell; everything after that needs the rail.
void set_active(const app::AppPtr& app, Ui& ui, std::string_view page) {
  perf::mark_owned("page " + std::string(page));
  app->state().borrow_mut()->page = std::string(page);
  if (!app->has_shell()) return;
  const Shell handles = app->shell_handles();
  if (!handles.rail) return;
  // Leaving home empties the top bar's home slot and clears the flag that goes with it.
  if (page != "home" && handles.top_bar) {
    ui.replace_children(handles.top_bar->home_slot, {});
    handles.top_bar->home_slot_flag = false;
  }
  NavRail& rail = *handles.rail;
  rail.mark_active(ui, page);
  rail.place_selection(ui, true);
  // On a rail not yet in a window or not laid out, the placement above can't measure the button.
  // It is repeated from a posted task without a glide; the weak pointer lets the rail go away
  // before then.
  if (!rail.attached(ui) || ui.node_bounds(rail.selection_layer()).height <= 0) {
    const std::weak_ptr<NavRail> weak = handles.rail;
    ui.post_task(
        [weak](Ui& u) {
          if (const std::shared_ptr<NavRail> r = weak.lock()) r->place_selection(u, false);
        },
        "dori_launcher::shell::nav_rail::set_active");
    ui.wake();
  }
  if (handles.backdrop) {
    const bool plain = page != "home";
    // Compared before set_plain changes the mode, so the theme is applied again only when
    // switching between home and the other pages.
    const bool changed = handles.backdrop->plain_mode() != plain;
    handles.backdrop->set_plain(ui, plain);
    handles.backdrop->set_plain_top(ui, 0);
    if (changed) app::apply_theme(*app, ui);
  }
}

// Adds the incoming entries and each friend's unread count, taking negative counts as 0: two
// incoming with friends at 3 and -1 give 5. Without a network, social part or state it is 0.
std::int64_t friends_unread(const app::App& app) {
  if (!app.net() || !app.net()->social) return 0;
  // Holds the lock until the function returns, so the sum comes from one consistent state.
  const dori_net::social::Social::Guard shared = app.net()->social->lock_state();
  if (!shared->state) return 0;
  auto total = static_cast<std::int64_t>(shared->state->incoming.size());
  for (const dori_net::social::Friend& f : shared->state->friends) total += std::max<std::int64_t>(f.unread, 0);
  return total;
}

void refresh_news_dot(const app::AppPtr& app, Ui& ui) {
  if (!app->has_shell()) return;
  if (const std::shared_ptr<NavRail> rail = app->shell_handles().rail) {
    rail->show_dot(ui, "news", app::unread_news_count(*app) > 0);
  }
  // The bell is refreshed even when there is no rail to carry the dot.
  refresh_bell(app, ui);
}

void refresh_friends_badge(const app::AppPtr& app, Ui& ui) {
  if (!app->has_shell()) return;
  // Only the number leaves friends_unread, so its lock is released before any node is touched.
  const std::int64_t unread = friends_unread(*app);
  if (const std::shared_ptr<NavRail> rail = app->shell_handles().rail) rail->show_dot(ui, "friends", unread != 0);
  refresh_bell(app, ui);
}

}  // namespace dori_launcher::shell::nav_rail
