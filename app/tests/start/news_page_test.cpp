// The News page over the loopback service: the cached feed and the
// service's in either order, failures shown only on an empty page, the
// feed's sections, cards and badges, the seen mark behind the rail's dot,
// the cards' entrance, the post page with its deletion, voting in a poll,
// and the page described and pictured at 1180 x 760 (DORI_UPDATE_GOLDEN=1
// writes them anew).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/carousel.hpp"
#include "dori/launcher/screens/news/news.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/launcher/screens/news/view.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/shell/scroll_keeper.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/scroll_hold.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/held_replies.hpp"
#include "start/primary_click.hpp"
#include "start/shell_fixture.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::news {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// 2025-03-07 12:00 UTC: always a week or more ago.
constexpr std::int64_t kSeventhOfMarch = 1'741'348'800'000;

// The title and summary are made from the id, so tests find a post by "Post a" or "What a
// brings.". The time is in milliseconds, and there is no cover unless a test adds one.
Json post(const std::string& id, std::int64_t at, bool published = true, bool pinned = false) {
  return Json{{"id", id},
              {"title", "Post " + id},
              {"summary", "What " + id + " brings."},
              {"tag", "Update"},
              {"published", published},
              {"pinned", pinned},
              {"publishedAt", at}};
}

// `my_vote` is an array of option indexes, empty before a vote; `visible` says whether the results
// may be shown. The three options' votes add up to more than totalVotes, so a share is to be taken
// from totalVotes and not from their sum.
Json poll(const std::string& id, bool multi, Json my_vote, bool visible) {
  return Json{{"id", id},
              {"question", multi ? "What should we add next?" : "Which map do you play most?"},
              {"options", Json::array({Json{{"text", "Minimap"}, {"votes", 182}}, Json{{"text", "Replays"}, {"votes", 96}},
                                       Json{{"text", "Chat translation"}, {"votes", 41}}})},
              {"multi", multi},
              {"closesAt", 0},
              {"closed", false},
              {"resultsVisible", visible},
              {"totalVotes", 260},
              {"myVote", std::move(my_vote)}};
}

Json feed_of(std::vector<Json> posts, std::vector<Json> polls = {}, bool owner = false) {
  return Json{{"owner", owner}, {"posts", std::move(posts)}, {"polls", std::move(polls)}};
}

// A shell with the service behind it, plus the News page in a window of its own or in the shell's
// content host. The zone comes before the shell so that UTC holds for the shell's whole life.
struct NewsWorld {
  testing::ZoneGuard zone{"UTC0"};
  testing::BuiltShell shell;
  std::size_t window = 0;
  NodeId holder;
  NodeId root;

  explicit NewsWorld(bool scripted = false) : shell(scripted) {}
  Ui& ui() { return shell.ui(); }
  dori::testsupport::FixtureServer& server() { return shell.world.server; }
  std::filesystem::path data_dir() const { return shell.data_dir(); }
  // Writes the file the page reads as its cached feed, so it has to be called before the page is
  // opened.
  void cache(const Json& feed) { dori::testsupport::write_file(data_dir() / "cache/news.json", feed.dump()); }
  // Reads the settings from disk and not the App's state, so a test settles first to let the store
  // finish.
  std::int64_t stored_seen() { return dori_core::settings::Settings::load(data_dir()).news_seen_at; }

