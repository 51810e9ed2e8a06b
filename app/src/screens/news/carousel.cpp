// The What's-new carousel: slides over a stage, dots and arrows, the 7 s
// timer that runs while the carousel is in a window and the gate is open,
// and the 420 ms change in which the new slide fades and slides in over the
// one leaving.

#include "dori/launcher/screens/news/carousel.hpp"

#include <limits>
#include <utility>

#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/screens/news/news_ui/cover.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::news::carousel {
namespace {

using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;

constexpr double kUsePref = -std::numeric_limits<double>::infinity();

bool hovered(const Ui& ui, NodeId n) {
  const dori_ui::node::Node* rec = ui.node(n);
  return rec && (rec->state & dori_ui::node::kHover) != 0;
}

void no_pick_on_bounds(Ui& ui, NodeId n) {
  if (dori_ui::node::Node* rec = ui.node(n)) rec->pick_on_bounds = 0;
}

void open_slide(Ui& ui, const CarouselPtr& c, const Json& post) {
  if (c->open_post) (*c->open_post)(ui, post);
}

// The slide that was leaving when a change began goes once that change
// ends: a later change leaves the newest slide on top.
void finish_change(Ui& ui, std::optional<NodeId> leaving) {
  if (leaving && ui.live(*leaving)) ui.destroy(*leaving);
}

// The timer plays while the carousel is in a window, and stops outside.
void follow_window(Ui& ui, const CarouselPtr& c) {
  const auto slot = std::make_shared<std::optional<std::size_t>>(c->timer);
  widgets::hold_for(ui, c->root, {slot});
  ui.on(c->root, dori_ui::event::kSceneChanged, [slot](Ui& u, NodeId n) {
    if (!*slot || !u.animation(**slot)) return;
    if (u.window_of(n)) {
      u.play(**slot);
    } else {
      u.stop_animation(**slot);
      widgets::free_gone_later(u);
    }
  });
}

}  // namespace

NodeId build(Ui& ui, std::vector<Json> posts, OpenPost open_post) {
  auto c = std::make_shared<Carousel>();
  c->posts = std::move(posts);
  c->open_post = std::move(open_post);
  c->stage = ui.stack_pane({});
  ui.set_min_size(c->stage, 0, 0);
  c->root = ui.stack_pane({c->stage});
  ui.add_class(c->root, "news-carousel");
  ui.add_class(c->root, "news-carousel-large");
  ui.set_min_size(c->root, 0, 240);
  ui.set_pref_height(c->root, 300);
  ui.set_data(c->root, c);
  const std::weak_ptr<Carousel> weak = c;
  if (c->posts.size() >= 2) {
    // One post has no dots at all: the row is made only to be shown.
    c->dots = ui.hbox({}, 6);
    ui.set_alignment(c->dots, dori_ui::css::Pos::CenterRight);
    no_pick_on_bounds(ui, c->dots);
    ui.set_max_size(c->dots, kUsePref, kUsePref);
    ui.set_child_alignment(c->dots, dori_ui::css::Pos::BottomRight);
    widgets::set_margin(ui, c->dots, 0, 22, 22, 0);
    const NodeId left = arrow_button(ui, c, "chevron-left", -1);
    ui.set_child_alignment(left, dori_ui::css::Pos::CenterLeft);
    widgets::set_margin(ui, left, 0, 0, 0, 12);
    const NodeId right = arrow_button(ui, c, "chevron-right", 1);
    ui.set_child_alignment(right, dori_ui::css::Pos::CenterRight);
    widgets::set_margin(ui, right, 0, 12, 0, 0);
    for (const NodeId n : {c->dots, left, right}) ui.insert_child(c->root, Ui::kEnd, n);
    ui.set_visible(left, false);
    ui.set_visible(right, false);
    ui.on(c->root, dori_ui::event::kHoverChanged, [left, right](Ui& u, NodeId root) {
      const bool over = hovered(u, root);
      u.set_visible(left, over);
      u.set_visible(right, over);
    });
  }
  c->timer = ui.timeline({anim::KeyFrame{kTickMs, {}, anim::make_action([weak](Ui& u) {
                                           if (const CarouselPtr owner = weak.lock()) tick(u, owner);
                                         })}});
  ui.animation(*c->timer)->set_cycle_count(-1);
  dori_ui::render_gate::register_animation(ui, *c->timer);
  follow_window(ui, c);
  ui.insert_child(c->stage, Ui::kEnd, slide(ui, c, c->posts.front()));
  render_dots(ui, c);
  return c->root;
}

CarouselPtr of(const Ui& ui, NodeId root) { return ui.data_of<Carousel>(root); }

