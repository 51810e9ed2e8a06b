// Schematic previews: block looks by name, the isometric drawing (where a
// cube lands, the scale of large grids, the blend of one face), the grids of
// the three formats and the rules of their readers, bounds against damaged
// and hostile files, and the picture of a small house (golden; set
// DORI_UPDATE_GOLDEN=1 to write it anew).

#include "dori/launcher/screens/profile/schem_preview/schem_preview.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dori/testsupport/nbt_writer.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "memory_peak.hpp"
#include "paint/paint_fixture.hpp"
#include "screens/instance/schematic_files.hpp"

namespace dori_launcher::screens::instance::schem_preview {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using testing::Own;
using testing::Region;
using testing::Sponge;
using testing::write_schematic;

// ByName checks that minecraft:stone gives exactly this look, and the shading tests work out their
// expected numbers from 128 and 130.
constexpr BlockLook kStone{1, 128, 128, 130, 255};
// Stands for minecraft:gold_block: TheLaunchersOwnFormat draws a file naming that block and
// compares it with a grid of this look, so the two colours have to stay equal.
constexpr BlockLook kGold{1, 245, 206, 62, 255};
constexpr BlockLook kGlass{1, 180, 220, 235, 110};

// A grid of one look in every cell.
PreviewGrid filled(std::uint32_t nx, std::uint32_t ny, std::uint32_t nz, BlockLook look) {
  // The cast comes first so that the product is taken in size_t and can't wrap at 32 bits.
  return {std::vector<BlockLook>(static_cast<std::size_t>(nx) * ny * nz, look), nx, ny, nz};
}

// The columns and rows of the drawn pixels: [x0, x1) x [y0, y1).
struct Box {
  // Starts inside out, the low edges at the far side and the high ones at 0, so the first drawn
  // pixel sets all four. A blank picture keeps x0 > x1.
  int x0 = kPictureWidth, y0 = kPictureHeight, x1 = 0, y1 = 0;
  friend bool operator==(const Box&, const Box&) = default;
};
Box drawn_box(const std::vector<std::uint8_t>& pixels) {
  Box b;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      // The fourth byte of a pixel is its alpha. Whatever isn't fully clear counts as drawn, so a
      // translucent face widens the box too.
      if (pixels[(static_cast<std::size_t>(y) * kPictureWidth + x) * 4 + 3] == 0) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      // One past the pixel, since the high edges are exclusive: a lone pixel at column 5 gives [5,
      // 6).
      b.x1 = std::max(b.x1, x + 1);
      b.y1 = std::max(b.y1, y + 1);
    }
  }
  return b;
}
// Lets gtest print the edges when a comparison of two boxes fails.
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.x0 << ", " << b.x1 << ") x [" << b.y0 << ", " << b.y1 << ")";
}

// Four bytes a pixel, row by row: (17, 15) starts at (15 * 480 + 17) * 4 = 28,868. There is no
// range check, so x has to stay below 480 and y below 300.
std::array<std::uint8_t, 4> at(const std::vector<std::uint8_t>& pixels, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * kPictureWidth + x) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// The pixels a picture holds, for comparing two of them.
std::vector<std::uint32_t> argb(const std::optional<dori_ui::image::Image>& image) {
  // A missing picture becomes an empty list, so two missing pictures compare equal. A test that
  // needs a picture to exist has to assert that separately.
  return image ? image->to_argb() : std::vector<std::uint32_t>{};
}

