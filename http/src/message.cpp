/*
 * Builds GET and POST requests, finds headers by name without regard to ASCII case, and turns a
 * response's body into text through the lossy UTF-8 conversion.
 */
#include "dori/net/http.hpp"
#include "dori/utf8.hpp"
#include "url.hpp"

namespace dori_net::http {

// When a name occurs more than once, the first entry wins; the result is a copy.
std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (detail::equals_ignore_case(key, name)) return value;
  }
  return std::nullopt;
}

Request Request::get(std::string url) {
  Request req;
  req.url = std::move(url);
  return req;
}

Request Request::post(std::string url, std::string body, std::string content_type) {
  Request req;
  req.method = "POST";
  req.url = std::move(url);
  req.body = std::move(body);
  req.header("Content-Type", std::move(content_type));
  return req;
}

std::string read_body_string(const Response& response) { return dori::utf8::lossy(response.body); }

}  // namespace dori_net::http