  // The page alone in a 1180 x 760 window, its loads started.
  NodeId open() {
    // Builds the page without navigation, so it is not in the shell's content host. `holder`
    // remains as a place in the laid-out window where tests can put further bodies and cards.
    root = view::build(shell.app, ui());
    holder = ui().stack_pane({root});
    ui().add_class(holder, "root");
    dori_ui::ui::WindowSpec spec;
    spec.width = 1180;
    spec.height = 760;
    window = ui().open_window(spec, holder);
    ui().layout();
    return root;
  }
  bool settle() { return shell.settle_motion(); }
  // The feed cached and served, the page opened from the rail and settled.
  bool open_with(const std::vector<Json>& posts) {
    // The same feed is cached and served, so the reply has nothing to change on the page. `root`,
    // `holder` and `window` stay unset on this path; tests look under the shell's content host
    // instead.
    cache(feed_of(posts));
    server().route("GET", "/v1/news", Reply::json(feed_of(posts).dump()));
    shell.app->navigate(ui(), "news");
    return settle();
  }
  // The body the page shows (its root's only child).
  NodeId body() { return ui().children(root).at(0); }
  // Like body(), this needs open() to have set `root`.
  std::vector<std::string> texts() { return shell.texts_under(root); }
  std::vector<std::string> texts_of(const std::string& selector, NodeId under) {
    std::vector<std::string> out;
    for (const NodeId n : ui().lookup_all(under, selector)) out.push_back(ui().text(n));
    return out;
  }
  bool shows(const std::string& text) {
    const auto all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  std::vector<RecordedRequest> sent(const std::string& path) {
    std::vector<RecordedRequest> out;
    for (auto& r : server().requests()) {
      if (r.path == path) out.push_back(std::move(r));
    }
    return out;
  }
};

TEST(NewsPage, ACachedFeedEqualToTheReplyIsBuiltOnce) {
  NewsWorld w;
  const Json feed = feed_of({post("a", kSeventhOfMarch)});
  w.cache(feed);
  testing::HeldReplies held;
  held.body = feed.dump();
  w.server().route("GET", "/v1/news", [&held](const RecordedRequest&) { return held.answer(); });
  w.open();
  // The reply is held, so a post on the page at this point can have come from the cache alone.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows("Post a"); })) << "the cache, before the reply";
  const NodeId first = w.body();
  held.release();
  // The App's feed is set from the reply and not from the cache, so a value here means the reply
  // has been taken in.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shell.app->news_feed().has_value(); }));
  ASSERT_TRUE(w.settle());
  // Drawing the feed again would put a new node in the body's place, so the same id shows that the
  // equal reply drew nothing.
  EXPECT_EQ(w.body(), first) << "the same body";
  EXPECT_EQ(*w.shell.app->news_feed(), feed);
  EXPECT_EQ(w.stored_seen(), kSeventhOfMarch);
}

TEST(NewsPage, AFailureShowsOnlyOnAnEmptyPage) {
  const Json cached = feed_of({post("cached", kSeventhOfMarch)});
  {
    NewsWorld w;
    w.cache(cached);
    w.server().route("GET", "/v1/news", Reply::json("{}", 503));
    w.open();
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(w.shows("Post cached"));
    EXPECT_TRUE(w.ui().lookup_all(w.root, ".empty-state").empty()) << "no message";
  }
  {
    NewsWorld w;
    w.server().route("GET", "/v1/news", Reply::json("{}", 503));
    w.open();
    ASSERT_TRUE(w.settle());
    // With no cache there is nothing else to show, so the failure takes the empty page. The
    // sentence is the one for a 503.
    EXPECT_EQ(w.texts_of(".empty-state", w.root),
              (std::vector<std::string>{"The Dori server is unavailable right now"}));
    EXPECT_FALSE(w.shell.app->news_feed()) << "nothing kept";
  }
}

TEST(NewsPage, TheLoadsEndInEitherOrder) {
  NewsWorld w;
  const Json cached = feed_of({post("cached", kSeventhOfMarch)});
  const Json fresh = feed_of({post("fresh", kSeventhOfMarch + 5)});
  // An empty root in the open window, on which the two load results can be applied by hand in a
  // chosen order.
  const auto page = [&] {
    const NodeId root = w.ui().stack_pane({});
    w.ui().insert_child(w.holder, Ui::kEnd, root);
    return root;
  };
  // The opened page's own load fails, so it leaves no feed in the App that could be mistaken for
  // the one set below.
  w.server().route("GET", "/v1/news", Reply::json("{}", 404));
  w.open();
  ASSERT_TRUE(w.settle());
  {
    // The reply first: the cache that comes later is left out.
    const NodeId root = page();
    // One ShownFeed goes with one page and is shared by its two loads; through it the cached feed
    // learns that a reply was there first. Each block takes a new one, or the order of the block
    // before would carry over.
    const auto shown = std::make_shared<view::ShownFeed>();
    view::show_refreshed(w.shell.app, w.ui(), root, shown, fresh);
    view::show_cached(w.shell.app, w.ui(), root, shown, cached);
    EXPECT_TRUE(testing::find_text(w.ui(), root, "Post fresh"));
    EXPECT_FALSE(testing::find_text(w.ui(), root, "Post cached"));
    EXPECT_EQ(*w.shell.app->news_feed(), fresh) << "the reply is the App's feed";
  }
  {
    // A failure on the empty page, then the cache: the cache replaces it.
    const NodeId root = page();
    const auto shown = std::make_shared<view::ShownFeed>();
    // A string in place of a feed is a failed load, and the string is the message shown.
    view::show_refreshed(w.shell.app, w.ui(), root, shown, std::string("Couldn't reach the Dori server"));
    EXPECT_EQ(w.texts_of(".empty-state", root), (std::vector<std::string>{"Couldn't reach the Dori server"}));
    view::show_cached(w.shell.app, w.ui(), root, shown, cached);
    EXPECT_TRUE(w.texts_of(".empty-state", root).empty());
    EXPECT_TRUE(testing::find_text(w.ui(), root, "Post cached"));
    // Still the feed of the first block: neither the failure nor the cached feed replaced what the
    // App keeps.
    EXPECT_EQ(*w.shell.app->news_feed(), fresh) << "a cached feed is not kept";
  }
  {
    // A reply that differs from the cached feed the player scrolled: the
    // new body keeps the place.
    std::vector<Json> many;
    for (int i = 0; i < 12; ++i) many.push_back(post(std::to_string(i), kSeventhOfMarch));
    const NodeId root = page();
    const auto shown = std::make_shared<view::ShownFeed>();
    view::show_cached(w.shell.app, w.ui(), root, shown, feed_of(many));
    // The cards are built over several frames. Until none is waiting the content is too short, and
    // a scroll value set now would mean another place later.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return screens::kit::rows_waiting(w.ui()) == 0; }));
    w.ui().layout();
    const NodeId before = w.ui().children(root).at(0);
    w.ui().set_vvalue(before, 0.5);
    // One more post makes the reply differ from the cached feed, which forces the new body this
    // block is about.
    many.push_back(post("late", kSeventhOfMarch));
    view::show_refreshed(w.shell.app, w.ui(), root, shown, feed_of(many));
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return screens::kit::rows_waiting(w.ui()) == 0; }));
    w.shell.world.pulses(3);
    const NodeId after = w.ui().children(root).at(0);
    EXPECT_NE(after, before);
    // The bound lies well below 0.5 because the new feed is longer, so the same distance from the
    // top is a smaller fraction of it. A body that started at its top would have 0.
    EXPECT_GT(w.ui().node(after)->kind.get<dori_ui::node::ScrollPaneData>()->v_value, 0.2);
  }
  ASSERT_TRUE(w.settle());
}

