/*
 * Checks a cache that limits the summed weight of its entries and drops the least recently used
 * ones. Calls that remove entries hand their values back, so the tests compare the returned
 * numbers and then the remaining byte count.
 */
#include "dori/lru_bytes.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dori {
namespace {

using Cache = LruBytes<std::string, std::shared_ptr<const int>>;

std::shared_ptr<const int> value(int v) { return std::make_shared<const int>(v); }

std::vector<int> values(const std::vector<std::shared_ptr<const int>>& out) {
  std::vector<int> seen;
  for (const auto& v : out) seen.push_back(*v);
  return seen;
}

TEST(LruBytes, TheLeastRecentlyUsedGoFirstUntilTheRestFit) {
  Cache cache(100);
  EXPECT_TRUE(cache.insert("a", value(1), 40).empty());
  EXPECT_TRUE(cache.insert("b", value(2), 40).empty());
  // A find counts as a use and moves a ahead of b. Inserting c then takes 80 bytes to 120, and
  // dropping b alone brings it back to 80.
  ASSERT_TRUE(cache.find("a")) << "a is now the most recent";
  EXPECT_EQ(values(cache.insert("c", value(3), 40)), std::vector<int>{2}) << "b was used last";
  EXPECT_TRUE(cache.contains("a"));
  EXPECT_EQ(cache.bytes(), 80u);
  // 80 + 90 is 170; without a it is 130, without c it is 90 and fits. That a still goes first
  // shows that the contains call above did not count as a use.
  EXPECT_EQ(values(cache.insert("d", value(4), 90)), (std::vector<int>{1, 3})) << "a and c go, oldest first";
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.bytes(), 90u);
  EXPECT_LE(cache.bytes(), cache.budget());
}

TEST(LruBytes, AReplacedKeyIsWeighedAgainAndAnEntryPastTheBudgetIsNotKept) {
  Cache cache(100);
  (void)cache.insert("a", value(1), 30);
  // The old weight is taken off before the new one is added, giving 60 and not 90, and the
  // replaced value is returned like an evicted one.
  EXPECT_EQ(values(cache.insert("a", value(2), 60)), std::vector<int>{1});
  EXPECT_EQ(cache.bytes(), 60u);
  // find returns a pointer to the stored shared_ptr, hence the two dereferences; a missing key
  // gives null.
  EXPECT_EQ(**cache.find("a"), 2);
  EXPECT_EQ(values(cache.insert("huge", value(3), 101)), std::vector<int>{3}) << "handed back at once";
  EXPECT_FALSE(cache.contains("huge"));
  EXPECT_TRUE(cache.contains("a")) << "nothing else went for it";
  EXPECT_EQ(cache.find("none"), nullptr);
}

TEST(LruBytes, ErasedEntriesGiveBackTheirBytes) {
  Cache cache(100);
  (void)cache.insert("store:a", value(1), 10);
  (void)cache.insert("store:b", value(2), 20);
  (void)cache.insert("lib:c", value(3), 30);
  EXPECT_EQ(values(cache.erase("store:b")), std::vector<int>{2});
  EXPECT_TRUE(cache.erase("store:b").empty());
  // Only store:a still matches, as store:b is gone, which leaves the 30 bytes of lib:c.
  EXPECT_EQ(values(cache.erase_if([](const std::string& key) { return key.starts_with("store:"); })),
            std::vector<int>{1});
  EXPECT_EQ(cache.bytes(), 30u);
  EXPECT_EQ(values(cache.clear()), std::vector<int>{3});
  EXPECT_TRUE(cache.empty());
  EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
}  // namespace dori
