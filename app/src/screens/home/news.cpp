/*
 * Helpers for the news cards: they choose the posts to show, check colour texts and put a post's
 * time into words. Malformed feed data yields an empty list or is skipped instead of raising an
 * error.
 */
#include "dori/launcher/screens/home/news.hpp"

#include <array>
#include <chrono>
#include <ctime>
#include <string>

#include "dori/clock.hpp"
#include "dori/launcher/common/dates.hpp"

namespace dori_launcher::screens::home::news {

namespace {

constexpr std::size_t kLatestPosts = 5;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Days since 1970-01-01 of the calendar date in `local`; none for a year
// beyond the calendar's range.
std::optional<std::int64_t> day_number(const std::tm& local) {
  const long long year = static_cast<long long>(local.tm_year) + 1900;
  // Checked before the conversion below, since std::chrono::year cannot represent years outside
  // this range.
  if (year < static_cast<int>(std::chrono::year::min()) || year > static_cast<int>(std::chrono::year::max())) {
    return std::nullopt;
  }
  // A tm counts months from 0 and years from 1900, hence the two offsets.
  const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(year)},
                                         std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                         std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  return std::chrono::sys_days{date}.time_since_epoch().count();
}

}  // namespace

// Keeps the feed's own order without sorting; unpublished posts do not count towards the limit.
std::vector<dori_core::Json> latest_post(const dori_core::Json& feed) {
  std::vector<dori_core::Json> posts;
  if (!feed.is_object()) return posts;
  const auto list = feed.find("posts");
  if (list == feed.end() || !list->is_array()) return posts;
  for (const dori_core::Json& post : *list) {
    if (posts.size() == kLatestPosts) break;
    if (!post.is_object()) continue;
    const auto published = post.find("published");
    if (published != post.end() && *published == true) posts.push_back(post);
  }
  return posts;
}

std::optional<std::string> is_hex_colour(std::string_view text) {
  // The length is tested first, so an empty text is never indexed. Short forms such as "#fff" are
  // refused.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  for (const char c : text.substr(1)) {
    if (!is_hex_digit(c)) return std::nullopt;
  }
  return std::string(text);
}

std::string format_date(std::int64_t millis) {
  if (millis <= 0) return "Draft";
  const std::optional<std::tm> posted = dates::local_time(millis);
  const std::optional<std::tm> today = dates::local_time(dori::clock::now_millis());
  if (!posted || !today) return "Draft";
  const std::optional<std::int64_t> posted_day = day_number(*posted);
  const std::optional<std::int64_t> today_day = day_number(*today);
  if (!posted_day || !today_day) return "Draft";
  // Compares local calendar days and not spans of 24 hours: a post from 23:50 read at 00:10 is
  // "Yesterday".
  const std::int64_t days = *today_day - *posted_day;
  if (days == 0) return "Today";
  if (days == 1) return "Yesterday";
  if (days >= 2 && days <= 6) return std::to_string(days) + " days ago";
  // Reached for posts seven or more days old and for dates in the future, where the difference is
  // negative.
  return std::to_string(posted->tm_mday) + " " + std::string(dates::month_abbreviation(posted->tm_mon)) + " " +
         std::to_string(posted->tm_year + 1900);
}

}  // namespace dori_launcher::screens::home::news