TEST(NewsPage, EmptyFeedsOnlyPollsAndTheStaffHeader) {
  NewsWorld w;
  // Draws a feed straight into the window without a load, so each block sees the result for
  // exactly the JSON it passes.
  const auto rendered = [&](const Json& feed) {
    const NodeId body = view::render_feed(w.shell.app, w.ui(), feed);
    w.ui().insert_child(w.holder, Ui::kEnd, body);
    return body;
  };
  w.server().route("GET", "/v1/news", Reply::json("{}", 404));
  w.open();
  {
    const NodeId body = rendered(feed_of({}));
    EXPECT_EQ(w.shell.texts_under(body),
              (std::vector<std::string>{"News", "What's new in Dori Client - and your say in what comes next.",
                                        "No news yet - check back soon."}));
  }
  {
    // "posts" is text and not an array, which counts as no posts. The owner flag adds the three
    // staff buttons and changes the empty message.
    const NodeId body = rendered(Json{{"owner", true}, {"posts", "none"}});
    EXPECT_EQ(w.shell.texts_under(body),
              (std::vector<std::string>{"News", "What's new in Dori Client - and your say in what comes next.",
                                        "Bug reports", "+  Poll", "+  New post",
                                        "No posts yet - write the first one with \"New post\"."}));
    EXPECT_TRUE(w.ui().has_class(*testing::find_text(w.ui(), body, "+  New post"), "primary-button"));
  }
  {
    // A feed with a poll and no post is not empty: the polls section stands in for the "no news"
    // message, and there is no carousel.
    const NodeId body = rendered(feed_of({}, {poll("p1", true, Json::array(), false)}));
    EXPECT_EQ(w.texts_of(".news-section-label", body), (std::vector<std::string>{"POLLS"}));
    EXPECT_TRUE(w.texts_of(".empty-state", body).empty());
    EXPECT_TRUE(w.ui().lookup_all(body, ".news-carousel").empty()) << "no published post";
  }
  {
    // A feed that is not an object is drawn like an empty one.
    const NodeId body = rendered(Json::array({1}));
    EXPECT_EQ(w.texts_of(".empty-state", body), (std::vector<std::string>{"No news yet - check back soon."}));
  }
  ASSERT_TRUE(w.settle());
}

TEST(NewsPage, CardsCarryTheirBadgeAndDate) {
  NewsWorld w;
  w.server().route("GET", "/v1/news", Reply::json("{}", 404));
  w.open();
  // The fourth post is published but its time is a fraction, so its date reads "Draft" while it
  // gets no DRAFT badge. The last entry is not an object; it still gets a card, treated as
  // unpublished.
  const Json feed = feed_of({post("draft", kSeventhOfMarch, false), post("pinned", kSeventhOfMarch, true, true),
                             post("plain", kSeventhOfMarch), Json{{"published", true}, {"publishedAt", 1.7e12}},
                             Json("not a post")});
  const NodeId body = view::render_feed(w.shell.app, w.ui(), feed);
  w.ui().insert_child(w.holder, Ui::kEnd, body);
  ASSERT_TRUE(w.settle());
  const std::vector<NodeId> cards = w.ui().lookup_all(body, ".news-card");
  ASSERT_EQ(cards.size(), 5u);
  const std::vector<std::string> badges[] = {{"DRAFT"}, {"PINNED"}, {}, {}, {"DRAFT"}};
  const char* dates[] = {"Draft", "7 Mar 2025", "7 Mar 2025", "Draft", "Draft"};
  for (std::size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(w.texts_of(".news-draft-badge", cards[i]), badges[i]) << i;
    EXPECT_EQ(w.texts_of(".news-card-date", cards[i]), std::vector<std::string>{dates[i]}) << i;
  }
  EXPECT_EQ(w.texts_of(".news-section-label", body), (std::vector<std::string>{"ALL POSTS"}));
  const carousel::CarouselPtr c = carousel::of(w.ui(), w.ui().lookup_all(body, ".news-carousel").at(0));
  ASSERT_TRUE(c);
  // Pinned, plain and the post with the fractional time. The draft and the entry that is no object
  // are left out, which makes "pinned" the first although it is second in the feed.
  EXPECT_EQ(c->posts.size(), 3u) << "the published posts, in feed order";
  EXPECT_EQ(c->posts[0]["id"], "pinned");
  ASSERT_TRUE(w.settle());
}

