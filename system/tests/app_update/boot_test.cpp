/*
 * Checks how the starter reads a stored attempt count and which of its arguments it passes on.
 */
#include <gtest/gtest.h>

#include "dori/system/app_update/boot.hpp"

namespace {

namespace au = dori_system::app_update;

TEST(BootParts, AttemptCounts) {
  // 4294967295 is the largest uint32_t, so one more must give nothing instead of wrapping to 0.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"3", 3},      {"+7", 7},          {" 12\n", 12},       {"4294967295", 4294967295u},
      {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt}, {"-1", std::nullopt},
      {"1a", std::nullopt}, {"4294967296", std::nullopt},
  };
  for (const auto& [text, count] : cases) EXPECT_EQ(au::parse_attempt_count(text), count) << text;
}

TEST(BootParts, ForwardedArguments) {
  // "--engine=java" is dropped, but a bare "--engine" has no value attached and must pass through.
  const std::vector<std::string> args = {"--launch", "P", "--app-hop=1", "--installed-exe=/x", "-Ddori.fromJava=true",
                                         "-Ddori.installedJava=/j", "--engine=java", "-Ddori.dev=true", "--engine"};
  EXPECT_EQ(au::forwarded_args(args), (std::vector<std::string>{"--launch", "P", "-Ddori.dev=true", "--engine"}));
}

}  // namespace
