/*
 * Fetches the news feed and keeps the count of unread posts in the App's state. refresh_news
 * downloads and counts in the background, then stores the result and updates the rail's dot on the
 * UI side. The feed, the seen time and the count belong together: whichever of the first two
 * changes, unread_posts is run again, so that unread_news_count can answer without walking the
 * feed.
 */
#include "dori/launcher/app/news.hpp"

#include <algorithm>
#include <utility>

#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/social/social.hpp"

namespace dori_launcher::app {

std::optional<dori_net::social::news::Client> news_client(const App& app) {
  if (!app.net() || !app.net()->social) return std::nullopt;
  return dori_net::social::news::Client{app.net()->core, app.net()->social->agent()};
}

void refresh_news(const AppPtr& app, dori_ui::ui::Ui& ui) {
  std::optional<dori_net::social::news::Client> news = news_client(*app);
  if (!news) return;
  widgets::background(
      ui,
      [client = std::move(*news), data_dir = app->env().data_dir]() -> std::optional<ReadNews> {
        auto feed = dori_net::social::news::refresh(client);
        if (!feed) return std::nullopt;
        return read_news(std::move(feed).value(), data_dir);
      },
      [](dori_ui::ui::Ui& u, std::optional<ReadNews> read) {
        // A failed fetch leaves the earlier feed and count as they are.
        if (!read) return;
        const AppPtr current = app::app();
        keep_news(*current, std::move(*read));
        shell::nav_rail::refresh_news_dot(current, u);
      });
}

std::size_t unread_posts(const dori_core::Json& feed, std::int64_t seen_at) {
  if (!feed.is_object()) return 0;
  const auto posts = feed.find("posts");
  if (posts == feed.end() || !posts->is_array()) return 0;
  std::size_t unread = 0;
  for (const dori_core::Json& post : *posts) {
    if (!post.is_object()) continue;
    const auto published = post.find("published");
    // Only a JSON true counts as published; a missing field or the text "true" skips the post.
    if (published == post.end() || *published != true) continue;
    const auto at = post.find("publishedAt");
    // Without a whole-number publishedAt, a post is unread only while seen_at is negative.
    bool newer = seen_at < 0;
    if (at != post.end() && at->is_number_unsigned()) {
      // The sign is tested before the cast, since a negative seen_at would turn into a huge
      // unsigned number and hide the posts. With seen_at at 100, a post at 150 is unread and one
      // at 100 is not.
      newer = seen_at < 0 || at->get<std::uint64_t>() > static_cast<std::uint64_t>(seen_at);
    } else if (at != post.end() && at->is_number_integer()) {
      newer = at->get<std::int64_t>() > seen_at;
    }
    if (newer) ++unread;
  }
  return unread;
}

ReadNews read_news(dori_core::Json feed, const std::filesystem::path& data_dir) {
  ReadNews news{std::move(feed), load_launcher_settings(data_dir).news_seen_at, 0};
  news.unread = unread_posts(news.feed, news.seen_at);
  return news;
}

void keep_news(App& app, ReadNews news) {
  auto state = app.state().borrow_mut();
  state->news = std::move(news.feed);
  state->news_seen_at = news.seen_at;
  state->unread_news = news.unread;
}

void replace_news_feed(App& app, dori_core::Json feed) {
  auto state = app.state().borrow_mut();
  // Counted before the next line moves the feed away.
  state->unread_news = unread_posts(feed, state->news_seen_at);
  state->news = std::move(feed);
}

void mark_news_seen(App& app, std::int64_t at) {
  auto state = app.state().borrow_mut();
  // The seen time never goes back: after 200, a call with 150 leaves 200.
  state->news_seen_at = std::max(state->news_seen_at, at);
  state->unread_news = state->news ? unread_posts(*state->news, state->news_seen_at) : 0;
}

std::size_t unread_news_count(const App& app) {
  const auto state = app.state().borrow();
  return state->news ? state->unread_news : 0;
}

}  // namespace dori_launcher::app