// Several rows pair a name with a shorter word inside it that has another look: light_gray with
// gray, dark_oak with oak, cobblestone with stone, light_blue_concrete with light. The more
// specific one has to win. 150, 140, 130 is the look of a name that matches nothing, and
// properties in brackets don't count.
TEST(BlockLook, ByName) {
  const struct {
    const char* name;
    BlockLook look;
  } cases[] = {
      {"minecraft:air", {}},
      {"minecraft:cave_air", {}},
      {"barrier", {}},
      {"minecraft:light", {}},
      {"minecraft:structure_void[x=1]", {}},
      {"air_block", {1, 150, 140, 130, 255}},
      {"minecraft:light_blue_concrete[foo=bar]", {1, 58, 175, 217, 255}},
      {"minecraft:red_wool", {1, 170, 40, 35, 255}},
      {"minecraft:red_sandstone", {1, 216, 202, 154, 255}},
      {"minecraft:white_stained_glass_pane", {1, 230, 232, 232, 255}},
      {"minecraft:glass", kGlass},
      {"minecraft:bedrock", {1, 150, 140, 130, 255}},
      {"minecraft:oak_leaves", {1, 62, 118, 46, 255}},
      {"minecraft:cobblestone", {1, 118, 118, 118, 255}},
      {"minecraft:end_stone_bricks", {1, 220, 224, 164, 255}},
      {"minecraft:stone", kStone},
      {"minecraft:water[level=0]", {1, 55, 105, 220, 150}},
      {"minecraft:light_gray_carpet", {1, 142, 142, 134, 255}},
      {"minecraft:gray_carpet", {1, 68, 73, 78, 255}},
      {"Minecraft:STONE", {1, 150, 140, 130, 255}},  // the words are lower case
      {"mod:sub:stone", kStone},
      {"minecraft:dark_oak_planks", {1, 70, 46, 24, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(block_look(c.name), c.look) << c.name;
}

TEST(PreviewRender, OneCubeLandsInTheMiddleWithItsThreeShades) {
  const auto pixels = render_pixels(filled(1, 1, 1, kStone));
  ASSERT_TRUE(pixels);
  // The cube is centred on (240, 150). The top rhombus takes 22 rows and the sides another 22, so
  // the box is as high as it is wide.
  EXPECT_EQ(drawn_box(*pixels), (Box{218, 128, 262, 172})) << "a cube 44 px wide at s = 22";
  // Shading cuts the fraction off rather than rounding: 130 * 1.12 = 145.6 is stored as 145, and
  // 130 * 0.66 = 85.8 on the +x side as 85.
  EXPECT_EQ(at(*pixels, 240, 130), (std::array<std::uint8_t, 4>{143, 143, 145, 255})) << "top: x 1.12";
  EXPECT_EQ(at(*pixels, 225, 160), (std::array<std::uint8_t, 4>{107, 107, 109, 255})) << "towards +z: x 0.84";
  EXPECT_EQ(at(*pixels, 255, 160), (std::array<std::uint8_t, 4>{84, 84, 85, 255})) << "towards +x: x 0.66";
  // The top face alone: a rhombus of 22 rows between the corners at 128
  // and 150; its side corners lie on a row boundary, so its widest rows
  // sampled half a row off them are 42 px.
  std::vector<std::uint8_t> top(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 4, 0);
  fill_quad(top, {Point{240, 128}, Point{262, 139}, Point{240, 150}, Point{218, 139}}, kStone, 1.12);
  // Row 138 is sampled at 138.5, where the edges lie at 219 and 261. Widened by 0.35 they are
  // 218.65 and 261.35, which round back to 219 and 261. In the whole cube the side faces supply
  // the two outer columns.
  EXPECT_EQ(drawn_box(top), (Box{219, 128, 261, 150}));
}

// A grid is (nx + nz) * s wide and (nx + nz) * s / 2 + ny * s high. For 96 x 96 x 96 both come to
// 192 * s, so the lower height of 276 decides. For 96 x 1 x 96 the height is just 97 * s, about
// 230 px, and the width of 456 decides.
TEST(PreviewRender, LargeGridsKeepTheirMargins) {
  const struct {
    std::uint32_t nx, ny, nz;
    Box box;
  } cases[] = {
      // s = 276 / 192 = 1.4375: 12 px above and below.
      {96, 96, 96, {102, 12, 378, 288}},
      // s = 456 / 192 = 2.375: 12 px left and right.
      {96, 1, 96, {12, 35, 468, 265}},
  };
  for (const auto& c : cases) {
    const auto pixels = render_pixels(filled(c.nx, c.ny, c.nz, kStone));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(drawn_box(*pixels), c.box) << c.nx << " x " << c.ny << " x " << c.nz;
  }
}

TEST(PreviewRender, HiddenFacesAndSeeThroughBlocks) {
  // Two stacked stones: the lower one's top is covered; under glass it shows.
  PreviewGrid stacked = filled(1, 2, 1, kStone);
  PreviewGrid glazed = stacked;
  // Cell 1 is the upper block: with nx and nz both 1, y is the one coordinate that can move.
  glazed.cells[1] = kGlass;
  const auto under_stone = render_pixels(stacked);
  const auto under_glass = render_pixels(glazed);
  ASSERT_TRUE(under_stone && under_glass);
  EXPECT_NE(*under_stone, *under_glass);
  // Nothing drawn at all gives no picture.
  EXPECT_FALSE(render_grid(filled(3, 3, 3, BlockLook{})));
  // A grid without cells or sizes must give no picture as well, just like one whose cells are all
  // empty.
  EXPECT_FALSE(render_grid(PreviewGrid{}));
}

TEST(PreviewRender, FaceBlendAndEdges) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 4, 0);
  // White opaque under the left half of a square from 10.2 to 20.2.
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 15; ++x) {
      for (int c = 0; c < 4; ++c) pixels[(static_cast<std::size_t>(y) * kPictureWidth + x) * 4 + c] = 255;
    }
  }
  const BlockLook half{1, 200, 100, 50, 128};
  fill_quad(pixels, {Point{10.2, 10.2}, Point{20.2, 10.2}, Point{20.2, 20.2}, Point{10.2, 20.2}}, half, 1.0);
  // Over a clear pixel the colour is stored as it is, not multiplied by alpha: red stays 200 with
  // 128 beside it.
  EXPECT_EQ(at(pixels, 17, 15), (std::array<std::uint8_t, 4>{200, 100, 50, 128})) << "over a clear pixel";
  // Alpha 128 weighs 128 / 255, about 0.502: red is 200 * 0.502 + 255 * 0.498 = 227.4, stored as
  // 227. The opaque pixel below keeps the result at 255.
  EXPECT_EQ(at(pixels, 12, 15), (std::array<std::uint8_t, 4>{227, 177, 152, 255})) << "over opaque white";
  // Rows whose middle lies inside (10 to 19); columns widened by 0.35 px
  // and rounded (10 to 20).
  EXPECT_EQ(at(pixels, 21, 15)[3], 0);
  EXPECT_EQ(at(pixels, 20, 15)[3], 128);
  // Row 9 is sampled at 9.5, above the edge at 10.2, and row 20 at 20.5, below the one at 20.2.
  EXPECT_EQ(at(pixels, 17, 9)[3], 0);
  EXPECT_EQ(at(pixels, 17, 10)[3], 128);
  EXPECT_EQ(at(pixels, 17, 19)[3], 128);
  EXPECT_EQ(at(pixels, 17, 20)[3], 0);
  EXPECT_EQ(at(pixels, 9, 15), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  // A shade never lifts a channel above 255; corners outside are clipped.
  std::vector<std::uint8_t> clipped(pixels.size(), 0);
  // 250 * 1.12 = 280 has to stop at 255, as a plain cast to a byte would wrap it to 24. The
  // corners lie far off the picture, so rows and columns have to be clamped before a pixel is
  // written.
  fill_quad(clipped, {Point{-50, -50}, Point{600, -50}, Point{600, 400}, Point{-50, 400}}, {1, 250, 10, 0, 255}, 1.12);
  EXPECT_EQ(at(clipped, 0, 0), (std::array<std::uint8_t, 4>{255, 11, 0, 255}));
  EXPECT_EQ(at(clipped, 479, 299), (std::array<std::uint8_t, 4>{255, 11, 0, 255}));
}

