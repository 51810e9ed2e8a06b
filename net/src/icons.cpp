/*
 * Fetches icons over HTTP and keeps recent ones in memory. The entries form a list ordered by use,
 * with the latest at the back, and a mutex guards it but is not held during a download.
 */
#include "dori/net/icons.hpp"

#include <algorithm>
#include <chrono>

#include "dori/core/unicode_space.hpp"

namespace dori_net::icons {

std::vector<std::string> Icons::addresses() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& entry : entries_) out.push_back(entry.first);
  return out;
}

std::optional<std::string> icon(Icons& icons, std::string_view address) {
  if (dori_core::unicode_space::trim(address).empty()) return std::nullopt;
  {
    std::lock_guard lock(icons.mutex_);
    auto& entries = icons.entries_;
    auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == address; });
    if (found != entries.end()) {
      // Moves the hit to the back and shifts the later entries down by one, so the front stays the
      // least recently used.
      std::rotate(found, found + 1, entries.end());
      return entries.back().second;
    }
  }
  auto request = dori_net::http::Request::get(std::string(address));
  request.time_limit = std::chrono::seconds(15);
  request.body_limit = kMaxIconBytes;
  auto reply = dori_net::http::request(icons.agent_, std::move(request));
  if (!reply || reply->status >= 400) return std::nullopt;

  std::lock_guard lock(icons.mutex_);
  auto& entries = icons.entries_;
  // Another thread may have stored the same address during the download; removing it first
  // prevents a duplicate.
  std::erase_if(entries, [&](const auto& e) { return e.first == address; });
  const bool full = entries.size() >= kMaxEntries;
  // The body is copied into the list so that the return below can move the original out.
  entries.emplace_back(std::string(address), reply->body);
  // At the limit, the new entry takes the place of the one unused for longest, so the list does
  // not grow past kMaxEntries.
  if (full) entries.erase(entries.begin());
  return std::move(reply->body);
}

}  // namespace dori_net::icons
