// The effect layer cache's byte budget: the least recently used pictures
// leave first; entries without a picture cost nothing.

#include "dori/ui/ui/layer_cache.hpp"

#include <gtest/gtest.h>

namespace dori_ui::ui {
namespace {

using node::NodeId;

// An entry with a 10 by 10 picture (400 bytes) last used at `frame`.
LayerCacheEntry picture(std::uint64_t frame) {
  LayerCacheEntry e;
  e.image = dori_canvas::gfx::Image::create(10, 10);
  e.last_used = frame;
  return e;
}

TEST(LayerCacheBudget, TheLeastRecentlyUsedPicturesLeaveFirst) {
  LayerCache cache;
  cache.set_budget(1000);
  const NodeId a{1, 1}, b{2, 1}, c{3, 1}, marker{4, 1};
  cache.insert(a, picture(1));
  cache.insert(b, picture(2));
  LayerCacheEntry live;
  live.last_used = 0;
  cache.insert(marker, live);
  cache.get_mut(a)->last_used = 3;
  EXPECT_EQ(cache.bytes(), 800u);

  cache.insert(c, picture(4));
  EXPECT_EQ(cache.get(b), nullptr) << "the least recently used picture";
  EXPECT_NE(cache.get(a), nullptr);
  EXPECT_NE(cache.get(c), nullptr);
  EXPECT_NE(cache.get(marker), nullptr) << "costs nothing, so it stays";
  EXPECT_EQ(cache.bytes(), 800u);

  // Replacing an entry counts the new picture only.
  cache.insert(a, picture(5));
  EXPECT_EQ(cache.bytes(), 800u);
  EXPECT_NE(cache.get(c), nullptr);

  cache.set_budget(500);
  EXPECT_EQ(cache.get(c), nullptr) << "a smaller budget drops at once";
  EXPECT_NE(cache.get(a), nullptr);
  EXPECT_EQ(cache.bytes(), 400u);

  cache.sweep(5 + 240);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
}  // namespace dori_ui::ui