NodeId slide(Ui& ui, const CarouselPtr& c, const Json& post) {
  const std::optional<std::string> accent = news_ui::text_key(post, "accent");
  const std::optional<std::string> tag = news_ui::text_key(post, "tag");
  const NodeId cover = news_ui::cover(ui, news_ui::text_key(post, "cover"), accent, tag, 22);
  const NodeId shade = ui.region();
  ui.add_class(shade, "news-slide-shade");
  if (dori_ui::node::Node* n = ui.node(shade)) n->mouse_transparent = true;

  const NodeId meta = ui.hbox({news_ui::tag_chip(ui, tag, accent),
                               widgets::text_label(ui, "news-slide-date",
                                                   home::news::format_date(news_ui::integer_key(post, "publishedAt")))},
                              8);
  ui.set_alignment(meta, dori_ui::css::Pos::CenterLeft);
  std::vector<NodeId> texts{meta, widgets::text_label(ui, "news-slide-title",
                                                      news_ui::text_key(post, "title").value_or(""), true)};
  if (const std::optional<std::string> summary = news_ui::text_key(post, "summary"); summary && !summary->empty()) {
    const NodeId label = widgets::text_label(ui, "news-slide-summary", *summary, true);
    ui.set_max_height(label, 60);
    texts.push_back(label);
  }
  const std::weak_ptr<Carousel> weak = c;
  const NodeId read = ui.button("Read more  →");
  ui.add_class(read, "primary-button");
  widgets::set_margin(ui, read, 6, 0, 0, 0);
  widgets::on_action(ui, read, [weak, post](Ui& u) {
    if (const CarouselPtr owner = weak.lock()) open_slide(u, owner, post);
  });
  texts.push_back(read);
  const NodeId box = ui.vbox(texts, 8);
  ui.set_max_width(box, 560);
  ui.set_max_height(box, kUsePref);
  ui.set_alignment(box, dori_ui::css::Pos::BottomLeft);
  no_pick_on_bounds(ui, box);
  ui.set_child_alignment(box, dori_ui::css::Pos::BottomLeft);
  widgets::set_margin(ui, box, 0, 28, 26, 30);

  const NodeId root = ui.stack_pane({cover, shade, box});
  ui.set_min_size(root, 0, 0);
  if (dori_ui::node::Node* n = ui.node(root)) n->style.edit().cursor = dori_ui::css::Cursor::Hand;
  ui.set_event_handler(root, dori_ui::event::EventType::Clicked, [weak, post, root](Ui& u, dori_ui::event::InputEvent& e) {
    // The button's own click is its action's.
    if (widgets::inside_button(u, e.target, root)) return;
    if (const CarouselPtr owner = weak.lock()) open_slide(u, owner, post);
  });
  return root;
}

void go_to(Ui& ui, const CarouselPtr& c, std::int64_t target, int direction) {
  const auto n = static_cast<std::int64_t>(c->posts.size());
  if (n == 0) return;
  std::int64_t t = target % n;
  if (t < 0) t += n;
  const std::vector<NodeId> shown = ui.children(c->stage);
  if (t == c->index && shown.size() == 1) return;
  c->index = t;
  const std::optional<NodeId> leaving = shown.empty() ? std::nullopt : std::optional<NodeId>(shown.back());
  const NodeId entering = slide(ui, c, c->posts[static_cast<std::size_t>(t)]);
  ui.set_opacity(entering, 0);
  ui.set_translate_x(entering, direction * kEnterShift);
  ui.insert_child(c->stage, Ui::kEnd, entering);
  const std::size_t fade = ui.fade(entering, std::nullopt, 1, kChangeMs);
  const std::size_t move = ui.translate_to(entering, {}, {0.0, std::nullopt}, kChangeMs);
  ui.animation(move)->set_interpolator(anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0));
  const std::size_t both = ui.animate_together({fade, move});
  ui.animation(both)->set_on_finished(anim::make_action([leaving, both, fade, move](Ui& u) {
    for (const std::size_t a : {both, fade, move}) u.remove_animation(a);
    finish_change(u, leaving);
  }));
  ui.play(both);
  render_dots(ui, c);
}

void render_dots(Ui& ui, const CarouselPtr& c) {
  if (!ui.live(c->dots)) return;
  std::vector<NodeId> dots;
  const std::weak_ptr<Carousel> weak = c;
  for (std::size_t k = 0; k < c->posts.size(); ++k) {
    const NodeId dot = ui.region();
    ui.add_class(dot, static_cast<std::int64_t>(k) == c->index ? "news-dot-active" : "news-dot");
    ui.set_event_handler(dot, dori_ui::event::EventType::Clicked, [weak, k](Ui& u, dori_ui::event::InputEvent& e) {
      e.consumed = true;
      const CarouselPtr owner = weak.lock();
      if (!owner) return;
      const auto to = static_cast<std::int64_t>(k);
      go_to(u, owner, to, to > owner->index ? 1 : -1);
    });
    dots.push_back(dot);
  }
  ui.replace_children(c->dots, dots);
}

NodeId arrow_button(Ui& ui, const CarouselPtr& c, std::string_view icon, int direction) {
  const NodeId button = ui.button("");
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse("#FFFFFF"), 18, 2.4));
  ui.add_class(button, "news-carousel-arrow");
  const std::weak_ptr<Carousel> weak = c;
  widgets::on_action(ui, button, [weak, direction](Ui& u) {
    if (const CarouselPtr owner = weak.lock()) go_to(u, owner, owner->index + direction, direction);
  });
  return button;
}

void tick(Ui& ui, const CarouselPtr& c) {
  if (hovered(ui, c->root) || c->posts.size() < 2) return;
  go_to(ui, c, c->index + 1, 1);
}

}  // namespace dori_launcher::screens::news::carousel
