#pragma once
// URL texts as the request core sees them: origins, redirect targets and the
// check every URL passes before it is sent.

#include <optional>
#include <string>
#include <string_view>

namespace dori_net::http::detail {

// Scheme, host and port: the text before the first "/" after "://".
std::string_view origin(std::string_view url);

// True when the URL starts with http:// or https:// and holds none of the
// characters a URI may not contain unescaped.
bool acceptable_url(std::string_view url);

// Header names compare without ASCII case.
bool equals_ignore_case(std::string_view a, std::string_view b);

// The location of a redirect resolved against the URL that answered it.
std::string resolve_location(std::string_view current, std::string_view location);

// Where a redirect from `current` to `location` leads; nothing when it would
// leave https for http.
std::optional<std::string> redirect_target(std::string_view current, std::string_view location);

}  // namespace dori_net::http::detail
