#pragma once
// The news feed: its refresh and the count of unread posts.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/net/social/news.hpp"

namespace dori_launcher::app {

// The news client on the social client's agent; none without the service.
std::optional<dori_net::social::news::Client> news_client(const App& app);

// Fetches the news feed on a background task (with the News page).
void refresh_news(const AppPtr& app, dori_ui::ui::Ui& ui);

// The feed's published posts whose integer "publishedAt" is newer than
// `seen_at` (another "publishedAt" counts as 0); 0 without a "posts" list.
std::size_t unread_posts(const dori_core::Json& feed, std::int64_t seen_at);

// A feed as read, with the launcher settings' newsSeenAt and its unread
// posts against it: made where the feed is read, off the UI thread.
struct ReadNews {
  dori_core::Json feed;
  std::int64_t seen_at = 0;
  std::size_t unread = 0;
};
ReadNews read_news(dori_core::Json feed, const std::filesystem::path& data_dir);
// Keeps the feed with its mark and count in the App.
void keep_news(App& app, ReadNews news);
// Replaces the kept feed, its unread posts counted against the kept mark.
void replace_news_feed(App& app, dori_core::Json feed);
// Raises the kept newsSeenAt to `at` (it never goes back) and counts the
// kept feed's unread posts again; the settings file is the caller's.
void mark_news_seen(App& app, std::int64_t at);

// The unread posts of the App's cached feed, as last counted; 0 without a
// cached feed. Reads no file.
std::size_t unread_news_count(const App& app);

}  // namespace dori_launcher::app
