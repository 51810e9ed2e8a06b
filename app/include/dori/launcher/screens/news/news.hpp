#pragma once
// The News page's entry points: the page itself (the navigation's "news"
// and the Back target of the pages below it), the seen mark of the news
// behind the rail's unread dot, and one post opened from another page.

#include <cstdint>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news {

// Opens the News page: the Back target, the page, the rail's "news" item,
// the kept feed marked seen and the dot. UI thread.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// The largest "publishedAt" of the feed's published posts; 0 without one.
std::int64_t newest_published(const dori_core::Json& feed);

// Raises newsSeenAt to `at`: the App's kept mark at once, the settings file
// on a background task (never lowered there either).
void raise_seen(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::int64_t at);
// Marks every published post of the feed seen.
void mark_all_seen(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::Json& feed);

// Opens the post on a page of its own from another page and records it as
// seen; the kept feed's owner flag decides the staff actions. UI thread.
void mark_seen(dori_ui::ui::Ui& ui, const dori_core::Json& post);

}  // namespace dori_launcher::screens::news