TEST(NewsPage, TheSeenMarkMovesWithTheReplyAfterThePageWasLeftAndNeverBack) {
  NewsWorld w;
  // Gives the App a feed without opening the page, so the post of time 100 is still unread when
  // the count is read.
  app::keep_news(*w.shell.app, app::read_news(feed_of({post("old", 100)}), w.data_dir()));
  shell::nav_rail::refresh_news_dot(w.shell.app, w.ui());
  EXPECT_EQ(app::unread_news_count(*w.shell.app), 1u);
  // The draft has the highest time of the three, so the final mark of 200 shows that unpublished
  // posts don't move it.
  const Json fresh = feed_of({post("old", 100), post("new", 200), post("draft", 900, false)});
  testing::HeldReplies held;
  held.body = fresh.dump();
  w.server().route("GET", "/v1/news", [&held](const RecordedRequest&) { return held.answer(); });
  show(w.shell.app, w.ui());
  EXPECT_EQ(app::unread_news_count(*w.shell.app), 0u) << "the kept feed, seen on opening";
  // The page may be left once its request is at the service. Left earlier, the test might not
  // cover a reply that arrives for a page already gone.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held.count() == 1; }));
  w.shell.app->navigate(w.ui(), "home");
  held.release();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shell.app->news_feed() == fresh; }));
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.stored_seen(), 200) << "the newest published post";
  EXPECT_EQ(app::unread_news_count(*w.shell.app), 0u);

  // Sets the mark above the times of all posts used here. The two calls below bring 200 and 100,
  // and a plain store of either would lower it.
  ASSERT_TRUE(dori_core::settings::Settings::modify(w.data_dir(), [](auto& s) { s.news_seen_at = 5000; }));
  mark_all_seen(w.shell.app, w.ui(), fresh);
  mark_seen(w.ui(), post("old", 100));
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.stored_seen(), 5000) << "never lowered";
}

TEST(NewsPage, TheFirstNineCardsEnter25MsApartAndNoneWhenScripted) {
  // The cards come over frames: each one's entrance is read in the frame
  // that built it.
  const auto delays = [](NewsWorld& w) {
    std::vector<Json> posts;
    for (int i = 0; i < 10; ++i) posts.push_back(post(std::to_string(i), kSeventhOfMarch));
    const NodeId body = view::render_feed(w.shell.app, w.ui(), feed_of(posts));
    w.ui().insert_child(w.holder, Ui::kEnd, body);
    // -1 stands for a card on which no entrance was seen.
    std::vector<double> out(posts.size(), -1);
    // Called again as the pulses run, since a card's entrance may be over before the last card is
    // built. It ends when no rows are waiting.
    const auto read = [&] {
      const std::vector<NodeId> cards = w.ui().lookup_all(body, ".news-card");
      for (std::size_t i = 0; i < w.ui().animation_count(); ++i) {
        const dori_ui::anim::Animation* a = w.ui().animation(i);
        if (!a) continue;
        // An animation either holds its key frames or has a factory that makes them, so the
        // factory is called here to learn which nodes it would move.
        const auto frames = a->factory ? (*a->factory)(w.ui()) : a->key_frames;
        for (const auto& f : frames) {
          for (const auto& v : f.values) {
            const auto at = std::find(cards.begin(), cards.end(), v.target.node);
            if (v.target.is_node() && at != cards.end()) out[static_cast<std::size_t>(at - cards.begin())] = a->delay;
          }
        }
      }
      return screens::kit::rows_waiting(w.ui()) == 0;
    };
    EXPECT_TRUE(w.shell.world.pulse_until(read));
    EXPECT_EQ(w.ui().lookup_all(body, ".news-card").size(), 10u);
    w.ui().destroy(body);
    return out;
  };
  {
    NewsWorld w;
    w.server().route("GET", "/v1/news", Reply::json("{}", 404));
    w.open();
    // The ninth card waits 8 x 25 = 200 ms, and the tenth has no entrance at all.
    EXPECT_EQ(delays(w), (std::vector<double>{0, 25, 50, 75, 100, 125, 150, 175, 200, -1}));
  }
  {
    NewsWorld w(true);
    w.server().route("GET", "/v1/news", Reply::json("{}", 404));
    w.open();
    EXPECT_EQ(delays(w), std::vector<double>(10, -1));
  }
}

TEST(NewsPage, TheRailOpensThePageAndHomesCoverOpensThePost) {
  NewsWorld w;
  w.cache(feed_of({post("a", kSeventhOfMarch)}));
  w.server().route("GET", "/v1/news", Reply::json(feed_of({post("a", kSeventhOfMarch)}).dump()));
  w.shell.app->navigate(w.ui(), "news");
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.shell.app->state().borrow()->page, "news");
  EXPECT_TRUE(w.shell.find_text(w.shell.handles.content_host, "Post a"));
  EXPECT_TRUE(w.shell.find_text(w.shell.handles.content_host, "Read more  →"));

  // Marking a single post seen also opens it, even one that is not in the feed, as this one is
  // not. Its time is 7 ms after post a's, so the stored mark shows which of the two set it.
  mark_seen(w.ui(), post("cover", kSeventhOfMarch + 7));
  ASSERT_TRUE(w.settle());
  EXPECT_TRUE(w.shell.find_text(w.shell.handles.content_host, "Post cover")) << "the article";
  EXPECT_FALSE(w.shell.find_text(w.shell.handles.content_host, "Delete")) << "not staff";
  EXPECT_EQ(w.stored_seen(), kSeventhOfMarch + 7);
  // The article counts as part of News: the App's page does not change while it is open.
  EXPECT_EQ(w.shell.app->state().borrow()->page, "news");
}

