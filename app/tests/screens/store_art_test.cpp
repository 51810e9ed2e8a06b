/*
 * Checks the sizes and keys of pet frames, the in-memory cache of card pictures and the writer
 * that stores cards as PNG files. The cache tests insert one-pixel pictures and look at which keys
 * are left afterwards. The writer tests each work in a temporary folder of their own and judge the
 * result by the files found there, so no state passes between tests.
 */
#include "dori/launcher/screens/store/art.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::screens::store::art {
namespace {

dori_ui::image::Image one_pixel(std::uint32_t argb) { return *dori_ui::image::Image::from_argb(1, 1, {&argb, 1}); }

TEST(PetSheet, FrameSizeBySize) {
  const struct {
    double size;
    int frame;
  } cases[] = {{400, 352}, {320, 352}, {300, 352}, {200, 176}, {150, 176}, {120, 176},
               {101, 152}, {117.3, 176}, {100, 150}, {50, 75}};
  for (const auto& c : cases) EXPECT_EQ(pet_frame_size(c.size), c.frame) << c.size;
  EXPECT_EQ(pet_key("cat", 176), "cat@176");
}

TEST(CardCache, EmptiesOnlyWhenANewKeyMeetsAFullCache) {
  CardCache cache;
  for (std::size_t i = 0; i < CardCache::kLimit; ++i) cache.insert("card" + std::to_string(i), one_pixel(0xFF000000u));
  cache.insert("card7", one_pixel(0xFFFFFFFFu));  // already there: replaced, nothing emptied
  EXPECT_EQ(cache.size(), CardCache::kLimit);
  ASSERT_NE(cache.find("card7"), nullptr);
  // A new key in a full cache drops all the old entries rather than just one, so the new picture
  // is the only one left.
  cache.insert("new", one_pixel(0xFF00FF00u));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_NE(cache.find("new"), nullptr);
}

TEST(CardCache, DiskWriterMakesFoldersAndReplacesTheFile) {
  dori::testsupport::TempDir dir;
  const std::filesystem::path target = dir.path() / "cards" / "deep" / "cape@200x300.png";
  ASSERT_TRUE(write_card_png(one_pixel(0xFFFF0000u), target));
  const auto first = std::filesystem::file_size(target);
  // The second picture has another width, so both the changed file size and the decoded width of 2
  // show that the old content was replaced.
  ASSERT_TRUE(write_card_png(*dori_ui::image::Image::from_argb(2, 1, std::vector<std::uint32_t>{0xFF0000FFu, 0xFF00FF00u}), target));
  EXPECT_NE(std::filesystem::file_size(target), first);
  const auto files = std::distance(std::filesystem::directory_iterator(target.parent_path()), {});
  EXPECT_EQ(files, 1) << "no temporary file is left beside the picture";
  const std::string bytes = dori::testsupport::read_file(target);
  const std::optional<dori_ui::image::Image> back = dori_ui::image::decode(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, dori_canvas::codec::kOwnPicture);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 2.0);
}

// With a limit of 3, five writes must leave card2, card3 and card4. Age is judged by the files'
// write time, which the loop sets back to 10 hours for card0 and 7 for card3; card4 keeps its
// fresh time and is the newest.
TEST(CardCache, DiskWriterKeepsTheNewestFilesOfTheFolder) {
  dori::testsupport::TempDir dir;
  const auto at = [&](int i) { return dir.path() / ("card" + std::to_string(i) + ".png"); };
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(write_card_png(one_pixel(0xFFFF0000u), at(i), 3));
    // Each file is older than the next whatever the file system's clock grain.
    std::filesystem::last_write_time(at(i), std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - i));
  }
  ASSERT_TRUE(write_card_png(one_pixel(0xFFFF0000u), at(4), 3));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(std::filesystem::exists(at(i)), i >= 2) << i;
}

// The @ closes the name. Without it the prefix "lib:abc" would also remove "lib:abcd@120x120", the
// picture of another item.
TEST(CardCache, ForgettingAPrefixKeepsLongerNames) {
  CardCache cache;
  for (const char* key : {"lib:abc@120x120", "lib:abc@96x96", "lib:abcd@120x120", "lib:ab@1x1"}) {
    cache.insert(key, one_pixel(0xFF000000u));
  }
  cache.forget_prefixed("lib:abc@");
  EXPECT_FALSE(cache.contains("lib:abc@120x120"));
  EXPECT_FALSE(cache.contains("lib:abc@96x96"));
  EXPECT_TRUE(cache.contains("lib:abcd@120x120"));
  EXPECT_TRUE(cache.contains("lib:ab@1x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::store::art
