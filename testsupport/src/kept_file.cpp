/*
 * Checks that a save doesn't destroy a file it can't parse. While all the names for a kept copy
 * are taken, the save must fail and leave everything as it was; once one is free, it must succeed
 * and leave the damaged bytes under that name.
 */
#include "dori/testsupport/kept_file.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori::testsupport {

void expect_unusable_file_kept(const std::filesystem::path& file, const std::function<bool()>& save,
                               const std::string& what) {
  constexpr std::int64_t kNowMs = 1772373909000;
  constexpr const char* kDamaged = R"({"cut off": )";
  FakeClock clock;
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(kNowMs)));
  write_file(file, kDamaged);
  // The first name and the 99 numbered after it, as the saves try them.
  const std::string stem = file.string() + ".broken-" + std::to_string(kNowMs);
  for (int n = 0; n < 100; ++n) write_file(n == 0 ? stem : stem + "-" + std::to_string(n), "taken");

  EXPECT_FALSE(save()) << what << ": no name was free to keep the file under";
  EXPECT_EQ(read_file(file), kDamaged) << what;
  EXPECT_EQ(kept_aside(file), std::vector<std::string>(100, "taken")) << what;

  // Only the hundredth name is freed, so the save has to try past the 99 taken ones to succeed.
  const std::string last = stem + "-99";
  std::filesystem::remove(last);
  EXPECT_TRUE(save()) << what;
  EXPECT_NE(read_or_empty(file), kDamaged) << what;
  EXPECT_EQ(read_or_empty(last), kDamaged) << what;
}

}  // namespace dori::testsupport