TEST(PostPage, StaffDeleteAsksSendsTheIdAndShowsAFailureInTheHeader) {
  NewsWorld w;
  w.server().route("GET", "/v1/news", Reply::json(feed_of({}).dump()));
  // The three deletes below get these replies in order: a failure with the service's own text, a
  // failure without one, and a success.
  w.server().sequence("POST", "/v1/admin/news/post/delete",
                      {Reply::json(R"({"error":"Not allowed"})", 500), Reply::json("{}", 500), Reply::json("{}")});
  const NodeId plain = view::post_page(w.ui(), post("a", kSeventhOfMarch), false);
  EXPECT_EQ(w.ui().children(w.ui().children(plain).at(0)).size(), 1u) << "only the way back";
  w.ui().destroy(plain);

  view::open_post(w.ui(), post("a", kSeventhOfMarch), true);
  ASSERT_TRUE(w.settle());
  const auto button = [&](const char* text) { return *w.shell.find_text(w.shell.handles.content_host, text); };
  // Searches the window's popup layers and not the page, so a hit is the dialog's. After Cancel or
  // OK the next dialog has to be looked up afresh.
  const auto layer = [&](const std::string& text) -> std::optional<NodeId> {
    for (const auto l : w.ui().windows()[w.shell.handles.window].layers) {
      if (auto hit = w.shell.find_text(l, text)) return hit;
    }
    return std::nullopt;
  };
  // Kept for the whole test: the header stays alive through both failures, and its end is the sign
  // that the page was left.
  const NodeId header = w.ui().node(button("Delete"))->parent.value();
  EXPECT_EQ(w.ui().children(header).size(), 4u) << "back, gap, Edit, Delete";

  w.ui().fire_action(button("Delete"));
  w.shell.world.pulses(2);
  EXPECT_TRUE(layer("Delete \"Post a\"?"));
  EXPECT_TRUE(layer("Players won't see it anymore. This can't be undone."));
  w.ui().fire_action(*layer("Cancel"));
  ASSERT_TRUE(w.settle());
  EXPECT_TRUE(w.sent("/v1/admin/news/post/delete").empty()) << "Cancel sends nothing";

  // The check inside ends this lambda and not the test, so a failure to settle is reported while
  // the lines after the call still run.
  const auto confirm_delete = [&] {
    w.ui().fire_action(button("Delete"));
    w.shell.world.pulses(2);
    w.ui().fire_action(*layer("OK"));
    ASSERT_TRUE(w.settle());
  };
  confirm_delete();
  ASSERT_EQ(w.sent("/v1/admin/news/post/delete").size(), 1u);
  EXPECT_EQ(Json::parse(w.sent("/v1/admin/news/post/delete")[0].body), Json({{"id", "a"}}));
  // The reply's "error" text is shown as it came. The next failure has none, so the general
  // sentence for an unavailable service takes its place.
  EXPECT_EQ(w.ui().text(w.ui().children(header).back()), "Not allowed") << "the page stays, the failure at the end";
  EXPECT_TRUE(w.ui().has_class(w.ui().children(header).back(), "news-card-date"));
  confirm_delete();
  EXPECT_EQ(w.ui().text(w.ui().children(header).back()), "The Dori server is unavailable right now");
  // Back, gap, Edit, Delete and one label: the second failure replaced the first one's text and
  // did not add another label.
  EXPECT_EQ(w.ui().children(header).size(), 5u) << "one label";
  confirm_delete();
  EXPECT_EQ(w.sent("/v1/admin/news/post/delete").size(), 3u);
  EXPECT_FALSE(w.ui().live(header)) << "back on News";
  EXPECT_EQ(w.shell.app->state().borrow()->page, "news");
}

TEST(PostPage, BackOpensNews) {
  NewsWorld w;
  w.server().route("GET", "/v1/news", Reply::json(feed_of({post("b", kSeventhOfMarch)}).dump()));
  // The post is opened without the feed having been shown before, so Back can't rely on a page to
  // return to and has to load News.
  view::open_post(w.ui(), post("a", kSeventhOfMarch), false);
  ASSERT_TRUE(w.settle());
  const std::vector<NodeId> backs = w.ui().lookup_all(w.shell.handles.content_host, ".back-arrow");
  ASSERT_EQ(backs.size(), 1u);
  w.ui().fire_action(backs[0]);
  ASSERT_TRUE(w.settle());
  EXPECT_TRUE(w.shell.find_text(w.shell.handles.content_host, "Post b"));
  EXPECT_FALSE(w.ui().live(backs[0]));
}

