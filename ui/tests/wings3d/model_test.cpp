/*
 * Tests the way from a wing's files to a model. The WingMesh tests give bytes straight to the
 * parser: big-endian numbers, with an 8-byte head, a part count and then the parts. The WingModels
 * tests load whole wings from folders and check the cache by removing files between loads. Unlike
 * the living textures, a failed load is not remembered here. The last test serves the files over
 * HTTP, for a wing known only from the catalogue.
 */
#include "dori/ui/wings3d/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dori/core/download/download.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "wings3d/wing_files.hpp"

namespace {

namespace w3 = dori_ui::wings3d;
using wings3d_test::BigEndianWriter;
using wings3d_test::MeshPart;
using wings3d_test::png;
using wings3d_test::triangle_part;
using wings3d_test::vmesh;
using wings3d_test::WingFolders;

// A refused file gives nullopt, which differs from a valid file without parts: that gives an empty
// list.
std::optional<std::vector<w3::WingPart>> parse(const std::string& bytes, float scale = 1.0f) {
  return w3::parse_wing_mesh({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, scale);
}

// A part header (pivot 0, span 1) with the given vertex count and no vertices after it.
std::string part_header(std::uint32_t vertices) {
  // These are 20 bytes: three floats of pivot, one of span and the vertex count. The index count
  // comes later, after the vertices, so a part without vertices or indices takes 24 bytes.
  return BigEndianWriter().f32(0).f32(0).f32(0).f32(1).u32(vertices).bytes();
}

TEST(WingMesh, FilesThatAreRefused) {
  // With the part count after it this head makes 12 bytes, so a file of 11 is too short for even
  // the header. In the two-part case the zeros read as one empty part of 24 bytes, which leaves 15
  // of the 39 for the second part's 20-byte header.
  const std::string head = "WINGMESH";
  std::string bad_index = vmesh({triangle_part()});
  // The indices end the file, so its last 4 bytes are the triangle's third index. With 3 vertices
  // the valid indices are 0 to 2, and 3 is the first one out of range.
  bad_index.replace(bad_index.size() - 4, 4, BigEndianWriter().u32(3).bytes());  // the last index = V
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"11 bytes", std::string(11, '\0')},
      {"one part, 19 bytes after the header", head + BigEndianWriter().u32(1).bytes() + std::string(19, '\0')},
      {"two parts in the bytes of one", head + BigEndianWriter().u32(2).bytes() + std::string(39, '\0')},
      {"a part count with its top bit set", head + BigEndianWriter().u32(0x80000000u).bytes()},
      {"more vertices than bytes", head + BigEndianWriter().u32(1).bytes() + part_header(1) + std::string(31, '\0')},
      {"a vertex count with its top bit set", head + BigEndianWriter().u32(1).bytes() + part_header(0x80000001u)},
      {"no index count", head + BigEndianWriter().u32(1).bytes() + part_header(0) + std::string(3, '\0')},
      {"more indices than bytes",
       head + BigEndianWriter().u32(1).bytes() + part_header(0) + BigEndianWriter().u32(2).u32(0).bytes()},
      {"an index equal to the vertex count", bad_index},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.bytes), std::nullopt) << c.what;
}

