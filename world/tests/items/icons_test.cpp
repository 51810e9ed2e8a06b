// Item icons: the cache of a thread, the tile variants, the pins of every
// picture and two contact sheets. DORI_UPDATE_GOLDEN=1 writes the pins and
// the sheets anew; look at the sheets before committing them.

#include "dori/world/items/icons.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "canvas_support.hpp"
#include "dori/core/download/download.hpp"
#include "dori/world/items/table.hpp"

namespace {

namespace items = dori_world::items;
namespace testing_support = dori_world::testing;
using items::Pixels;

// Ascending, because the range scan below gathers its ids upwards and compares the two lists in
// order. The length counts too: 17 kinds give the 34 variant pins and the 17 columns of the
// variant sheet.
constexpr std::int32_t kGroundKinds[] = {1, 2, 3, 7, 8, 9, 13, 16, 17, 18, 32, 33, 34, 36, 37, 38, 40};

// Only the exact value "1" turns on rewriting; an unset variable, "0" or "true" leaves the tests
// comparing.
bool updating() {
  const char* update = std::getenv("DORI_UPDATE_GOLDEN");
  return update != nullptr && std::strcmp(update, "1") == 0;
}

std::string golden_path(const std::string& name) { return std::string(DORI_WORLD_GOLDEN_DIR) + "/" + name; }

// Starts at 1 because item_checked refuses id 0. The ascending order also fixes where each picture
// lands on the icon sheet.
std::vector<std::int32_t> defined_ids() {
  std::vector<std::int32_t> ids;
  for (std::uint32_t id = 1; id < items::kIds; ++id) {
    if (items::item_checked(id) != nullptr) ids.push_back(static_cast<std::int32_t>(id));
  }
  return ids;
}

// The pixels as bytes, each word with its alpha first.
std::string pixel_bytes(const Pixels& p) {
  std::string bytes;
  for (std::uint32_t px : p) {
    // Shifting, rather than copying memory, gives the same bytes on a machine of either byte
    // order: 0xFF8A5A3A becomes FF 8A 5A 3A. Another order here would change every pin.
    for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<char>((px >> shift) & 0xFF));
  }
  return bytes;
}

// Tests the whole word, so a pixel of alpha 0 that still carries a colour counts as painted.
bool transparent(const dori_canvas::image::Image& image) {
  for (std::uint32_t px : image.pixels()) {
    if (px != 0) return false;
  }
  return true;
}

TEST(ItemIcons, ACacheHitHandsOutTheSameImage) {
  items::clear_caches();
  const items::Icon first = items::icon(3);
  const items::Icon again = items::icon(3);
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(first->width(), 16U);
  EXPECT_EQ(first->height(), 16U);
  // The handle in first is still held and read after the clear, so its image has to outlive the
  // cache entry. While it lives, the repainted image cannot land at the same address, which gives
  // the pointer comparison its meaning.
  items::clear_caches();
  const items::Icon repainted = items::icon(3);
  EXPECT_NE(repainted.get(), first.get());
  EXPECT_TRUE(std::equal(repainted->pixels().begin(), repainted->pixels().end(), first->pixels().begin()));
}

TEST(ItemIcons, EachThreadPaintsItsOwn) {
  const items::Icon mine = items::icon(6);
  const dori_canvas::image::Image* theirs = nullptr;
  // Only the address leaves the thread; it is compared and never followed, as the image may go
  // with its thread. The join puts the write to theirs before the read.
  std::thread([&] { theirs = items::icon(6).get(); }).join();
  EXPECT_NE(theirs, mine.get());
  EXPECT_EQ(items::icon(6).get(), mine.get());
}