// A post opened from a card far down the feed opens at its top; Back shows
// the feed where the player left it, at that card.
TEST(PostPage, TheFeedKeepsItsScrollAcrossAPostAndThePostStartsAtItsTop) {
  NewsWorld w;
  std::vector<Json> posts;
  // Each post is a minute older than the one before it, which gives the feed one clear order with
  // p16 near its end.
  for (int i = 0; i < 18; ++i) posts.push_back(post("p" + std::to_string(i), kSeventhOfMarch - i * 60'000));
  // A long article: it could be scrolled as far as the feed was.
  Json blocks = Json::array();
  // With a short article the offset would be 0 whatever the code did, because there would be
  // nowhere to scroll. Forty lines make the 0 expected below mean something.
  for (int i = 0; i < 40; ++i) blocks.push_back({{"type", "text"}, {"text", "A line of the story, one of many."}});
  posts[16]["blocks"] = blocks;
  ASSERT_TRUE(w.open_with(posts));
  const NodeId host = w.shell.handles.content_host;
  // Looked up anew for each use, since going to the post and back replaces the pane. It reports a
  // missing pane and returns an empty id instead of reading an empty list.
  const auto pane = [&] {
    const std::vector<NodeId> panes = shell::scroll_keeper::scroll_panes(w.ui(), host);
    EXPECT_FALSE(panes.empty());
    return panes.empty() ? NodeId{} : panes.front();
  };
  const NodeId feed = pane();
  widgets::apply_scroll_offset(w.ui(), feed, {900, 0});
  w.ui().layout();
  // Read back and not taken as 900, because the feed may end before that. The first of the pair is
  // the vertical offset.
  const double scrolled = widgets::scroll_offset(w.ui(), feed).first;
  ASSERT_GT(scrolled, 400) << "the feed is long enough to scroll";

  // The label lies somewhere inside its card, so the loop climbs the parents to the card. With no
  // card above, it ends on an empty value, which the next check reports.
  std::optional<NodeId> card = w.shell.find_text(host, "Post p16");
  while (card && !w.ui().has_class(*card, "news-card")) card = w.ui().node(*card)->parent;
  ASSERT_TRUE(card);
  testing::primary_click(w.ui(), *card);
  ASSERT_TRUE(w.settle());
  ASSERT_TRUE(w.shell.find_text(host, "What p16 brings.")) << "the post page";
  EXPECT_EQ(widgets::scroll_offset(w.ui(), pane()).first, 0) << "the post opens at its top";

  w.ui().fire_action(w.ui().lookup_all(host, ".back-arrow").at(0));
  ASSERT_TRUE(w.settle());
  ASSERT_TRUE(w.shell.find_text(host, "Post p0"));
  EXPECT_NEAR(widgets::scroll_offset(w.ui(), pane()).first, scrolled, 1) << "back at the card";
}

// The name of the `n`th cover picture: 32 hex digits and ".png".
std::string cover_name(int n) {
  // The number is padded with 'a' on the left: 7 gives thirty-one 'a' and "7", 42 gives thirty 'a'
  // and "42". Decimal digits are hex digits too, so the result stays a valid name and differs for
  // each number.
  const std::string digits = std::to_string(n);
  return std::string(32 - digits.size(), 'a') + digits + ".png";
}

// Sixty posts with covers of 960 x 540: the covers of the cards near the
// view are fetched, each kept at the card's size; a scroll to the end
// brings the last ones and lets the first ones go.
TEST(NewsPage, OnlyTheCoversNearTheViewComeAtTheCardsSize) {
  NewsWorld w;
  // A picture still in memory would be shown without a request and make the counts below too low.
  news_ui::forget_pictures();
  std::vector<std::uint32_t> pixels(960 * 540, 0xFF3A6EA5u);
  const auto png = dori_ui::image::Image::from_argb(960, 540, pixels)->encode_png();
  Reply cover = Reply::text(std::string(png->begin(), png->end()));
  cover.content_type = "image/png";
  std::vector<Json> posts;
  for (int i = 0; i < 60; ++i) {
    posts.push_back(post("p" + std::to_string(i), kSeventhOfMarch - i * 60'000));
    posts.back()["cover"] = cover_name(i);
    // The bytes are the same for all sixty, but each name has its own route, so each cover needs
    // its own request.
    w.server().route("GET", "/v1/news/image/" + cover_name(i), cover);
  }
  ASSERT_TRUE(w.open_with(posts));
  const NodeId host = w.shell.handles.content_host;
  const auto fetched = [&] {
    std::size_t n = 0;
    for (const RecordedRequest& r : w.server().requests()) n += r.path.starts_with("/v1/news/image/");
    return n;
  };
  // The covers' pictures shown on the cards, in the cards' order (none for
  // a card without one).
  const auto shown = [&] {
    // The picture is the last part of a cover box. Without one the last part is no image view,
    // `data` is null, and the card is entered as having none.
    std::vector<std::optional<dori_ui::image::Image>> out;
    for (const NodeId card : w.ui().lookup_all(host, ".news-card")) {
      const NodeId box = w.ui().lookup_all(card, ".news-cover").at(0);
      const std::vector<NodeId> parts = w.ui().children(box);
      const auto* data = w.ui().node(parts.back())->kind.get<dori_ui::node::ImageViewData>();
      out.push_back(data ? data->image : std::nullopt);
    }
    return out;
  };
  // shown() lists the cards that exist, so all rows must be built before sixty entries can be
  // expected.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return screens::kit::rows_waiting(w.ui()) == 0; }));
  ASSERT_TRUE(w.settle());
  std::vector<std::optional<dori_ui::image::Image>> pictures = shown();
  ASSERT_EQ(pictures.size(), 60u);
  const std::size_t first_fetched = fetched();
  EXPECT_GE(first_fetched, 4u);
  EXPECT_LE(first_fetched, 30u) << "the cards of about three views' heights, not all sixty";
  ASSERT_TRUE(pictures.front());
  // At scale 1 the cover is 268 x 140. A 960 x 540 picture brought to 268 wide is 150.75 high,
  // enough for the height, so the width decides. The extra 1 allows for rounding up.
  EXPECT_LE(pictures.front()->width(), 268 * w.ui().window_scale(host) + 1) << "the card's size, not 960 x 540";
  EXPECT_GE(pictures.front()->height(), 140 * w.ui().window_scale(host));
  EXPECT_FALSE(pictures.back()) << "far below the view";

  const NodeId feed = shell::scroll_keeper::scroll_panes(w.ui(), host).at(0);
  // An offset far beyond the content, which brings the view to the feed's end however long it is.
  widgets::apply_scroll_offset(w.ui(), feed, {1e6, 0});
  ASSERT_TRUE(w.settle());
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return shown().back().has_value(); }));
  pictures = shown();
  EXPECT_FALSE(pictures.front()) << "far above the view: let go";
  // The scroll jumps over the middle of the feed, so the covers there are not fetched: at most
  // thirty more requests, not the rest of the sixty.
  EXPECT_LE(fetched(), first_fetched + 30u);
}

// A poll card by itself in the News window. The page's own load fails, so no feed brings polls of
// its own, and open() runs first because the card goes into its `holder`.
struct VoteWorld : NewsWorld {
  NodeId card;
  VoteWorld() {
    server().route("GET", "/v1/news", Reply::json("{}", 404));
    open();
  }
  void fill(const Json& p) {
    // Makes a new card on each call and points `card` at it. An earlier card stays in the window,
    // and the helpers below no longer look at it.
    card = ui().vbox({}, 12);
    ui().add_class(card, "poll-card");
    ui().set_pref_width(card, 420);
    ui().set_max_width(card, 420);
    view::fill_poll(shell.app, ui(), card, p, false, false);
    ui().insert_child(holder, Ui::kEnd, card);
    ui().layout();
  }
  std::vector<NodeId> parts() { return ui().children(card); }
  // The answers are the second VBox found from the card, so another VBox placed ahead of them
  // would shift this index.
  NodeId answers() { return ui().lookup_all(card, "VBox").at(1); }
  // Relies on the message being the card's last child.
  std::string message() { return ui().text(parts().back()); }
  // Sets the session directly, without a sign-in request. The vote then carries it as "Bearer
  // session-1".
  void sign_in() { shell.app->net()->core->token->set("session-1"); }
};

TEST(PollVote, ASingleChoiceSendsAtOnceAndTheReplyGrowsTheBars) {
  VoteWorld w;
  Json reply = poll("p1", false, Json::array({2}), true);
  w.server().route("POST", "/v1/news/vote", Reply::json(reply.dump()));
  w.fill(poll("p1", false, Json::array(), false));
  // Not signed in: the click is answered on the card itself and no request goes out.
  w.ui().fire_action(w.ui().children(w.answers()).at(2));
  EXPECT_EQ(w.message(), "Sign in to vote.");
  EXPECT_TRUE(w.sent("/v1/news/vote").empty());

  w.sign_in();
  w.ui().fire_action(w.ui().children(w.answers()).at(2));
  // Read right after the click, with no pulse between, so the message doesn't wait for the
  // service.
  EXPECT_EQ(w.message(), "Sending your vote...");
  w.ui().fire_action(w.ui().children(w.answers()).at(2));  // a second click while it is on its way
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.ui().has_class(w.ui().children(w.answers()).at(0), "poll-bar"); }));
  ASSERT_EQ(w.sent("/v1/news/vote").size(), 1u) << "one vote on its way at a time";
  EXPECT_EQ(w.sent("/v1/news/vote")[0].body, R"({"pollId":"p1","options":[2]})");
  EXPECT_EQ(w.sent("/v1/news/vote")[0].header("Authorization"), "Bearer session-1");
  // Looked up after the reply, because the reply fills the card again and turns the answers into
  // bars.
  const NodeId bar = w.ui().children(w.answers()).at(2);
  const NodeId fill = w.ui().children(bar).at(0);
  EXPECT_EQ(w.ui().node(fill)->pref_width, 0) << "the growth starts empty";
  EXPECT_TRUE(w.ui().has_class(fill, "poll-bar-fill-mine"));
  EXPECT_EQ(w.message(), "Thanks for voting! Click an answer to change your vote.");
  // The growth needs a frame or two to begin. Waiting at once for no motion could succeed before
  // it had started, with the bar still empty.
  w.shell.world.pulses(2);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  w.ui().layout();
  // The third option has 41 of 260 votes, 15.8 % of the bar: on a bar 400 wide that would be about
  // 63.
  EXPECT_NEAR(w.ui().node(fill)->pref_width, w.ui().node(bar)->width * 41.0 / 260.0, 0.5) << "grown to its share";
}

