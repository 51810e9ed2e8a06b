// Worn items and skin sheets: a build of 10 worn items in a fresh data
// folder (every file downloaded from the loopback service, every mesh
// parsed) against the same build warm (files on disk, meshes from the
// cache); tinting a 256 x 256 texture against making its 3-D texture;
// preparing a 64- and a 1024-pixel skin (sheet and enlarged texture, and
// the sheet alone) against decoding its picture; the bytes one viewer holds for its
// worn items; and a 384 KB wear mesh of 32,000 copies of one flat triangle
// prepared (parsed, its tangent frames built) against a mesh of as many
// different triangles and against the plain walk that compares every
// corner of a point with every later one.

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dori/core/shared/wear_tint.hpp"
#include "dori/ui/scene3d/corner_frames.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/model.hpp"
#include "dori/ui/skin3d/skin_sheet.hpp"
#include "dori/ui/skin3d/wear3d.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"
#include "scene3d/corner_frames_reference.hpp"
#include "skin3d/wear_fixture.hpp"

namespace {

namespace wear = dori_core::data::wear;
namespace wear3d = dori_ui::skin3d::wear3d;
namespace scene3d = dori_ui::scene3d;
using dori_core::Json;
using dori_ui::testing::WearWorld;

// A 64 x 64 picture shaded by row and column.
std::vector<std::uint32_t> shaded(std::uint32_t w, std::uint32_t h) {
  // The width is widened before the multiplication, so the product is computed as std::size_t and
  // not in 32 bits.
  std::vector<std::uint32_t> out(std::size_t{w} * h);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The remainder keeps v between 40 and 239, so it fits in one byte and the shifts below can't
    // spill into the next channel. In a picture 64 wide, pixel 65 is column 1 of row 1: 40 + (3 +
    // 2) % 200 = 45.
    const auto v = static_cast<std::uint32_t>(40 + (i % w * 3 + i / w * 2) % 200);
    out[i] = 0xFF000000u | v << 16 | v << 8 | (v / 2);
  }
  return out;
}

// Eight boxes: 192 points, 96 triangles.
std::string mesh_of(float size) {
  scene3d::Mesh all;
  for (int b = 0; b < 8; ++b) {
    // The third argument grows with b, so the eight boxes differ: a size of 1 gives 1, 2 and so on
    // up to 8.
    const scene3d::Mesh box = dori_ui::skin3d::model::box_mesh(0, 0, size + b, 2, 3, 64, 64);
    // Points are stored as three floats each, so this is the number of points already in the
    // joined mesh. It has to be read before the inserts below. With 24 points to a box, the second
    // box's indices move up by 24 and the third's by 48.
    const auto base = static_cast<std::int32_t>(all.points.size() / 3);
    all.points.insert(all.points.end(), box.points.begin(), box.points.end());
    all.tex_coords.insert(all.tex_coords.end(), box.tex_coords.begin(), box.tex_coords.end());
    for (std::int32_t f : box.faces) all.faces.push_back(f + base);
  }
  return dori_ui::testing::mesh_file(all);
}

// Ten items, one per slot, each with a 64 x 64 texture and mask and a
// mesh of its own, all worn and coloured.
void dress(WearWorld& world) {
  // Texture and mask are served once and their addresses shared by all the items; the meshes below
  // are served one by one.
  const std::string texture = world.serve(dori_ui::testing::png_of(64, 64, shaded(64, 64)));
  const std::string mask = world.serve(dori_ui::testing::png_of(64, 64, std::vector<std::uint32_t>(64 * 64, 0xFFFF0000)));
  std::vector<Json> items;
  wear::WearSettings settings;
  std::set<std::string> owned;
  // The number of items follows kSlots, while the cold benchmark checks for exactly 10 pieces. A
  // change to the slot list needs that check changed with it.
  for (std::size_t i = 0; i < wear::kSlots.size(); ++i) {
    const std::string key = "item" + std::to_string(i);
    const std::string slot(wear::kSlots[i]);
    // The size passed to mesh_of rises with i, so no two items carry the same mesh file and a
    // cached mesh of one can't stand in for another's.
    items.push_back(dori_ui::testing::wear_item(
        key, slot, Json{{"texture", texture}, {"mask", mask}, {"mesh", world.serve(mesh_of(1.0f + static_cast<float>(i)))}}));
    settings.slots.emplace_back(slot, key);
    // A different colour number for each item: 1, 37, 73 and so on, up to 325 for the tenth.
    settings.colors.emplace_back(key, static_cast<std::int32_t>(1 + 36 * i));
    owned.insert(key);
  }
  world.catalog(items);
  world.settings(settings);
  world.own(owned);
}

