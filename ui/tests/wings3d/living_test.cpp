/*
 * Tests that a living file, a binary of one block per model part, and its two pictures load as a
 * set only when they fit the model. The helpers build parts and the blocks that match them, so a
 * test starts from a file that loads and then spoils one thing. The fixture hands its current
 * parts_ to the loader on each call. Outcomes are cached by id, failures included, so a test that
 * needs the files read again takes a new id, clears the cache or changes the model's parts.
 */
#include "dori/ui/wings3d/living.hpp"

#include <gtest/gtest.h>

#include "wings3d/wing_files.hpp"

namespace {

namespace w3 = dori_ui::wings3d;
using wings3d_test::living_file;
using wings3d_test::LivingBlock;
using wings3d_test::png;
using wings3d_test::WingFolders;

// A part of `vertices` vertices and `indices` indices (all 0).
w3::WingPart part(std::size_t vertices, std::size_t indices) {
  w3::WingPart p;
  p.positions.assign(vertices * 3, 0.0f);
  p.indices.assign(indices, 0);
  return p;
}

// The block that fits the part: delays 0.5 v, codes 100 + v, flags v mod 2.
LivingBlock block_for(const w3::WingPart& p) {
  LivingBlock b;
  for (std::size_t v = 0; v < p.vertex_count(); ++v) {
    b.delays.push_back(0.5f * static_cast<float>(v));
    b.codes.push_back(static_cast<std::uint32_t>(100 + v));
  }
  // Flags go by triangle, not by vertex: 6 indices make 2 triangles, so the flags are 0 and 1
  // whatever the number of vertices.
  for (std::size_t t = 0; t < p.indices.size() / 3; ++t) b.crown.push_back(static_cast<std::uint8_t>(t % 2));
  return b;
}

std::vector<LivingBlock> blocks_for(const std::vector<w3::WingPart>& parts) {
  std::vector<LivingBlock> out;
  for (const auto& p : parts) out.push_back(block_for(p));
  return out;
}

class LivingTextures : public ::testing::Test {
 protected:
  std::shared_ptr<const w3::LivingSet> load(const std::string& id) const {
    return w3::load_living_textures(folders_.env, id, parts_);
  }
  void write(const std::string& id) const { folders_.write_living(id, living_file(blocks_for(parts_))); }
  // Removes the three files of a set, so that a later load can succeed only from the cache.
  void forget(const std::string& id) const {
    for (const char* suffix : {"_living.bin", "_energy.png", "_crown.png"}) {
      folders_.remove_resource("wings/textures/living/" + id + suffix);
    }
  }

  WingFolders folders_{{}};
  // The parts have 3 vertices and 2 triangles, nothing at all, and 2 vertices and 1 triangle. The
  // empty one in the middle shows that the reader still finds the block behind it.
  std::vector<w3::WingPart> parts_{part(3, 6), part(0, 0), part(2, 3)};
};

TEST_F(LivingTextures, ASetHoldsEachPartsTablesAndTheTwoTextures) {
  write("glow");
  const auto set = load("glow");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->delays.size(), 3u);
  EXPECT_EQ(set->delays[0], (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(set->codes[0], (std::vector<std::uint32_t>{100, 101, 102}));
  EXPECT_EQ(set->crown[0], (std::vector<std::uint8_t>{0, 1}));
  EXPECT_TRUE(set->delays[1].empty() && set->codes[1].empty() && set->crown[1].empty()) << "an 8-byte block";
  EXPECT_EQ(set->crown[2], (std::vector<std::uint8_t>{0}));
  ASSERT_TRUE(set->energy_texture && set->crown_texture);
  EXPECT_EQ(set->energy_texture->levels().front().texels, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 255,
                                                                                      255, 0, 0, 255, 255, 0, 0, 255}));
  EXPECT_EQ(set->crown_texture->levels().front().texels[1], 255);
  // This compares the shared pointers: the second load must return the same object, not an equal
  // set read again.
  EXPECT_EQ(load("glow"), set) << "cached";
}

