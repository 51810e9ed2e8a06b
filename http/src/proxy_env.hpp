#pragma once
// The proxies the environment names, read once: libcurl would read them
// again for every transfer, on whatever thread runs it, while another thread
// may be changing the environment (glibc's getenv takes no lock).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dori_net::http::detail {

struct ProxyEnv {
  std::optional<std::string> http;   // http_proxy (only in lower case)
  std::optional<std::string> https;  // https_proxy or HTTPS_PROXY
  std::optional<std::string> all;    // all_proxy or ALL_PROXY
  std::optional<std::string> no_proxy;  // no_proxy or NO_PROXY
};

// The variables as libcurl looks them up, through `get` (null: not set).
ProxyEnv read_proxy_env(const std::function<const char*(const char*)>& get);

// The process's, read at the first call.
const ProxyEnv& process_proxy_env();

// The proxy a transfer to the URL goes through, empty for none: the
// scheme's own, else the one for all schemes.
std::string proxy_for(const ProxyEnv& env, std::string_view url);

}  // namespace dori_net::http::detail