TEST(ItemIcons, TilesOfTheGroundKindsShowTheVariantOfTheirCell) {
  // Both products of the hash are 0 in this cell, so it has variant 0, which is served from the
  // same cache entry as the plain icon.
  EXPECT_EQ(items::variant_at(0, 0), 0U);
  EXPECT_EQ(items::tile_icon(3, 0, 0).get(), items::icon(3).get());
  // Find two cells of variant 1 and one of variant 2.
  std::vector<std::pair<int, int>> ones;
  std::pair<int, int> two{-1, -1};
  for (int x = -20; x < 20 && (ones.size() < 2 || two.first == -1); ++x) {
    const std::uint32_t v = items::variant_at(x, 7);
    if (v == 1) ones.emplace_back(x, 7);
    if (v == 2) two = {x, 7};
  }
  // An ASSERT, because the lines below index ones[1].
  ASSERT_EQ(ones.size(), 2U);
  const items::Icon a = items::tile_icon(3, ones[0].first, ones[0].second);
  EXPECT_EQ(a.get(), items::tile_icon(3, ones[1].first, ones[1].second).get());
  EXPECT_EQ(a.get(), items::icon(1003).get());  // the key the variant is cached under
  EXPECT_NE(a.get(), items::icon(3).get());
  // paint_icon returns bare pixels, so this compares the content of the cached variant with a
  // direct painting, where the checks above compare only identity.
  const Pixels v1 = items::paint_icon(3, 1);
  EXPECT_TRUE(std::equal(v1.begin(), v1.end(), a->pixels().begin()));
  EXPECT_FALSE(std::equal(v1.begin(), v1.end(), items::icon(3)->pixels().begin()));
  const items::Icon b = items::tile_icon(3, two.first, two.second);
  EXPECT_NE(b.get(), a.get());
  EXPECT_NE(b.get(), items::icon(3).get());
  // The hash in 32-bit wrapping arithmetic, the sign bit cleared.
  EXPECT_EQ(items::variant_at(1, 0), 73856093U % 3);
  // -3 turns into 4294967293 and both products wrap modulo 2^32, to 0x989E6820 and 0xFC8A3E23.
  // Their XOR is 0x64145603, which leaves 2 when divided by 3.
  EXPECT_EQ(items::variant_at(100000, -3),
            ((100000U * 73856093U) ^ (static_cast<std::uint32_t>(-3) * 19349663U)) % 0x80000000U % 3);
}

TEST(ItemIcons, SeventeenGroundKindsHaveVariants) {
  std::vector<std::int32_t> kinds;
  // The range runs past both ends of the table, so negative ids and cache keys such as 1003 must
  // not pass for ground kinds.
  for (std::int32_t id = -70; id < 1100; ++id) {
    if (items::has_variants(id)) kinds.push_back(id);
  }
  EXPECT_EQ(kinds, std::vector<std::int32_t>(std::begin(kGroundKinds), std::end(kGroundKinds)));
}

TEST(ItemIcons, OtherTilesAlwaysShowThePlainIcon) {
  for (const std::int32_t id : {41, 4, 5, 0, 200}) {
    const items::Icon plain = items::icon(id);
    // For a ground kind these cells would show different pictures: (0, 0) has variant 0 and (1, 0)
    // variant 2. Comparing pointers demands the very same cached image.
    for (int x = -3; x < 3; ++x) {
      for (int y = -3; y < 3; ++y) EXPECT_EQ(items::tile_icon(id, x, y).get(), plain.get()) << id;
    }
  }
}

TEST(ItemIcons, IdsWithoutAPictureGiveATransparentIcon) {
  // 53, 200 and 255 are gaps in the table, -1 and 1000 lie outside it. Each must give a blank icon
  // that can be used at once, not a null one.
  for (const std::int32_t id : {0, 53, 200, 255, -1, 1000}) {
    const items::Icon none = items::icon(id);
    EXPECT_EQ(none->width(), 16U);
    EXPECT_EQ(none->pixels().size(), 256U);
    EXPECT_TRUE(transparent(*none)) << id;
  }
  for (const std::int32_t id : defined_ids()) EXPECT_FALSE(transparent(*items::icon(id))) << id;
}

TEST(ItemIcons, PaintingRepeatsAndVariantsRegrain) {
  // Two paintings in a row agree, so the grain must follow from the id and variant and not from a
  // generator that runs on between calls.
  EXPECT_EQ(items::paint_icon(8, 0), items::paint_icon(8, 0));
  EXPECT_NE(items::paint_icon(8, 1), items::paint_icon(8, 0));
  EXPECT_NE(items::paint_icon(8, 1), items::paint_icon(8, 2));
  // The tablets: one layout, each its own grain.
  const Pixels first = items::paint_icon(48, 0);
  for (const std::int32_t id : {49, 50, 51}) {
    const Pixels other = items::paint_icon(id, 0);
    EXPECT_NE(other, first) << id;
    // Only alpha is compared, since the colours may differ by grain while the shape may not.
    for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(other[i] >> 24, first[i] >> 24) << id;
  }
}

