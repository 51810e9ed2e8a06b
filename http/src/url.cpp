/*
 * Works on URLs as plain text, without a full parse. redirect_target builds on resolve_location,
 * which in turn uses origin to find where the path starts.
 */
#include "url.hpp"

#include <algorithm>

namespace dori_net::http::detail {

// The result is a view into url and lives no longer than that text.
std::string_view origin(std::string_view url) {
  auto scheme_end = url.find("://");
  auto from = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  auto slash = url.find('/', from);
  return slash == std::string_view::npos ? url : url.substr(0, slash);
}

bool acceptable_url(std::string_view url) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) return false;
  return url.find_first_of(" \"<>{|}\\^`") == std::string_view::npos;
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The four-iterator form also compares lengths, so a prefix is not equal to a longer name.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string resolve_location(std::string_view current, std::string_view location) {
  if (location.starts_with("http://") || location.starts_with("https://")) return std::string(location);
  if (location.starts_with("//")) {
    auto scheme_end = current.find("://");
    auto scheme = scheme_end == std::string_view::npos ? std::string_view{} : current.substr(0, scheme_end + 3);
    return std::string(scheme).append(location.substr(2));
  }
  auto base = origin(current);
  if (location.starts_with("/")) return std::string(base).append(location);

  auto path_end = current.find_first_of("?#");
  if (path_end == std::string_view::npos) path_end = current.size();
  auto last_slash = current.substr(0, path_end).rfind('/');
  if (last_slash != std::string_view::npos && last_slash >= base.size()) {
    return std::string(current.substr(0, last_slash + 1)).append(location);
  }
  return std::string(current.substr(0, path_end)).append("/").append(location);
}

std::optional<std::string> redirect_target(std::string_view current, std::string_view location) {
  auto target = resolve_location(current, location);
  // Tested on the resolved text, so relative locations are judged by the scheme they inherit.
  if (current.starts_with("https:") && target.starts_with("http:")) return std::nullopt;
  return target;
}

}  // namespace dori_net::http::detail
