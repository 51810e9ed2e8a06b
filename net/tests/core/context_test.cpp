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
    ScopedEnv tour("DORI_LAUNCHER_TOUR", "");
    ScopedEnv owned("DORI_TOUR_OWNED", " a , ,b,");
    ScopedEnv sale("DORI_TOUR_SALE", "TRUE");
    ScopedEnv not_owner("DORI_TOUR_NOT_OWNER", "yes");
    ScopedEnv day("DORI_ADVENT_DAY", " 5 ");
    const TourFlags flags = tour_flags_from_properties();
    EXPECT_TRUE(flags.on);
    EXPECT_FALSE(flags.real_store);
    EXPECT_EQ(flags.owned, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(flags.sale);
    EXPECT_FALSE(flags.not_owner);
    EXPECT_EQ(flags.advent_day, " 5 ");
  }
  const TourFlags none = tour_flags_from_properties();
  EXPECT_FALSE(none.on);
  EXPECT_TRUE(none.owned.empty());
}

}  // namespace
}  // namespace dori_net::core
