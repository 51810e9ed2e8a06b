#include <gtest/gtest.h>

#include "dori/core/settings/settings.hpp"
#include "dori/system/settings.hpp"
#include "dori/system/time.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

TEST(SilenceChecks, AddsEachIdOnceInOrder) {
  dori::testsupport::TempDir data;
  ASSERT_TRUE(dori_system::settings::silence_checks(data.path(), {"memory", "java", "memory"}).ok());
  ASSERT_TRUE(dori_system::settings::silence_checks(data.path(), {"java", "disk"}).ok());
  EXPECT_EQ(dori_core::settings::Settings::load(data.path()).silenced_checks,
            (std::vector<std::string>{"memory", "java", "disk"}));
}

TEST(UtcTimestamp, Form) {
  EXPECT_EQ(dori_system::time::utc_timestamp(1'741'338'303'042), "2025-03-07T09:05:03.042Z");
  EXPECT_EQ(dori_system::time::utc_timestamp(-5), "1970-01-01T00:00:00.000Z");
}

}  // namespace
