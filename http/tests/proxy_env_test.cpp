/*
 * Feeds made-up environments to read_proxy_env through a lookup function instead of the process's
 * own variables, then checks which proxy proxy_for picks for a URL of each scheme and which hosts
 * are to be skipped.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "proxy_env.hpp"

namespace dori_net::http::detail {
namespace {

using Vars = std::map<std::string, std::string>;

ProxyEnv read(const Vars& vars) {
  return read_proxy_env([&](const char* name) -> const char* {
    // Null for an unset variable and "" for an empty one stay apart. The pointer leads into vars,
    // which must outlive the call.
    const auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  });
}

// Which proxy each scheme takes from which variables, as libcurl itself
// would read them.
TEST(ProxyEnv, EachSchemeTakesItsOwnVariableElseTheOneForAll) {
  struct Case {
    const char* what;
    Vars vars;
    const char* http;
    const char* https;
  };
  // An expected "" stands for no proxy. In the last row https_proxy is set but empty, so https
  // does not fall back to all_proxy, while http does.
  const Case cases[] = {
      {"none", {}, "", ""},
      {"all only", {{"ALL_PROXY", "socks5://a:1"}}, "socks5://a:1", "socks5://a:1"},
      {"lower case all first", {{"all_proxy", "http://l:1"}, {"ALL_PROXY", "http://u:1"}}, "http://l:1", "http://l:1"},
      {"http's own", {{"http_proxy", "http://h:1"}, {"all_proxy", "http://a:1"}}, "http://h:1", "http://a:1"},
      {"HTTP_PROXY is not read", {{"HTTP_PROXY", "http://h:1"}}, "", ""},
      {"https in either case", {{"HTTPS_PROXY", "http://s:1"}}, "", "http://s:1"},
      {"lower case https first", {{"https_proxy", "http://l:1"}, {"HTTPS_PROXY", "http://u:1"}}, "", "http://l:1"},
      {"an empty own is none", {{"https_proxy", ""}, {"all_proxy", "http://a:1"}}, "http://a:1", ""},
  };
  for (const Case& c : cases) {
    const ProxyEnv env = read(c.vars);
    EXPECT_EQ(proxy_for(env, "http://example.test/x"), c.http) << c.what;
    EXPECT_EQ(proxy_for(env, "https://example.test/x"), c.https) << c.what;
  }
}

TEST(ProxyEnv, TheHostsToSkipInEitherCase) {
  EXPECT_EQ(read({}).no_proxy, std::nullopt);
  EXPECT_EQ(read({{"NO_PROXY", "localhost"}}).no_proxy, "localhost");
  EXPECT_EQ(read({{"no_proxy", "a"}, {"NO_PROXY", "b"}}).no_proxy, "a");
}

}  // namespace
}  // namespace dori_net::http::detail