TEST_F(LivingTextures, FilesThatGiveNothing) {
  auto blocks = blocks_for(parts_);
  auto off_by_one = blocks;
  // Delays and codes grow together, so the block agrees with itself (3 vertices) and only
  // disagrees with the part's 2.
  off_by_one[2].delays.push_back(1);
  off_by_one[2].codes.push_back(1);
  auto fewer_triangles = blocks;
  fewer_triangles[0].crown.pop_back();
  std::string wrong_magic = living_file(blocks);
  wrong_magic[3] = '6';
  const std::string whole = living_file(blocks);
  // The count -3 is written as the unsigned 4294967293. The oversized file begins with a whole
  // valid one, and bytes after the last block are allowed, so its size alone is the reason to
  // refuse it.
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"a wrong fourth magic byte", wrong_magic},
      {"7 bytes", whole.substr(0, 7)},
      {"a header of 2 parts for a 3-part model", living_file({blocks[0], blocks[1]}, 2)},
      {"a header of -3 parts", living_file(blocks, -3 & 0xFFFFFFFF)},
      {"a vertex count off by one", living_file(off_by_one)},
      {"a triangle count off by one", living_file(fewer_triangles)},
      {"a block cut short", whole.substr(0, whole.size() - 1)},
      {"a file over 32 MiB", whole + std::string(w3::kLargestWingFile, '\0')},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new id for each case, since a stored failure would otherwise answer for the next file.
    const std::string id = "case" + std::to_string(n++);
    folders_.write_living(id, c.file);
    EXPECT_EQ(load(id), nullptr) << c.what;
  }
  folders_.write_living("whole", whole + "bytes after the last block");
  EXPECT_TRUE(load("whole"));
}

TEST_F(LivingTextures, AnyFlagByteButZeroIsSet) {
  auto blocks = blocks_for(parts_);
  // Flags come out as 0 or 1, so 7 and 255 both become 1.
  blocks[0].crown = {7, 0};
  blocks[2].crown = {255};
  folders_.write_living("flags", living_file(blocks));
  const auto set = load("flags");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->crown[0], (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(set->crown[2], (std::vector<std::uint8_t>{1}));
}

TEST_F(LivingTextures, AMissingPictureIsStoredAsNothing) {
  for (const char* picture : {"_crown.png", "_energy.png"}) {
    // Both rounds use the same id, so the failure stored by the first must go before the second.
    w3::clear_living_cache();
    write("lit");
    folders_.remove_resource(std::string("wings/textures/living/lit") + picture);
    EXPECT_EQ(load("lit"), nullptr) << picture;
    write("lit");
    EXPECT_EQ(load("lit"), nullptr) << picture << ": the stored outcome, no file is read";
  }
  w3::clear_living_cache();
  EXPECT_TRUE(load("lit"));
  // Only the energy picture breaks the limit, by one row; the tables and the crown picture are
  // valid.
  folders_.write_resource("wings/textures/living/big_living.bin", living_file(blocks_for(parts_)));
  folders_.write_resource("wings/textures/living/big_energy.png", png(1, 2049));
  folders_.write_resource("wings/textures/living/big_crown.png", png(1, 1));
  EXPECT_EQ(load("big"), nullptr) << "a picture taller than 2048";
}

// The cache weighs its sets in bytes: small ones are all kept.
TEST_F(LivingTextures, SetsAreKeptByTheirBytesNotTheirNumber) {
  for (const char* id : {"a", "b", "c", "d"}) write(id);
  // All four are loaded before any file is removed, so a cache limited to fewer sets would have
  // dropped one by then.
  for (const char* id : {"a", "b", "c", "d"}) ASSERT_TRUE(load(id));
  for (const char* id : {"a", "b", "c", "d"}) forget(id);
  for (const char* id : {"a", "b", "c", "d"}) EXPECT_TRUE(load(id)) << id << " is kept";
  const auto set = load("a");
  EXPECT_GT(w3::living_bytes(*set), 0u);
  EXPECT_LT(4 * w3::living_bytes(*set), w3::kLivingCacheBytes);
}

TEST_F(LivingTextures, OnlyPlainIdsAreLookedFor) {
  // These files lie exactly where "../secret" would lead from the living folder, so the refusal
  // comes from the id and not from a missing file.
  folders_.write_resource("wings/textures/secret_living.bin", living_file(blocks_for(parts_)));
  folders_.write_resource("wings/textures/secret_energy.png", png(1, 1));
  folders_.write_resource("wings/textures/secret_crown.png", png(1, 1));
  folders_.write_living("sub/x", living_file(blocks_for(parts_)));
  for (const char* id : {"../secret", "sub/x", "..", "", "."}) EXPECT_EQ(load(id), nullptr) << id;
}

TEST_F(LivingTextures, ACachedSetIsUsedOnlyWhileItFitsTheModel) {
  write("grown");
  ASSERT_TRUE(load("grown"));
  // The catalogue's new mesh for the id has one vertex more in its last part.
  parts_[2] = part(3, 3);
  // The stored set has 2 delays for the last part, which now has 3 vertices. The loader must
  // notice this and read the new file, though the id is the same.
  write("grown");
  const auto set = load("grown");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->delays[2].size(), 3u);
  // The new set has taken the old one's place in the cache.
  EXPECT_EQ(load("grown"), set);
}

}  // namespace
