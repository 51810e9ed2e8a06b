/*
 * Reads the proxy variables through a lookup function, keeps one copy for the whole process, and
 * picks the proxy for a URL from it.
 */
#include "proxy_env.hpp"

#include <cstdlib>

namespace dori_net::http::detail {
namespace {

// The order of names is their precedence. A variable set to an empty text counts as set, so it
// ends the search.
std::optional<std::string> first_set(const std::function<const char*(const char*)>& get,
                                     std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (const char* value = get(name)) return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

ProxyEnv read_proxy_env(const std::function<const char*(const char*)>& get) {
  ProxyEnv env;
  // HTTP_PROXY in capitals is left alone: a CGI program's request header
  // would set it.
  env.http = first_set(get, {"http_proxy"});
  env.https = first_set(get, {"https_proxy", "HTTPS_PROXY"});
  env.all = first_set(get, {"all_proxy", "ALL_PROXY"});
  env.no_proxy = first_set(get, {"no_proxy", "NO_PROXY"});
  return env;
}

const ProxyEnv& process_proxy_env() {
  static const ProxyEnv env = read_proxy_env([](const char* name) { return std::getenv(name); });
  return env;
}

std::string proxy_for(const ProxyEnv& env, std::string_view url) {
  // A scheme's own variable wins even when its value is empty, which turns all_proxy off for that
  // scheme.
  const std::optional<std::string>& own = url.starts_with("https://") ? env.https : env.http;
  if (own) return *own;
  return env.all.value_or("");
}

}  // namespace dori_net::http::detail