TEST(PreviewGrids, ReductionKeepsTheLowCornerOfEachCube) {
  std::unordered_map<std::uint32_t, BlockLook> palette{{0, kStone}, {1, kGold}};
  // Ids run as (y * length + z) * width + x, the order of the Sponge files.
  std::vector<std::uint32_t> ids(200 * 10 * 10, 0);
  ids[(0 * 10 + 0) * 200 + 3] = 1;  // x 3: the low corner of the second cube
  ids[(0 * 10 + 0) * 200 + 4] = 1;  // x 4: inside it, not sampled
  const auto grid = grid_from_sponge(200, 10, 10, palette, ids);
  ASSERT_TRUE(grid);
  // The grid is reduced by a step of 3, and a cube cut short at the end still counts: 200 / 3
  // rounds up to 67 and 10 / 3 to 4.
  EXPECT_EQ(grid->nx, 67u);
  EXPECT_EQ(grid->ny, 4u);
  EXPECT_EQ(grid->nz, 4u);
  EXPECT_EQ(grid->at(1, 0, 0), kGold);
  EXPECT_EQ(grid->at(0, 0, 0), kStone);
  EXPECT_FALSE(grid_from_sponge(0, 10, 10, palette, ids)) << "a zero size";
  // 200 * 10 * 11 needs 22,000 ids and 20,000 are there.
  EXPECT_FALSE(grid_from_sponge(200, 10, 11, palette, ids)) << "too few ids";
}