// Every picture pinned by the SHA-256 of its pixels, under its cache key.
TEST(ItemIcons, EveryPictureMatchesItsPin) {
  // The key is the id plus 1000 per variant, so kind 3 fills 3, 1003 and 2003. The ids stay far
  // below 1000, so no keys collide, and the map's order keeps the written file sorted.
  std::map<std::int32_t, std::string> got;
  for (const std::int32_t id : defined_ids()) got[id] = dori_core::download::sha256_hex(pixel_bytes(items::paint_icon(id, 0)));
  for (const std::int32_t id : kGroundKinds) {
    for (const std::uint32_t v : {1U, 2U}) {
      got[id + 1000 * static_cast<std::int32_t>(v)] = dori_core::download::sha256_hex(pixel_bytes(items::paint_icon(id, v)));
    }
  }
  // 98 is the number of defined ids (52 + 21 + 6 + 10 + 4 + 5) and 34 is two variants for 17
  // kinds. It stands before the update branch, so a wrong set of pictures is not written out as
  // pins.
  ASSERT_EQ(got.size(), 98U + 34U);
  const std::string file = golden_path("icon_pins.txt");
  if (updating()) {
    std::ofstream out(file);
    for (const auto& [key, sha] : got) out << key << ' ' << sha << '\n';
    GTEST_SKIP() << "wrote " << file;
  }
  // A missing file reads as no pins, and the count check below then fails and names the path.
  std::ifstream in(file);
  std::map<std::int32_t, std::string> pinned;
  std::int32_t key = 0;
  std::string sha;
  while (in >> key >> sha) pinned[key] = sha;
  ASSERT_EQ(pinned.size(), got.size()) << file;
  // The index operator adds an empty entry for a key the file lacks, so a swapped key shows up as
  // a mismatch under its own number.
  for (const auto& [k, digest] : got) EXPECT_EQ(digest, pinned[k]) << "icon key " << k;
}

// A sheet of pictures eight times their size on a neutral ground, `columns`
// to a row, one picture pixel between them; compared exactly.
void expect_sheet(const std::vector<Pixels>& pictures, std::uint32_t columns, const std::string& name) {
  constexpr std::uint32_t kScale = 8;
  // The 16 pixels of a picture plus one of ground on each side, in picture pixels.
  constexpr std::uint32_t kCell = 18;
  constexpr std::uint32_t kGround = 0xFF7C8591;
  // Rounds up so that a part-filled last row gets its space: 98 pictures in 10 columns need (98 +
  // 9) / 10 = 10 rows.
  const auto rows = static_cast<std::uint32_t>((pictures.size() + columns - 1) / columns);
  const std::uint32_t width = columns * kCell * kScale;
  const std::uint32_t height = rows * kCell * kScale;
  std::vector<std::uint32_t> sheet(static_cast<std::size_t>(width) * height, kGround);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // In picture pixels, with the margin added. With 10 columns, picture 11 sits in column 1 of
    // row 1, so cx is 19 and its first sheet pixel is at x = 152.
    const auto cx = static_cast<std::uint32_t>(i % columns) * kCell + 1;
    const auto cy = static_cast<std::uint32_t>(i / columns) * kCell + 1;
    for (std::uint32_t y = 0; y < 16 * kScale; ++y) {
      for (std::uint32_t x = 0; x < 16 * kScale; ++x) {
        const std::uint32_t px = pictures[i][(x / kScale) + 16 * (y / kScale)];
        const std::uint32_t a = px >> 24;
        if (a == 0) continue;
        std::uint32_t& out = sheet[(cy * kScale + y) * width + cx * kScale + x];
        // The sheet stays opaque whatever the picture's alpha. Alpha 0xCC of channel 0xFF over
        // ground 0x7C gives (255 * 204 + 124 * 51) / 255 = 228, rounded down; alpha 0xFF gives the
        // picture's own colour.
        std::uint32_t blended = 0xFF000000U;
        for (const int shift : {16, 8, 0}) {
          const std::uint32_t over = (px >> shift) & 0xFF;
          const std::uint32_t under = (out >> shift) & 0xFF;
          blended |= ((over * a + under * (255 - a)) / 255) << shift;
        }
        out = blended;
      }
    }
  }
  testing_support::expect_picture(sheet, width, height, name, 0);
}

TEST(ItemIcons, SheetOfEveryIconInIdOrder) {
  std::vector<Pixels> pictures;
  for (const std::int32_t id : defined_ids()) pictures.push_back(items::paint_icon(id, 0));
  expect_sheet(pictures, 10, "icons");
}

TEST(ItemIcons, SheetOfTheGroundVariants) {
  // A column per ground kind: the plain picture, then variants 1 and 2.
  std::vector<Pixels> pictures;
  // The variant is the outer loop, so with 17 pictures to a row each row holds one variant. The
  // column count must follow the length of kGroundKinds, or the kinds no longer line up.
  for (const std::uint32_t v : {0U, 1U, 2U}) {
    for (const std::int32_t id : kGroundKinds) pictures.push_back(items::paint_icon(id, v));
  }
  expect_sheet(pictures, 17, "icon_variants");
}

}  // namespace