void BM_BuildColdTenItems(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // A new world for each pass keeps the files of the last pass out of this one. It is held by
    // pointer so that its teardown can be placed in the untimed part at the end of the loop.
    auto world = std::make_unique<WearWorld>();
    dress(*world);
    // The mesh cache outlives a world, so it is emptied here; otherwise meshes parsed in an
    // earlier pass or benchmark could still be in it.
    wear3d::clear_mesh_cache();
    state.ResumeTiming();
    const auto pieces = wear3d::build_pieces(world->context(), false);
    benchmark::DoNotOptimize(pieces.size());
    // A build that lost pieces would do less work and look faster than it is, so it is reported as
    // an error instead of a time.
    if (pieces.size() != 10) state.SkipWithError("not ten pieces");
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
// The count is fixed because setting up a world is untimed: a count chosen from the timed part
// alone would not take that cost into account.
BENCHMARK(BM_BuildColdTenItems)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_BuildWarmTenItems(benchmark::State& state) {
  WearWorld world;
  dress(world);
  // Emptied first, then filled by one untimed build, so the loop starts warm and the entry counter
  // below doesn't include meshes left by another benchmark.
  wear3d::clear_mesh_cache();
  (void)wear3d::build_pieces(world.context(), false);
  for (auto _ : state) {
    const auto pieces = wear3d::build_pieces(world.context(), false);
    benchmark::DoNotOptimize(pieces.size());
  }
  state.counters["mesh_cache_entries"] = static_cast<double>(wear3d::mesh_cache_entries());
}
BENCHMARK(BM_BuildWarmTenItems)->Unit(benchmark::kMillisecond);

// Made on the first call and then shared by the two benchmarks below. It is handed out as const,
// so a caller that changes pixels has to work on a copy.
const std::vector<std::uint32_t>& texture_256() {
  static const std::vector<std::uint32_t> pixels = shaded(256, 256);
  return pixels;
}

void BM_TextureOf256(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(scene3d::texture::from_image(256, 256, texture_256()));
}
BENCHMARK(BM_TextureOf256)->Unit(benchmark::kMicrosecond);

void BM_Tint256(benchmark::State& state) {
  const std::vector<std::uint32_t> mask(256 * 256, 0xFFFF0000);
  std::vector<std::uint32_t> pixels;
  for (auto _ : state) {
    // Tinting writes into the buffer, so each pass starts again from the untinted picture. The
    // copy is part of the measured time, but after the first pass it reuses the memory pixels
    // already has.
    pixels = texture_256();
    dori_core::shared::wear_tint::tint(pixels, 256, 256, {mask, 256, 256}, 200);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_Tint256)->Unit(benchmark::kMicrosecond);

std::string skin_png(std::uint32_t width) { return dori_ui::testing::png_of(width, width, shaded(width, width)); }

void decode_skin(benchmark::State& state, std::uint32_t width) {
  // The PNG is encoded once, before the loop, so encoding stays out of the time.
  const std::string png = skin_png(width);
  for (auto _ : state) benchmark::DoNotOptimize(dori_ui::image::decode(dori_ui::testing::bytes_of(png), dori_canvas::codec::kOwnPicture));
}
// Runs the same step as sheet_only and then skin_texture, so the difference between the two
// results is the cost of the enlarged texture.
void prepare_skin(benchmark::State& state, std::uint32_t width) {
  const std::string png = skin_png(width);
  for (auto _ : state) {
    const auto sheet = dori_ui::skin3d::model::normalize_skin(dori_ui::testing::bytes_of(png));
    if (!sheet) state.SkipWithError("no sheet");
    benchmark::DoNotOptimize(dori_ui::skin3d::model::skin_texture(*sheet));
  }
}
// The sheet alone, without its enlarged texture.
void sheet_only(benchmark::State& state, std::uint32_t width) {
  const std::string png = skin_png(width);
  for (auto _ : state) benchmark::DoNotOptimize(dori_ui::skin3d::model::normalize_skin(dori_ui::testing::bytes_of(png)));
}
void BM_DecodeSkin64(benchmark::State& state) { decode_skin(state, 64); }
void BM_SheetOnly64(benchmark::State& state) { sheet_only(state, 64); }
void BM_SheetOnly1024(benchmark::State& state) { sheet_only(state, 1024); }
void BM_PrepareSkin64(benchmark::State& state) { prepare_skin(state, 64); }
void BM_DecodeSkin1024(benchmark::State& state) { decode_skin(state, 1024); }
void BM_PrepareSkin1024(benchmark::State& state) { prepare_skin(state, 1024); }
BENCHMARK(BM_DecodeSkin64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SheetOnly64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareSkin64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SheetOnly1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSkin1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareSkin1024)->Unit(benchmark::kMillisecond);

template <class T>
std::size_t bytes_of_vector(const std::vector<T>& v) {
  // Counts the memory reserved, not just the elements in use: room for 8 floats is 32 bytes even
  // if 6 are filled. The vector object itself is not included.
  return v.capacity() * sizeof(T);
}

// The ten pieces installed in a bare viewer: what its scene holds for them
// (meshes, materials, texture levels counted once per texture, the nodes)
// and its registry entry.
void BM_BytesHeldPerViewer(benchmark::State& state) {
  WearWorld world;
  dress(world);
  std::vector<wear3d::WearPiece> pieces = wear3d::build_pieces(world.context(), false);
  dori_ui::ui::Ui ui;
  scene3d::Scene3D scene;
  const scene3d::SceneNodeId root = scene.add_node(scene3d::Group{});
  const scene3d::SceneNodeId group = scene.add_node(scene3d::Group{});
  scene.attach(root, group);
  // The scene moves into the SubScene here. The ids taken before the move are still used
  // afterwards, group by add_target below.
  auto sub = scene3d::view::SubScene::create(ui, std::move(scene), root, root);
  // The walk below adds up all registered targets, so any left from before would be counted as
  // part of this viewer.
  wear3d::reset_targets_for_tests();
  const std::uint64_t id = wear3d::add_target(sub, group, std::nullopt, false);
  wear3d::install(ui, id, std::move(pieces));
  std::size_t bytes = 0, nodes = 0;
  for (auto _ : state) {
    // Set back to zero in each pass, so the counter holds the bytes of one walk however many
    // passes run.
    bytes = 0;
    std::set<const scene3d::texture::Texture*> textures;
    wear3d::visit_targets([&](std::vector<wear3d::WearTarget>& targets) {
      for (const wear3d::WearTarget& t : targets) {
        bytes += sizeof(t) + bytes_of_vector(t.nodes);
        nodes = t.nodes.size();
        // Kept for the whole inner loop, because view, mesh and material below are references into
        // the borrowed scene.
        auto held = t.sub_scene->borrow();
        for (const wear3d::WornNode& w : t.nodes) {
          bytes += w.item.capacity() + sizeof(scene3d::SceneNode);
          // std::get throws if the node is of another kind, so a worn node that isn't a mesh stops
          // the run instead of being miscounted.
          const auto& view = std::get<scene3d::MeshView>(held->scene.node(w.node).kind);
          const scene3d::Mesh& mesh = held->scene.mesh(view.mesh);
          bytes += bytes_of_vector(mesh.points) + bytes_of_vector(mesh.tex_coords) + bytes_of_vector(mesh.faces);
          const auto& material = held->scene.materials.at(view.material);
          bytes += sizeof(scene3d::PhongMaterial);
          // The insert succeeds the first time a texture's address is seen, so two materials
          // sharing one texture add its levels once. Mesh bytes have no such check and are added
          // for each node.
          if (textures.insert(material->diffuse_map.get()).second) {
            for (const auto& level : material->diffuse_map->levels()) bytes += bytes_of_vector(level.texels);
          }
        }
      }
    });
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes_per_viewer"] = static_cast<double>(bytes);
  state.counters["pieces"] = static_cast<double>(nodes);
  wear3d::reset_targets_for_tests();
}
// The result is the byte counter, not the time, so one pass is enough.
BENCHMARK(BM_BytesHeldPerViewer)->Iterations(1);

template <class Build>
void prepare_wear_mesh(benchmark::State& state, const std::string& file, Build build) {
  // Parsed and its tangent frames built.
  for (auto _ : state) {
    // Parsing is inside the loop for all three mesh benchmarks, so their ratios compare parsing
    // plus frames, not the frame building alone.
    const std::optional<scene3d::Mesh> mesh = wear3d::parse_mesh(dori_ui::testing::bytes_of(file), "head", false);
    if (!mesh) state.SkipWithError("no mesh");
    benchmark::DoNotOptimize(build(*mesh));
  }
  state.counters["kib"] = static_cast<double>(file.size()) / 1024;
}
scene3d::mesh::CornerFrames frames_of(const scene3d::Mesh& mesh) { return scene3d::mesh::build_corner_frames(mesh); }
void BM_PrepareFlatCopies(benchmark::State& state) {
  // The file is made once as the argument and lives until the call returns, so making it isn't
  // timed.
  prepare_wear_mesh(state, dori_ui::testing::flat_copies_file(), frames_of);
}
BENCHMARK(BM_PrepareFlatCopies)->Unit(benchmark::kMillisecond);
void BM_PrepareGrid(benchmark::State& state) {
  prepare_wear_mesh(state, dori_ui::testing::grid_file(), frames_of);
}
BENCHMARK(BM_PrepareGrid)->Unit(benchmark::kMillisecond);
void BM_PrepareFlatCopiesPlainWalk(benchmark::State& state) {
  prepare_wear_mesh(state, dori_ui::testing::flat_copies_file(), dori_ui::testing::reference_corner_frames);
}
// One pass, because the plain walk grows with the square of the corners at a point: 32,000 corners
// meeting at one point make about 512 million pairs.
BENCHMARK(BM_PrepareFlatCopiesPlainWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Each entry is a label and the two benchmarks it compares, in the order the label names them. The
// names are plain strings, so the compiler won't notice when a benchmark function is renamed and
// its entry here is not.
int main(int argc, char** argv) {
  return dori_bench::run_and_compare(argc, argv,
                                     {{"warm vs cold build of 10 items", "BM_BuildWarmTenItems", "BM_BuildColdTenItems"},
                                      {"texture vs tint, 256 x 256", "BM_TextureOf256", "BM_Tint256"},
                                      {"decode vs skin prepared, 64", "BM_DecodeSkin64", "BM_PrepareSkin64"},
                                      {"decode vs sheet alone, 64", "BM_DecodeSkin64", "BM_SheetOnly64"},
                                      {"decode vs sheet alone, 1024", "BM_DecodeSkin1024", "BM_SheetOnly1024"},
                                      {"decode vs skin prepared, 1024", "BM_DecodeSkin1024", "BM_PrepareSkin1024"},
                                      {"as many triangles vs 384 KB of copies", "BM_PrepareGrid", "BM_PrepareFlatCopies"},
                                      {"384 KB of copies vs the plain walk", "BM_PrepareFlatCopies",
                                       "BM_PrepareFlatCopiesPlainWalk"}});
}
