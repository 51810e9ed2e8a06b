/*
 * Checks which hosts count as loopback, how a host is cut out of an authority, and how long a UI
 * thread mark lasts. The three checks are independent and share no state.
 */
#include "dori/guards.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(Guards, LoopbackHostsAreThisMachineOnly) {
  struct Case {
    std::string_view host;
    bool loopback;
  };
  for (const Case& c : {Case{"localhost", true}, Case{"127.0.0.1", true}, Case{"127.4.5.6", true},
                        Case{"::1", true}, Case{"[::1]", true}, Case{"128.0.0.1", false}, Case{"10.0.0.1", false},
                        Case{"0.0.0.0", false}, Case{"::", false}, Case{"::ffff:127.0.0.1", false},
                        Case{"localhost.example.invalid", false}, Case{"example.invalid", false}, Case{"", false}}) {
    EXPECT_EQ(dori::guards::is_loopback_host(c.host), c.loopback) << c.host;
  }
}

TEST(Guards, AuthorityHostLeavesPortAndUserOut) {
  struct Case {
    std::string_view authority;
    std::string_view host;
  };
  // A bare ::1 must come back whole: its last colon does not introduce a port.
  for (const Case& c : {Case{"127.0.0.1:8080", "127.0.0.1"}, Case{"[::1]:25565", "::1"}, Case{"::1", "::1"},
                        Case{"user:pass@example.invalid:1", "example.invalid"}, Case{"localhost", "localhost"}}) {
    EXPECT_EQ(dori::guards::authority_host(c.authority), c.host) << c.authority;
  }
}

TEST(Guards, TheUiThreadMarkHoldsOnlyWhileItLives) {
  EXPECT_FALSE(dori::thread::on_ui_thread());
  {
    const auto outer = dori::thread::mark_ui_thread();
    {
      const auto inner = dori::thread::mark_ui_thread();
      EXPECT_TRUE(dori::thread::on_ui_thread());
    }
    // Marks nest: ending the inner one must not clear the outer one.
    EXPECT_TRUE(dori::thread::on_ui_thread());
  }
  EXPECT_FALSE(dori::thread::on_ui_thread());
}

}  // namespace
