// The effect image cache: its bound in bytes and the order it lets go in.

#include "dori/ui/effects/cache.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dori_ui::effects {
namespace {

constexpr std::uint32_t kCachedSide = 100;
constexpr std::uint64_t kCachedBytes = std::uint64_t{kCachedSide} * kCachedSide * 4;

CachedPicture square_record(std::uint32_t side) {
  std::optional<image::Image> picture =
      image::Image::from_argb(side, side, std::vector<std::uint32_t>(std::size_t{side} * side, 0xFF336699u));
  return {std::move(*picture), side, side, next_picture_serial()};
}

std::string cache_test_key(std::size_t i) { return "cache-test@" + std::to_string(i); }

// Twice as many pictures as the bound holds, the first used again after
// each insert (as a shown look's card is asked for again and again): the
// pictures stay within the bound, the first and the newest are kept and
// the ones not used since they came go, the oldest first.
TEST(EffectImageCache, HoldsItsBoundInBytesLettingGoOfTheLeastRecentlyUsed) {
  const std::size_t fits = kCacheBoundBytes / kCachedBytes;
  ASSERT_GT(fits, 10u);
  for (std::size_t i = 0; i < 2 * fits; ++i) {
    cache_insert(cache_test_key(i), square_record(kCachedSide));
    ASSERT_TRUE(cache_get(cache_test_key(0))) << "after picture " << i;
    EXPECT_LE(cache_bytes(), kCacheBoundBytes) << "after picture " << i;
  }
  EXPECT_EQ(cache_bytes(), fits * kCachedBytes);
  for (std::size_t i = 1; i <= fits; ++i) EXPECT_FALSE(cache_get(cache_test_key(i))) << "picture " << i << " stayed";
  for (std::size_t i = fits + 1; i < 2 * fits; ++i) EXPECT_TRUE(cache_get(cache_test_key(i))) << "picture " << i;
  EXPECT_TRUE(cache_get(cache_test_key(0)));
}

// A picture larger than the whole bound is handed back but not kept, and
// what the cache held stays; under a kept key it replaces what was there.
TEST(EffectImageCache, APictureLargerThanTheBoundIsNotKept) {
  cache_insert("cache-test@kept", square_record(kCachedSide));
  const std::uint64_t before = cache_bytes();
  const std::uint32_t large = 1900;  // 14.4 MB
  ASSERT_GT(std::uint64_t{large} * large * 4, kCacheBoundBytes);
  EXPECT_FALSE(cache_insert("cache-test@large", square_record(large)));
  EXPECT_FALSE(cache_get("cache-test@large"));
  EXPECT_EQ(cache_bytes(), before);
  EXPECT_TRUE(cache_get("cache-test@kept"));
  const CachedPicture again = square_record(kCachedSide);
  const std::optional<CachedPicture> replaced = cache_insert("cache-test@kept", again);
  ASSERT_TRUE(replaced);
  EXPECT_NE(replaced->serial, again.serial);
  EXPECT_EQ(cache_get("cache-test@kept")->serial, again.serial);
  EXPECT_EQ(cache_bytes(), before);
}

}  // namespace
}  // namespace dori_ui::effects
