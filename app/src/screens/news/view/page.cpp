// The News page: its two loads, the feed's body with the header, the
// carousel, the polls and the post cards.

#include <limits>
#include <utility>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/bug_reports.hpp"
#include "dori/launcher/screens/news/carousel.hpp"
#include "dori/launcher/screens/news/editor.hpp"
#include "dori/launcher/screens/news/news.hpp"
#include "dori/launcher/screens/news/news_ui/cover.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/screens/news/news_ui/scroll.hpp"
#include "dori/launcher/screens/news/poll_editor.hpp"
#include "dori/launcher/screens/news/view.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/shell/scroll_keeper.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/near_view.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/news.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/news/view/limits.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::news::view {
namespace {

using dori_ui::ui::Ui;

// The cards that enter one after another, and how far apart.
constexpr std::size_t kEnteringCards = 9;
// Card 0 starts at once and card 8, the last to enter, after 200 ms; later cards appear without
// the motion.
constexpr double kEntranceStepMs = 25;

NodeId header(Ui& ui, bool owner) {
  const NodeId titles = ui.vbox({widgets::text_label(ui, "page-title", "News"),
                                 widgets::text_label(ui, "page-subtitle",
                                                     "What's new in Dori Client - and your say in what comes next.")},
                                2);
  // With a minimum of 0 the titles give way in a narrow window, while the buttons below keep their
  // preferred width as their minimum.
  ui.set_min_width(titles, 0);
  ui.set_hgrow(titles, dori_ui::layout::kGrowAlways);
  const NodeId row = ui.hbox({titles}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  if (!owner) return row;
  // Captures by reference, which holds because it is called just within header(). The actions
  // passed to it are stored with the buttons and capture nothing.
  const auto add = [&](const char* text, const char* cls, std::function<void(Ui&)> action) {
    const NodeId button = ui.button(text);
    ui.add_class(button, cls);
    ui.set_min_width(button, kUsePref);
    widgets::on_action(ui, button, std::move(action));
    ui.insert_child(row, Ui::kEnd, button);
  };
  add("Bug reports", "glass-button", [](Ui& u) { bug_reports::show_board(u); });
  add("+  Poll", "glass-button", [](Ui& u) { poll_editor::open(u, std::nullopt); });
  add("+  New post", "primary-button", [](Ui& u) { app::app()->set_content(u, editor::build(u, std::nullopt)); });
  return row;
}

// Upper-cases the text itself, so "Polls" becomes "POLLS" and callers can pass normal spelling.
NodeId section_label(Ui& ui, std::string_view text) {
  return widgets::text_label(ui, "news-section-label", dori_core::unicode_case::upper(text));
}

// The page's root while the feed shows, and where its panes stood when a
// post was opened from it: the way back shows the feed there again.
struct FeedPlace {
  // Replaced by each build(). The node may be dead or out of the window by the time it is read, so
  // open_post() checks both.
  std::optional<NodeId> root;
  // Set by open_post() and taken by back_to_place(), so it serves one return to the feed.
  std::optional<shell::ScrollOffsets> back_to;
};

// One place for each thread, kept outside the page because the page's nodes don't last from
// leaving the feed to coming back.
FeedPlace& feed_place() {
  thread_local FeedPlace place;
  return place;
}

// The first feed a page shows goes back to where the player left it.
void back_to_place(Ui& ui, NodeId body) {
  // The exchange empties the place as it reads it, so a later feed on the same page isn't scrolled
  // to it again.
  if (std::optional<shell::ScrollOffsets> offsets = std::exchange(feed_place().back_to, std::nullopt)) {
    shell::scroll_keeper::restore_for(ui, body, std::move(*offsets));
  }
}

}  // namespace

// Returns a root with a spinner at once; two background loads fill it later, one from the cache
// and one from the service. Either may finish first, and the handlers below cope with both orders.
NodeId build(const app::AppPtr& app, Ui& ui) {
  const NodeId root = ui.stack_pane({widgets::spinner(ui, 30)});
  feed_place().root = root;
  // Shared by both loads' handlers, so each can tell whether the other has already put a feed on
  // the page.
  const auto shown = std::make_shared<ShownFeed>();
  const std::optional<dori_net::social::news::Client> client = app::news_client(*app);
  widgets::background(
      ui,
      [client]() -> std::optional<Json> {
        if (!client) return std::nullopt;
        return dori_net::social::news::cached(*client);
      },
      [root, shown](Ui& u, std::optional<Json> feed) { show_cached(app::app(), u, root, shown, std::move(feed)); });
  widgets::background(
      ui,
      [client]() -> Refreshed {
        if (!client) return std::string(kUnreachable);
        auto feed = dori_net::social::news::refresh(*client);
        if (!feed) return std::move(feed.error().message);
        return std::move(*feed);
      },
      [root, shown](Ui& u, Refreshed result) { show_refreshed(app::app(), u, root, shown, std::move(result)); });
  return root;
}

void show_cached(const app::AppPtr& app, Ui& ui, NodeId root, const ShownFeedPtr& shown, std::optional<Json> feed) {
  // A cached feed that comes after the refreshed one is dropped, as it would replace newer
  // content. The root may also be gone if the page was left while loading.
  if (!feed || shown->feed || !ui.live(root)) return;
  shown->feed = std::move(feed);
  const NodeId body = render_feed(app, ui, *shown->feed);
  ui.replace_children(root, {body});
  // Runs after the body is in the page, so the offsets are applied to panes that are already part
  // of it.
  back_to_place(ui, body);
}

void show_refreshed(const app::AppPtr& app, Ui& ui, NodeId root, const ShownFeedPtr& shown, Refreshed result) {
  if (const auto* failure = std::get_if<std::string>(&result)) {
    // A failure is shown just when the page has nothing else; a cached feed stays in place without
    // a message.
    if (!shown->feed && ui.live(root)) ui.replace_children(root, {widgets::text_label(ui, "empty-state", *failure)});
    return;
  }
  Json& feed = std::get<Json>(result);
  // These three steps come before the test of the root, so the posts count as seen and the app
  // gets the new feed even if the page has been left. They also need the feed before it is moved
  // into shown.
  mark_all_seen(app, ui, feed);
  app::replace_news_feed(*app, feed);
  shell::nav_rail::refresh_news_dot(app, ui);
  // An unchanged feed isn't drawn again, which leaves the cards and their state as they are.
  if (!ui.live(root) || (shown->feed && *shown->feed == feed)) return;
  // Must be read before the next line fills shown->feed.
  const bool first = !shown->feed;
  shown->feed = std::move(feed);
  // Where the player scrolled the cached feed to stays.
  const NodeId body = render_feed(app, ui, *shown->feed);
  shell::scroll_keeper::keep(ui, root, body);
  // If the cached feed was shown first, it has already used the remembered place, and keep()
  // carries the scroll over instead.
  if (first) back_to_place(ui, body);
}

NodeId render_feed(const app::AppPtr& app, Ui& ui, const Json& feed) {
  const bool owner = news_ui::flag_key(feed, "owner");
  // The cards' covers come as they near the view.
  const std::shared_ptr<widgets::NearView> near = widgets::NearView::make();
  const Json* posts = news_ui::array_key(feed, "posts");
  const Json* polls = news_ui::array_key(feed, "polls");
  std::vector<NodeId> parts{header(ui, owner)};
  if (std::vector<Json> latest = home::news::latest_post(feed); !latest.empty()) {
    parts.push_back(carousel::build(
        ui, std::move(latest),
        std::make_shared<const std::function<void(Ui&, const Json&)>>(
            [owner](Ui& u, const Json& post) { open_post(u, post, owner); })));
  }
  // A missing list and an empty one are treated alike: no section and no heading. The empty-state
  // text appears when both lists are like that.
  const bool no_posts = !posts || posts->empty();
  const bool no_polls = !polls || polls->empty();
  if (no_posts && no_polls) {
    parts.push_back(widgets::text_label(
        ui, "empty-state", owner ? "No posts yet - write the first one with \"New post\"." : "No news yet - check back soon."));
  }
  if (!no_polls) {
    std::vector<NodeId> cards;
    for (const Json& poll : *polls) {
      const NodeId card = ui.vbox({}, 12);
      ui.add_class(card, "poll-card");
      ui.set_pref_width(card, 420);
      ui.set_max_width(card, 420);
      // The card is filled in place rather than returned, because a vote's reply later fills the
      // same node again. No bars grow on this first showing.
      fill_poll(app, ui, card, poll, owner, false);
      cards.push_back(card);
    }
    parts.push_back(section_label(ui, "Polls"));
    parts.push_back(ui.flow_pane(cards, 14, 14));
  }
  if (!no_posts) {
    // A long feed's cards come over a few frames, each within its budget;
    // the first frame builds those it shows.
    const bool enter = !app->scripted() && !widgets::reduced_motion();
    std::vector<kit::RowBuilder> cards;
    for (const Json& post : *posts) {
      // The post's index, taken before its builder is added. It sets the delay: index 3 enters
      // after 75 ms.
      const std::size_t at = cards.size();
      // The builder takes its own copy of the post, since it may run in a later frame, when the
      // feed passed in could have been replaced.
      cards.push_back([post, owner, enter, at, near](Ui& u) -> std::optional<NodeId> {
        const NodeId card = post_card(u, post, owner, near);
        if (enter && at < kEnteringCards) {
          dori_ui::ui_motion::enter_after(u, card, kEntranceStepMs * static_cast<double>(at));
        }
        return card;
      });
    }
    const NodeId flow = ui.flow_pane({}, 14, 14);
    kit::fill(ui, flow, std::move(cards), kit::Entrance::none, kit::FirstRows::shown);
    parts.push_back(section_label(ui, "All posts"));
    parts.push_back(flow);
  }
  const NodeId body = ui.vbox(parts, 22);
  ui.set_padding(body, {0, 4, 24, 0});
  const NodeId pane = news_ui::column_scroll(ui, body);
  // Comes last because it needs the finished pane and body to tell which covers are near the view.
  near->watch(ui, pane, body);
  return pane;
}

NodeId post_card(Ui& ui, const Json& post, bool owner, const std::shared_ptr<widgets::NearView>& near) {
  const std::optional<std::string> accent = news_ui::text_key(post, "accent");
  const std::optional<std::string> tag = news_ui::text_key(post, "tag");
  const NodeId cover = news_ui::cover(ui, news_ui::text_key(post, "cover"), accent, tag, 14, near);
  ui.set_pref_size(cover, 268, 140);
  ui.set_max_size(cover, 268, 140);
  const bool published = news_ui::flag_key(post, "published");
  // A draft shows "DRAFT" even when it is pinned, a published pinned post shows "PINNED", and
  // other published posts have no badge.
  if (!published || news_ui::flag_key(post, "pinned")) {
    const NodeId badge = widgets::text_label(ui, "news-draft-badge", published ? "PINNED" : "DRAFT");
    ui.set_child_alignment(badge, dori_ui::css::Pos::TopLeft);
    widgets::set_margin(ui, badge, 10, 10, 10, 10);
    // Over the cover's picture, which comes later and goes on top.
    ui.set_view_order(badge, 1);
    ui.insert_child(cover, Ui::kEnd, badge);
  }
  const NodeId meta = ui.hbox({news_ui::tag_chip(ui, tag, accent),
                               widgets::text_label(ui, "news-card-date",
                                                   home::news::format_date(news_ui::published_at(post)))},
                              8);
  ui.set_alignment(meta, dori_ui::css::Pos::CenterLeft);
  const NodeId summary =
      widgets::text_label(ui, "news-card-summary", news_ui::text_key(post, "summary").value_or(""), true);
  ui.set_max_height(summary, 52);
  const NodeId card = ui.vbox(
      {cover, meta, widgets::text_label(ui, "news-card-title", news_ui::text_key(post, "title").value_or(""), true),
       summary},
      10);
  ui.add_class(card, "news-card");
  ui.add_class(card, "motion-card");
  ui.set_pref_width(card, 290);
  ui.set_max_width(card, 290);
  // The handler keeps a copy of the post, so a click still works after the feed it came from has
  // been replaced.
  ui.set_event_handler(card, dori_ui::event::EventType::Clicked,
                       [post, owner](Ui& u, dori_ui::event::InputEvent&) { open_post(u, post, owner); });
  return card;
}

void open_post(Ui& ui, const Json& post, bool owner) {
  const app::AppPtr app = app::app();
  // Leaving the feed: where it was scrolled to waits for the way back, and
  // the post opens at its top, whatever the feed's scroll.
  FeedPlace& place = feed_place();
  // A root that is dead or in no window isn't measured, so a post opened while the feed isn't
  // showing leaves an earlier remembered place untouched.
  if (place.root && ui.live(*place.root) && ui.window_of(*place.root)) {
    place.back_to = shell::scroll_keeper::measure(ui, *place.root);
  }
  // Set before set_content(), which puts the post's page in the feed's place.
  app->state().borrow_mut()->reset_scroll_once = true;
  app->set_content(ui, post_page(ui, post, owner));
}

}  // namespace dori_launcher::screens::news::view
