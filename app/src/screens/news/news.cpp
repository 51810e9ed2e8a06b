// The News page's ways in and the seen mark of the news.

#include "dori/launcher/screens/news/news.hpp"

#include <algorithm>
#include <utility>

#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/screens/news/view.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::news {

using dori_core::Json;
using dori_ui::ui::Ui;

// Registers itself as the page function, then builds the page. The seen mark is raised before the
// dot is refreshed, so the dot is worked out from the new mark. Without a loaded feed the mark
// stays where it is.
void show(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&show);
  app->set_content(ui, view::build(app, ui));
  shell::nav_rail::set_active(app, ui, "news");
  if (const std::optional<Json> feed = app->news_feed()) mark_all_seen(app, ui, *feed);
  shell::nav_rail::refresh_news_dot(app, ui);
}

// Drafts do not count: published posts at 100 and 200 with a draft at 300 give 200. A feed without
// posts or without published ones gives 0.
std::int64_t newest_published(const Json& feed) {
  std::int64_t newest = 0;
  if (const Json* posts = news_ui::array_key(feed, "posts")) {
    for (const Json& post : *posts) {
      if (news_ui::flag_key(post, "published")) newest = std::max(newest, news_ui::integer_key(post, "publishedAt"));
    }
  }
  return newest;
}

// Marks the running app first and the settings file afterwards, so the caller can refresh the dot
// at once without waiting for the disk.
void raise_seen(const app::AppPtr& app, Ui& ui, std::int64_t at) {
  app::mark_news_seen(*app, at);
  // The file is read and written on a worker; the kept mark already holds.
  widgets::background(
      ui,
      [data_dir = app->env().data_dir, at] {
        // The larger value wins, so the stored mark cannot go back: with 500 in the file, opening
        // a post from 300 leaves 500.
        return dori_core::settings::Settings::modify(
            data_dir, [at](dori_core::settings::Settings& s) { s.news_seen_at = std::max(s.news_seen_at, at); });
      },
      [](Ui&, const dori::Status& saved) {
        // A failed write is just logged; the mark in the running app is not taken back.
        if (!saved) log_info("Couldn't save the launcher settings: " + saved.error().text());
      });
}

void mark_all_seen(const app::AppPtr& app, Ui& ui, const Json& feed) { raise_seen(app, ui, newest_published(feed)); }

void mark_seen(Ui& ui, const Json& post) {
  const app::AppPtr app = app::app();
  app->set_page_fn(&show);
  raise_seen(app, ui, news_ui::integer_key(post, "publishedAt"));
  shell::nav_rail::refresh_news_dot(app, ui);
  const std::optional<Json> feed = app->news_feed();
  // Without a loaded feed the last argument is false; it takes a feed with its "owner" flag set to
  // make it true.
  view::open_post(ui, post, feed && news_ui::flag_key(*feed, "owner"));
  shell::nav_rail::set_active(app, ui, "news");
}

}  // namespace dori_launcher::screens::news