TEST(WingMesh, EmptyPartsAndWhatTheReaderSkips) {
  const auto none = parse("WINGMESH" + BigEndianWriter().u32(0).bytes());
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  // A part without vertices is kept as an empty part, not dropped, so the others keep their places
  // in the list. Its side is 1, as an empty sum is not below zero.
  const auto empty = parse(vmesh({MeshPart{{5, 5, 5}, 1, {}, {}}}));
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->size(), 1u);
  EXPECT_TRUE(empty->front().positions.empty());
  EXPECT_TRUE(empty->front().uvs.empty());
  EXPECT_TRUE(empty->front().weights.empty());
  EXPECT_TRUE(empty->front().indices.empty());
  EXPECT_EQ(empty->front().side, 1);

  // Anything in the first 8 bytes, the skipped vertex fields and after the last part.
  const auto plain = parse(vmesh({triangle_part()}));
  // The length 8 is given because the text holds a zero byte, at which the string would otherwise
  // end.
  const auto odd = parse(vmesh({triangle_part()}, std::string("\xff\x00\x80zz\x01\x02\x03", 8)) + "trailing bytes");
  ASSERT_TRUE(plain && odd);
  EXPECT_EQ((*plain)[0].positions, (*odd)[0].positions);
  EXPECT_EQ((*plain)[0].indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(WingMesh, PositionsAreMovedToThePivotScaledAndTurnedOver) {
  MeshPart at_origin;
  at_origin.vertices = {{1, 2, 3, 0.25f, 0.75f}};
  MeshPart moved;
  moved.pivot = {1, 1, 1};
  moved.vertices = {{1, 1, 1}, {2, 3, 4, 1.5f, -2.0f}};
  // Each position is (p - pivot) * scale with y and z negated, a half turn about x that keeps the
  // winding of the triangles. The vertex (2, 3, 4) with pivot (1, 1, 1) becomes (1, 2, 3), then
  // (2, -4, -6), the same as (1, 2, 3) with pivot 0.
  const auto parts = parse(vmesh({at_origin, moved}), 2.0f);
  ASSERT_TRUE(parts);
  EXPECT_EQ((*parts)[0].positions, (std::vector<float>{2, -4, -6}));
  EXPECT_EQ((*parts)[0].uvs, (std::vector<float>{0.25f, 0.75f}));
  // Comparing floats takes -0.0 and 0 as equal, so the signs of the zeros are not checked.
  EXPECT_EQ((*parts)[1].positions, (std::vector<float>{0, -0.0f, -0.0f, 2, -4, -6}));
  // Texture coordinates pass through unchanged, even outside 0 to 1.
  EXPECT_EQ((*parts)[1].uvs, (std::vector<float>{0, 0, 1.5f, -2.0f}));
}

TEST(WingMesh, WeightsAlongTheSpanAndTheSide) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A weight is |x| / span, at most 1, with a span below 0.001 or not a number taken as 0.001. So
  // x = 2 of span 4 gives 0.5, x = 8 gives 1 instead of 2, and x = 0.00025 of span -3 gives 0.25.
  // The side is -1 only when the sum of x is below zero: -1 + 1 - 0.5 is, while a sum that is NaN
  // fails the comparison and gives 1. An x that is NaN weighs 1.
  const struct {
    float span;
    std::vector<float> xs;
    std::vector<float> weights;
    std::int32_t side;
  } cases[] = {
      {4, {0, -1, 2, 8}, {0, 0.25f, 0.5f, 1}, 1},
      {0, {0, 0.0005f, -0.002f}, {0, 0.5f, 1}, -1},     // the shortest span, 0.001
      {-3, {0.00025f}, {0.25f}, 1},
      {nan, {0.0005f}, {0.5f}, 1},
      {1, {nan, -1}, {1, 1}, 1},                         // a sum that is not a number lies right
      {2, {-1, 1, -0.5f}, {0.5f, 0.5f, 0.25f}, -1},
  };
  for (const auto& c : cases) {
    MeshPart p;
    p.span = c.span;
    for (const float x : c.xs) p.vertices.push_back({x, 0, 0});
    const auto parts = parse(vmesh({p}));
    ASSERT_TRUE(parts);
    const auto& weights = (*parts)[0].weights;
    ASSERT_EQ(weights.size(), c.weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) EXPECT_FLOAT_EQ(weights[i], c.weights[i]) << c.span << " " << i;
    EXPECT_EQ((*parts)[0].side, c.side) << c.span;
  }
}

class WingModels : public ::testing::Test {
 protected:
  WingModels() {
    for (const char* id : {"a", "b", "c"}) folders_.write_wing(id, {triangle_part(), triangle_part()});
  }
  // Removes the wing's files, so only the cache can still give its model.
  void forget_files(const std::string& id) const {
    folders_.remove_resource("wings/" + id + ".vmesh");
    folders_.remove_resource("wings/textures/" + id + ".png");
  }

  // The wing "d" is known but has no files at first, so a test can give it the files it needs.
  WingFolders folders_{{"a", "b", "c", "d"}, 2.0};
};

TEST_F(WingModels, AModelHoldsItsPartsAndTexture) {
  const auto model = w3::load_wings(folders_.env, "a");
  ASSERT_TRUE(model);
  ASSERT_EQ(model->parts.size(), 2u);
  // The corners (0, 0, 0), (1, 0, 0) and (0, 1, 0) are doubled, and y changes its sign.
  EXPECT_EQ(model->parts[0].positions, (std::vector<float>{0, -0.0f, -0.0f, 2, -0.0f, -0.0f, 0, -2, -0.0f}))
      << "the wing's scale 2";
  EXPECT_EQ(model->width, 4u);
  EXPECT_EQ(model->height, 2u);
  EXPECT_EQ(model->pixels, std::vector<std::uint32_t>(8, 0xFF336699));
  ASSERT_TRUE(model->texture);
  EXPECT_EQ(model->texture->levels().front().width, 4u);
  EXPECT_EQ(w3::load_wings(folders_.env, "a"), model) << "the cached model";
  EXPECT_EQ(w3::load_wings(folders_.env, "unknown"), nullptr);

  folders_.write_wing("d", {});
  const auto without_parts = w3::load_wings(folders_.env, "d");
  ASSERT_TRUE(without_parts) << "no parts, but a texture";
  EXPECT_TRUE(without_parts->parts.empty());
}