TEST(PollVote, AMultiChoiceWaitsForVoteAndShowsTheServicesFailure) {
  VoteWorld w;
  w.sign_in();
  w.server().route("POST", "/v1/news/vote", Reply::json(R"({"error":"Closed"})", 500));
  w.fill(poll("p2", true, Json::array(), false));
  const std::vector<NodeId> answers = w.ui().children(w.answers());
  // Kept from before the request, so that the check after the failure can show that the card was
  // not filled again.
  const NodeId vote = *testing::find_text(w.ui(), w.card, "Vote");
  w.ui().fire_action(vote);
  EXPECT_EQ(w.message(), "Pick at least one answer.");
  // The third answer is picked before the first on purpose: the body holds [2,0], the order of the
  // picks and not that of the answers.
  w.ui().fire_action(answers[2]);
  w.ui().fire_action(answers[0]);
  EXPECT_TRUE(w.sent("/v1/news/vote").empty()) << "picking sends nothing";
  w.ui().fire_action(vote);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.message() == "Closed"; }));
  ASSERT_EQ(w.sent("/v1/news/vote").size(), 1u);
  EXPECT_EQ(w.sent("/v1/news/vote")[0].body, R"({"pollId":"p2","options":[2,0]})");
  EXPECT_TRUE(w.ui().live(vote)) << "the card keeps its state";
  // Nothing is picked again here, so this second request shows that the picks outlived the failure
  // and that the failed vote no longer blocks a new one.
  w.ui().fire_action(vote);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.sent("/v1/news/vote").size() == 2; })) << "and may try again";
  ASSERT_TRUE(w.settle());
}