TEST(PreviewGrids, VarIntsAndLitematicaBits) {
  const struct {
    std::vector<std::int8_t> bytes;
    std::size_t count;
    std::vector<std::uint32_t> ids;
  } cases[] = {
      {{1, 2, 3}, 10, {1, 2, 3}},
      {{static_cast<std::int8_t>(0xAC), 0x02}, 10, {300}},
      {{1, static_cast<std::int8_t>(0x80)}, 10, {1}},  // unfinished: dropped
      {{1, 2, 3}, 2, {1, 2}},                          // extra ids left undecoded
      {{static_cast<std::int8_t>(0xFF), static_cast<std::int8_t>(0xFF), static_cast<std::int8_t>(0xFF),
        static_cast<std::int8_t>(0xFF), 0x0F},
       10,
       {0xFFFFFFFF}},
  };
  // The low seven bits of a byte carry the value, lowest group first, and the high bit says that
  // more follow. 0xAC 0x02 is 44 + 2 * 128 = 300. In the five-byte case 0x0F fills bits 28 to 31,
  // the last that fit in 32.
  for (const auto& c : cases) EXPECT_EQ(decode_varints(c.bytes, c.count), c.ids);
  // The width is what the highest index needs, but at least 2: four entries end at index 3 and fit
  // in 2 bits, while a fifth brings index 4 and needs 3.
  const std::pair<std::size_t, unsigned> bits[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {9, 4}, {256, 8}};
  for (const auto& [entries, expected] : bits) EXPECT_EQ(litematic_bits(entries), expected) << entries;

  // Five entries pack 3 bits each: entry 21 takes bits 63 to 65.
  std::vector<std::uint32_t> indices(22, 0);
  // 21 * 3 = 63, so the entry starts at the last bit of the first long. Of 4, binary 100, the
  // lowest bit 0 stays there and the remaining 10, which is 2, opens the second long.
  indices[21] = 4;
  const auto states = testing::pack_states(indices, 3);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(static_cast<std::uint64_t>(states[1]), 2u) << "the entry's top bits in the second long";
  // Five entries, because the reader takes the bit width from the palette's size: with four it
  // would read 2 bits an entry and miss the gold.
  const std::vector<BlockLook> palette = {BlockLook{}, kStone, kStone, kStone, kGold};
  const auto grid = grid_from_litematic(22, 1, 1, palette, states);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->at(21, 0, 0), kGold);
  EXPECT_EQ(grid->at(20, 0, 0), BlockLook{});
  // 21 entries fill 63 bits and need a single long; the spare second one does no harm.
  EXPECT_TRUE(grid_from_litematic(21, 1, 1, palette, states));
  EXPECT_FALSE(grid_from_litematic(43, 1, 1, palette, states)) << "129 bits need three longs";
}

