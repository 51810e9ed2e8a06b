#pragma once
// The news feed: its refresh and the count of unread posts.

#include <cstddef>
#include <cstdint>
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

// The unread posts of the App's cached feed against the launcher settings'
// newsSeenAt; 0 without a cached feed. Reads the settings file.
std::size_t unread_news_count(const App& app);

}  // namespace dori_launcher::app