// A poll filled again while its vote is on its way (into a new card, as a
// feed drawn again or News opened again does, or into its own) says the
// vote is on its way, and a click on it sends nothing; the answer fills the
// card shown.
TEST(PollVote, OneVoteOnItsWayWhateverCardIsFilledAgain) {
  const struct {
    const char* what;
    // The first way leaves the old card in the window and moves `card` to a new one. The second
    // empties and refills the card that was clicked.
    std::function<void(VoteWorld&, const Json&)> fill;
  } cases[] = {
      {"a new card", [](VoteWorld& w, const Json& p) { w.fill(p); }},
      {"its own card",
       [](VoteWorld& w, const Json& p) {
         view::fill_poll(w.shell.app, w.ui(), w.card, p, false, false);
         w.ui().layout();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VoteWorld w;
    w.sign_in();
    testing::HeldReplies held;
    held.body = poll("p1", false, Json::array({2}), true).dump();
    // Lets the held reply go at the end of the scope, also when a failed check leaves the test
    // early with the request still waiting.
    const testing::ReleasedAtEnd release{held};
    w.server().route("POST", "/v1/news/vote", [&held](const RecordedRequest&) { return held.answer(); });
    // The poll as it was before the vote, which is what a feed drawn again would still hold.
    // Filling from it must not bring the answers back into play.
    const Json open = poll("p1", false, Json::array(), false);
    w.fill(open);
    w.ui().fire_action(w.ui().children(w.answers()).at(2));
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return held.count() == 1; }));
    c.fill(w, open);
    EXPECT_EQ(w.message(), "Sending your vote...");
    // Another answer than the first click's. The pulses after it give a request sent by mistake
    // the time to reach the service before the count is read.
    w.ui().fire_action(w.ui().children(w.answers()).at(1));
    w.shell.world.pulses(3);
    EXPECT_EQ(held.count(), 1) << "one vote on its way";
    held.release();
    // `card` is the new card in the first case, so this fails if the answer went to the card that
    // was clicked and not to the one shown.
    ASSERT_TRUE(w.shell.world.pulse_until(
        [&] { return w.ui().has_class(w.ui().children(w.answers()).at(0), "poll-bar"); }))
        << "the answer fills the card shown";
    EXPECT_EQ(w.message(), "Thanks for voting! Click an answer to change your vote.");
    EXPECT_EQ(held.count(), 1);
    ASSERT_TRUE(w.settle());
  }
}

TEST(NewsPage, TheFeedDescribedAndPictured) {
  // Scripted: the cards stand where they end, however the entrance's last
  // frame fell on this machine.
  NewsWorld w(true);
  // One day lies between the two published posts. The polls show both states of a card: p1 with
  // answers to pick and p2 voted on, with its results.
  const Json feed = feed_of({post("spring", kSeventhOfMarch, true, true), post("capes", kSeventhOfMarch - 86'400'000),
                             post("draft", 0, false)},
                            {poll("p1", true, Json::array(), false), poll("p2", true, Json::array({0}), true)});
  w.cache(feed);
  // The reply waits for the cached feed: a reply read first builds the page
  // through the scroll keeper, which frosts its cards, and the kept
  // description is the page built from the cache.
  testing::HeldReplies held;
  held.body = feed.dump();
  w.server().route("GET", "/v1/news", [&held](const RecordedRequest&) { return held.answer(); });
  w.open();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows("Post capes"); })) << "the cache, before the reply";
  held.release();
  // The carousel's turn to its next slide after 7 s of pulses held from
  // the frame it comes in: every wait below pulses while other threads
  // work, as many times as a loaded machine needs, so that turn would come
  // in some runs and not in others.
  const auto carousel_held = [&] {
    for (const NodeId shown : w.ui().lookup_all(w.root, ".news-carousel")) {
      const carousel::CarouselPtr c = carousel::of(w.ui(), shown);
      if (c && c->timer) w.ui().stop_animation(*c->timer);
    }
    return true;
  };
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return carousel_held() && w.shell.app->news_feed().has_value(); }));
  ASSERT_TRUE(w.settle());
  // Past the turn's 7 s, as the waits of a loaded machine run: the page
  // stays as it came.
  w.shell.world.pulses(450);
  // The 450 pulses are 7,200 ms at 16 ms each, just past the 7 s after which the carousel would
  // have turned.
  ASSERT_TRUE(w.settle());
  testing::expect_description(w.ui().window_info(w.window), "news_page_1180x760");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(w.ui(), w.window)->snapshot(),
                                               "news_page_x1"));
  // Scrolled to its end: the post cards with their badges.
  w.ui().set_vvalue(w.body(), 1);
  w.ui().layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(w.ui(), w.window)->snapshot(),
                                               "news_page_cards_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::news