class PreviewFiles : public ::testing::Test {
 protected:
  // Compresses with gzip and makes missing parent folders, so a name may hold a subfolder. A test
  // that needs a file without gzip has to write it directly.
  fs::path write(const std::string& name, const std::string& nbt) {
    const fs::path path = dir / name;
    write_schematic(path, nbt);
    return path;
  }
  TempDir dir;
};

Sponge small_sponge() {
  Sponge s;
  s.width = 2;
  s.height = 2;
  s.length = 2;
  s.palette = {{"minecraft:air", 0}, {"minecraft:stone", 1}, {"minecraft:gold_block", 2}};
  // With (y * 2 + z) * 2 + x, gold lies at (1, 0, 1) and (1, 1, 1), and air at (1, 1, 0) and (0,
  // 1, 1). There are exactly eight ids for the eight blocks, which lets SpongeRules drop or add
  // one to cross the limit.
  s.ids = {1, 1, 1, 2, 1, 0, 0, 2};
  return s;
}

TEST_F(PreviewFiles, SpongeVersionsTwoAndThreeDrawTheSame) {
  const auto two = preview(write("two.schem", testing::sponge_v2(small_sponge())));
  // The upper-case extension is deliberate: it has to select the Sponge reader as well.
  const auto three = preview(write("three.SCHEM", testing::sponge_v3(small_sponge())));
  ASSERT_TRUE(two && three);
  EXPECT_EQ(two->width(), 480);
  EXPECT_EQ(two->height(), 300);
  EXPECT_EQ(argb(two), argb(three));
  EXPECT_TRUE(preview(write("other.nbt", testing::sponge_v2(small_sponge())))) << "any other name reads as Sponge";
}

// The files are a game's: a link on the way or at the end, a FIFO or a
// device gives the placeholder, at once.
TEST_F(PreviewFiles, LinksAndSpecialFilesGiveNone) {
  const fs::path good = write("elsewhere/good.schem", testing::sponge_v2(small_sponge()));
  // Shows that the target itself can be drawn, so the refusals below come from the path and not
  // from the contents.
  ASSERT_TRUE(preview(good));
  fs::create_directories(dir / "profile" / "schematics");
  fs::create_symlink(good, dir / "profile" / "schematics" / "link.schem");
  fs::create_directory_symlink(dir / "elsewhere", dir / "profile" / "linked");
  // This device yields zeros without end, so a reader that followed the link would find no end of
  // file.
  fs::create_symlink("/dev/zero", dir / "profile" / "schematics" / "zero.schem");
  // A plain open of a FIFO for reading waits until a writer comes, and here none does: a
  // regression would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "profile" / "schematics" / "fifo.schem").c_str(), 0600), 0);
  // In turn: a link as the last part, a linked folder on the way, a link to a device, a FIFO, and
  // a path that climbs out of the profile with "..".
  for (const char* relative : {"schematics/link.schem", "linked/good.schem", "schematics/zero.schem",
                               "schematics/fifo.schem", "../elsewhere/good.schem"}) {
    EXPECT_FALSE(preview(dir / "profile", relative)) << relative;
  }
  // The form that takes one whole path must refuse a link or a FIFO at its end too.
  EXPECT_FALSE(preview(dir / "profile" / "schematics" / "link.schem"));
  EXPECT_FALSE(preview(dir / "profile" / "schematics" / "fifo.schem"));
}

