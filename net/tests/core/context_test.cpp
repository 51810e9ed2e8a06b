// The tour flags from the launcher properties (given here as their
// environment variables, so no other test sees them).

#include "dori/net/core/context.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/scoped_env.hpp"

namespace dori_net::core {
namespace {

using dori::testsupport::ScopedEnv;

TEST(TourFlagsTest, ReadFromTheLauncherProperties) {
  {
    // An empty value still switches the tour on: being set is what counts. The sale flag needs a
    // true value in any case, so "TRUE" works and "yes" does not.
    ScopedEnv tour("DORI_LAUNCHER_TOUR", "");
    ScopedEnv owned("DORI_TOUR_OWNED", " a , ,b,");
    ScopedEnv sale("DORI_TOUR_SALE", "TRUE");
    ScopedEnv not_owner("DORI_TOUR_NOT_OWNER", "yes");
    ScopedEnv day("DORI_ADVENT_DAY", " 5 ");
    const TourFlags flags = tour_flags_from_properties();
    EXPECT_TRUE(flags.on);
    EXPECT_FALSE(flags.real_store);
    // The list is split at commas, trimmed, and blank entries are dropped, leaving two of the four
    // pieces.
    EXPECT_EQ(flags.owned, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(flags.sale);
    EXPECT_FALSE(flags.not_owner);
    // The day is passed on untrimmed; reading it as a number is left to its user.
    EXPECT_EQ(flags.advent_day, " 5 ");
  }
  // The scoped variables ended with the block above, so this reads the defaults.
  const TourFlags none = tour_flags_from_properties();
  EXPECT_FALSE(none.on);
  EXPECT_TRUE(none.owned.empty());
  EXPECT_FALSE(none.skin);
  EXPECT_FALSE(none.arcade_relay_port);
}

TEST(TourFlagsTest, TheSkinAndTheArcadeRelay) {
  ScopedEnv skin("DORI_TOUR_SKIN", "Steve");
  ScopedEnv relay("DORI_ARCADE_RELAY", "relay.example");
  EXPECT_EQ(tour_flags_from_properties().skin, "Steve");
  EXPECT_EQ(tour_flags_from_properties().arcade_relay, "relay.example");
  struct Case {
    const char* value;
    std::optional<std::uint16_t> port;
  };
  // A port is digits with an optional plus sign, within 0 to 65535. Anything else, such as a
  // leading space or 65536, gives no port instead of a wrapped or clamped one.
  for (const Case& c : {Case{"25565", 25565}, Case{"+80", 80}, Case{"0", 0}, Case{"65535", 65535},
                        Case{"70000", std::nullopt}, Case{"65536", std::nullopt}, Case{"", std::nullopt},
                        Case{"+", std::nullopt}, Case{"-1", std::nullopt}, Case{" 80", std::nullopt},
                        Case{"8o", std::nullopt}}) {
    ScopedEnv port("DORI_ARCADE_RELAY_PORT", c.value);
    EXPECT_EQ(tour_flags_from_properties().arcade_relay_port, c.port) << c.value;
  }
}

}  // namespace
}  // namespace dori_net::core