// The cache weighs its models in bytes (parts, pixels and texture): small
// wings are all kept, their files no longer read.
TEST_F(WingModels, ModelsAreKeptByTheirBytesNotTheirNumber) {
  std::uint64_t held = 0;
  for (const char* id : {"a", "b", "c"}) {
    const auto model = w3::load_wings(folders_.env, id);
    ASSERT_TRUE(model) << id;
    held += w3::bytes_of(*model);
    // A lower bound from two of the model's buffers: 8 pixels and 9 floats of 4 bytes each make 68
    // bytes.
    EXPECT_GE(w3::bytes_of(*model), model->pixels.size() * 4 + model->parts.front().positions.size() * 4) << id;
  }
  EXPECT_LT(held, w3::kModelCacheBytes);
  for (const char* id : {"a", "b", "c"}) forget_files(id);
  for (const char* id : {"a", "b", "c"}) EXPECT_TRUE(w3::load_wings(folders_.env, id)) << id << " is kept";
}

TEST_F(WingModels, AFailedLoadLeavesTheCacheAsItWas) {
  // Each case spoils either the texture or the mesh and leaves the other valid. The mesh over the
  // limit would parse, since bytes after the last part are skipped, so only its size refuses it.
  const struct {
    const char* what;
    std::optional<std::string> texture;
    std::string mesh;
  } cases[] = {
      {"no texture", std::nullopt, vmesh({triangle_part()})},
      {"a texture that is no picture", std::string("not a picture"), vmesh({triangle_part()})},
      {"a texture wider than 2048", png(2049, 1), vmesh({triangle_part()})},
      {"a refused mesh", png(2, 2), std::string(11, '\0')},
      {"a mesh over 32 MiB", png(2, 2), vmesh({triangle_part()}) + std::string(w3::kLargestWingFile, '\0')},
  };
  for (const auto& c : cases) {
    w3::clear_model_cache();
    ASSERT_TRUE(w3::load_wings(folders_.env, "a"));
    folders_.write_resource("wings/d.vmesh", c.mesh);
    // Removes the texture of the round before, so that a case without one really has none.
    folders_.remove_resource("wings/textures/d.png");
    if (c.texture) folders_.write_resource("wings/textures/d.png", *c.texture);
    EXPECT_FALSE(w3::load_wings(folders_.env, "d")) << c.what;
    // Had the failure been stored, this insertion would find two entries and empty the cache.
    ASSERT_TRUE(w3::load_wings(folders_.env, "b"));
    // With its files gone, "a" can only come from the cache, which shows that the failed load did
    // not push it out.
    forget_files("a");
    EXPECT_TRUE(w3::load_wings(folders_.env, "a")) << c.what;
    // The next round clears the cache and loads "a" from its files again, so they must be back.
    folders_.write_wing("a", {triangle_part()});
  }
  folders_.write_wing("d", {triangle_part()});
  EXPECT_TRUE(w3::load_wings(folders_.env, "d")) << "a failure is tried again";
}

TEST_F(WingModels, TheLargestFilesAreRead) {
  const std::string mesh = vmesh({triangle_part()});
  // Padded to exactly the limit, and the texture is exactly 2048 wide: both limits include their
  // own value.
  folders_.write_resource("wings/d.vmesh", mesh + std::string(w3::kLargestWingFile - mesh.size(), '\0'));
  folders_.write_resource("wings/textures/d.png", png(2048, 1));
  const auto model = w3::load_wings(folders_.env, "d");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->width, 2048u);
}

TEST(WingModelFiles, WithoutTheResourceFileTheCataloguesFilesAreRead) {
  const std::string mesh = vmesh({triangle_part()});
  const std::string texture = png(3, 3);
  // The catalogue names a file by the SHA-256 of its content, so the addresses served below follow
  // from the bytes.
  const auto id_of = [](const std::string& bytes) { return dori_core::download::sha256_hex(bytes); };
  dori::testsupport::FixtureServer server;
  const dori::testsupport::ScopedEnv url("DORI_SERVER_URL", server.base_url());
  const cosmetics_test::InstalledBackend backend;
  WingFolders folders({});
  // The catalogue lists the wing as "wings_storm", while the loader is asked for "storm".
  folders.write_catalog(cosmetics_test::catalog_of(
      {{{"id", "wings_storm"}, {"type", "wings"}, {"scale", 3},
        {"files", {{"mesh", id_of(mesh)}, {"texture", id_of(texture)}}}}}));
  server.route("GET", "/v1/assets/file/" + id_of(mesh), dori::testsupport::Reply::text(mesh));
  server.route("GET", "/v1/assets/file/" + id_of(texture), dori::testsupport::Reply::text(texture));

  const auto model = w3::load_wings(folders.env, "storm");
  ASSERT_TRUE(model);
  // The fourth float is the x of the second corner, 1 in the file and 3 after scaling.
  EXPECT_EQ(model->parts.at(0).positions[3], 3.0f) << "the catalogue wing's scale";
  EXPECT_EQ(model->width, 3u);
  // One request for each file: neither is fetched twice for a single load.
  EXPECT_EQ(server.count("GET", "/v1/assets/file/" + id_of(mesh)), 1u);
  EXPECT_EQ(server.count("GET", "/v1/assets/file/" + id_of(texture)), 1u);
}

}  // namespace