TEST_F(PreviewFiles, SpongeRules) {
  Sponge fewer = small_sponge();
  fewer.ids.pop_back();
  EXPECT_FALSE(preview(write("fewer.schem", testing::sponge_v2(fewer))));
  Sponge more = small_sponge();
  more.ids.push_back(1);
  EXPECT_TRUE(preview(write("more.schem", testing::sponge_v2(more))));

  dori::testsupport::NbtWriter floating;
  // The palette and the two id bytes fit a 2 x 1 x 1 volume, so the type of Width is all that is
  // out of place.
  floating.float_("Width", 2).short_("Height", 1).short_("Length", 1).compound("Palette").int_("stone", 0).end();
  floating.member(7, "BlockData").be(2, 4).raw(std::string(2, '\0'));
  EXPECT_FALSE(preview(write("float.schem", floating.end().bytes()))) << "a Float width";

  // A Byte of -1 is 65,535 wide: exactly that many ids are needed.
  const auto byte_wide = [&](std::size_t ids) {
    dori::testsupport::NbtWriter nbt;
    nbt.byte("Width", -1).byte("Height", 1).byte("Length", 1).compound("Palette").int_("stone", 0).end();
    nbt.member(7, "BlockData").be(ids, 4).raw(std::string(ids, '\0'));
    return nbt.end().bytes();
  };
  EXPECT_TRUE(preview(write("wide.schem", byte_wide(65'535))));
  EXPECT_FALSE(preview(write("narrow.schem", byte_wide(65'534))));
}

TEST_F(PreviewFiles, LitematicaRegionsAndStoredPictures) {
  const auto region = [](std::string name, std::int32_t x, std::int32_t y, std::int32_t z, const char* block) {
    // Litematica sizes may be negative, the sign giving the direction, so the volume is taken from
    // their absolute values.
    const std::size_t volume = static_cast<std::size_t>(std::abs(x)) * std::abs(y) * std::abs(z);
    return Region{std::move(name), x, y, z, {"minecraft:air", block},
                  testing::pack_states(std::vector<std::uint32_t>(volume, 1), 2)};
  };
  // Builds the expected picture from the region directly, past the file reader, so a comparison
  // shows which region the reader picked. The region's states must be complete, as the grid is
  // used unchecked.
  const auto drawn = [&](const Region& r, const char* block) {
    const std::vector<BlockLook> palette = {BlockLook{}, block_look(block)};
    return argb(render_grid(*grid_from_litematic(std::abs(r.x), std::abs(r.y), std::abs(r.z), palette, r.states)));
  };
  const Region small = region("Small", 10, 10, 10, "minecraft:stone");
  const Region large = region("Large", 10, 10, 50, "minecraft:gold_block");
  // 5,000 blocks against 1,000: the larger region is drawn even though it comes second.
  EXPECT_EQ(argb(preview(write("a.litematic", testing::litematic({small, large})))), drawn(large, "minecraft:gold_block"));
  const Region twin = region("Twin", 10, 10, 10, "minecraft:gold_block");
  EXPECT_EQ(argb(preview(write("b.litematic", testing::litematic({small, twin})))), drawn(small, "minecraft:stone"))
      << "of equal volumes the first";
  // The volume alone rules this region out. It must not take the file down with it: the ten blocks
  // of the next region are still drawn.
  Region huge{"Huge", 3000, 3000, 1, {"minecraft:air", "minecraft:gold_block"}, {}};
  const Region tiny = region("Tiny", 10, 1, 1, "minecraft:stone");
  EXPECT_EQ(argb(preview(write("c.litematic", testing::litematic({huge, tiny})))), drawn(tiny, "minecraft:stone"))
      << "9,000,000 blocks are passed over";
  const Region negative = region("Negative", -12, 2, 2, "minecraft:stone");
  EXPECT_EQ(argb(preview(write("d.litematic", testing::litematic({negative})))), drawn(negative, "minecraft:stone"));

  // A stored square picture wins, damaged regions or not; other sizes don't.
  std::vector<std::int32_t> square(64 * 64, static_cast<std::int32_t>(0xFF336699u));
  // Keeps its size and palette but has no states. Alone in a file it gives no preview, as the last
  // check of this test shows.
  Region broken = small;
  broken.states.clear();
  const auto stored = preview(write("e.litematic", testing::litematic({broken}, square)));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width(), 64);
  EXPECT_EQ(stored->to_argb().front(), 0xFF336699u);
  // 1,000 is no square, lying between 31 * 31 and 32 * 32. 1025 * 1025 is one, but its side is too
  // long. In both cases the region is drawn instead.
  for (const std::size_t ints : {std::size_t{1000}, std::size_t{1025} * 1025}) {
    const auto ignored =
        preview(write("f.litematic", testing::litematic({small}, std::vector<std::int32_t>(ints, -1))));
    EXPECT_EQ(argb(ignored), drawn(small, "minecraft:stone")) << ints;
  }
  EXPECT_FALSE(preview(write("g.litematic", testing::litematic({broken})))) << "too few states";
}

TEST_F(PreviewFiles, TheLaunchersOwnFormat) {
  Own own;
  own.x = 2;
  own.y = 1;
  own.z = 2;
  own.palette = {"minecraft:stone", "minecraft:gold_block"};
  // With these sizes the index is x * 2 + z, so the two gold blocks lie at (0, 0, 1) and (1, 0,
  // 0), and the 7 at (1, 0, 1).
  own.indices = {0, 1, 1, 7};  // (x * Y + y) * Z + z; 7 is past the palette: not drawn
  const auto picture = preview(write("own.verezevev", testing::verezevev(own)));
  ASSERT_TRUE(picture);
  const auto grid = grid_from_verezevev(2, 1, 2, {kStone, kGold}, own.indices);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->at(0, 0, 1), kGold);
  EXPECT_EQ(grid->at(1, 0, 0), kGold);
  EXPECT_EQ(grid->at(1, 0, 1), BlockLook{});
  EXPECT_EQ(argb(picture), argb(render_grid(*grid)));

  Own cut = own;
  // Three indices for four blocks: unlike an index past the palette, which leaves one block empty,
  // this refuses the whole file.
  cut.indices.pop_back();
  EXPECT_FALSE(preview(write("cut.verezevev", testing::verezevev(cut))));
  Own many;
  // The palette may hold exactly 100,000 names; the one added below goes past the limit. The
  // volume stays at a single block, so nothing else changes between the two files.
  many.palette = std::vector<std::string>(100'000, "minecraft:stone");
  many.indices = {0};
  EXPECT_TRUE(preview(write("many.verezevev", testing::verezevev(many))));
  many.palette.push_back("minecraft:stone");
  EXPECT_FALSE(preview(write("too-many.verezevev", testing::verezevev(many))));
  Own negative = own;
  // Replaces just the count in the file; the names and indices still follow. A negative count has
  // to be refused before it can serve as a size.
  negative.palette_count = -1;
  EXPECT_FALSE(preview(write("negative.verezevev", testing::verezevev(negative))));
  Own large;
  large.x = 1000;
  large.y = 1000;
  large.z = 9;
  large.palette = {"minecraft:stone"};
  EXPECT_FALSE(preview(write("large.verezevev", testing::verezevev(large)))) << "9,000,000 blocks";
}

TEST_F(PreviewFiles, FilesBeyondTheBoundsGiveNone) {
  const fs::path big = dir / "big.schem";
  dori::testsupport::write_file(big, "");
  // Extends the empty file to one byte past the limit without writing the data.
  ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxFileBytes) + 1), 0);
  EXPECT_FALSE(preview(big));
  EXPECT_FALSE(preview(dir / "missing.schem"));
  EXPECT_FALSE(preview(dir.path()));
  // Written without the fixture's helper, which would compress it. The same bytes in gzip do give
  // a picture.
  dori::testsupport::write_file(dir / "plain.schem", testing::sponge_v2(small_sponge()));
  EXPECT_FALSE(preview(dir / "plain.schem")) << "not gzip";

  // A bomb inflating to 300 MiB stops at the cap.
  const fs::path bomb = dir / "bomb.schem";
  testing::write_bomb(bomb, 300);
  // The compressed file has to stay under the limit on file size, or it would be turned away
  // before any inflating began.
  EXPECT_LT(fs::file_size(bomb), kMaxFileBytes);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(preview(bomb));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// 175 KB of gzip that the whole tree reader would hold as 180 MB of bytes
// and 3,990,000 compounds: the preview gives none (the tab's placeholder)
// holding no more than a preview may.
TEST_F(PreviewFiles, AFileOfHugeArraysAndListsGivesNoneWithinItsMemory) {
  const fs::path path = dir / "hostile.litematic";
  {
    // Closing the stream writes out what is still buffered, so this block has to end before the
    // file is measured and read.
    std::unique_ptr<gzFile_s, decltype(&gzclose)> file(gzopen(path.c_str(), "wb9"), &gzclose);
    ASSERT_TRUE(file);
    const auto put = [&](const std::string& bytes) {
      ASSERT_EQ(gzwrite(file.get(), bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    };
    const std::string zeros(1'000'000, '\0');
    dori::testsupport::NbtWriter head;
    // Announces 180,000,000 bytes, which the 180 writes of a million zeros below supply exactly.
    head.compound("Metadata").member(7, "Bytes").be(180'000'000, 4);
    put(head.bytes());
    for (int i = 0; i < 180; ++i) put(zeros);
    // Cuts off the three bytes that the fresh writer puts ahead of the list, so that its header
    // carries on inside the open Metadata compound.
    put(dori::testsupport::NbtWriter("").list("Empty", 10, 3'990'000).bytes().substr(3));
    // A zero byte is the End tag, and a compound holding nothing else is empty: 4 * 997,500 bytes
    // make the 3,990,000 list entries.
    for (int i = 0; i < 4; ++i) put(zeros.substr(0, 997'500));
    // Two more End tags close Metadata and the root.
    put(std::string(2, '\0'));
  }
  ASSERT_LT(fs::file_size(path), 400'000u);
  dori_bench::PeakAbove peak;
  // Started once the file is finished, so that the peak covers the preview and not the making of
  // its input.
  peak.start();
  EXPECT_FALSE(preview(path));
  peak.stop();
  EXPECT_LT(peak.kib(), 200 * 1024) << "at most 200 MB per preview";
}

// A small house: stone floor, oak walls with glass windows, a red wool roof.
Sponge house() {
  Sponge s;
  s.width = 7;
  s.height = 5;
  s.length = 6;
  s.palette = {{"minecraft:air", 0},        {"minecraft:cobblestone", 1}, {"minecraft:oak_planks", 2},
               {"minecraft:glass_pane", 3}, {"minecraft:red_wool", 4},    {"minecraft:oak_door[half=lower]", 5}};
  s.ids.assign(7 * 5 * 6, 0);
  // The Sponge order for this volume: the door at (3, 1, 5) lands at (1 * 6 + 5) * 7 + 3 = 80.
  const auto put = [&](int x, int y, int z, std::uint32_t id) { s.ids[(y * 6 + z) * 7 + x] = id; };
  for (int x = 0; x < 7; ++x) {
    for (int z = 0; z < 6; ++z) {
      put(x, 0, z, 1);
      put(x, 4, z, 4);
      const bool wall = x == 0 || x == 6 || z == 0 || z == 5;
      // Inside the house wall is false and the loop ends at once, leaving air. Glass goes in at
      // height 2, in the middle of the walls along x and at z = 2 in the other two.
      for (int y = 1; y < 4 && wall; ++y) put(x, y, z, (y == 2 && (x == 3 || z == 2)) ? 3 : 2);
    }
  }
  // Has to follow the loops, as it replaces a plank they placed. z = 5 is the +z side, which the
  // drawing shows.
  put(3, 1, 5, 5);
  return s;
}

TEST_F(PreviewFiles, TheHouseGolden) {
  const auto picture = preview(write("house.schem", testing::sponge_v2(house())));
  ASSERT_TRUE(picture);
  // The stored image depends on the block colours, shades, scale and edge rules together, so a
  // deliberate change to one of them that shows in the house calls for a new golden.
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture->frames().front().image, "schem_preview_house_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::instance::schem_preview
