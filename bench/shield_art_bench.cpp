// The shield viewer's art for a model of 512 boxes, each with its six
// faces, on a 64 x 32 texture with a glow of 4 frames: the mesh alone and
// the whole art with its textures, against filling arrays of the same
// sizes in the same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "dori/core/data/box_model.hpp"
#include "dori/launcher/screens/store/shield_viewer.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace box_model = dori_core::data::box_model;
namespace art = dori_launcher::screens::store::art;
using dori_ui::shield3d::SheetPixels;

box_model::BoxModel model_of_512() {
  box_model::BoxModel model;
  model.texture_width = 64;
  model.texture_height = 32;
  model.frames = 4;
  for (std::size_t i = 0; i < box_model::kMaxBoxes; ++i) {
    box_model::ModelBox box;
    const auto f = static_cast<float>(i % 16);
    box.from = {f, f, 0};
    box.to = {f + 1, f + 2, 1};
    box.origin = {8, 8, 8};
    if (i % 2 == 1) box.rotation = {0, 22.5f, 45};
    for (int s = 0; s < 6; ++s) box.faces.push_back({static_cast<box_model::Side>(s), {0, 0, 16, 16}});
    model.boxes.push_back(std::move(box));
  }
  return model;
}

SheetPixels pixels(std::uint64_t w, std::uint64_t h) { return {w, h, std::vector<std::uint32_t>(w * h, 0xff8040c0u)}; }

// The arrays a mesh of 3072 quads holds, filled with plain values.
void BM_FillArrays512(benchmark::State& state) {
  const std::size_t quads = box_model::kMaxBoxes * 6;
  for (auto _ : state) {
    dori_ui::scene3d::Mesh mesh;
    for (std::size_t q = 0; q < quads; ++q) {
      const auto n = static_cast<std::int32_t>(q * 4);
      for (int k = 0; k < 4; ++k) {
        mesh.points.insert(mesh.points.end(), {1.0f, 2.0f, 3.0f});
        mesh.tex_coords.insert(mesh.tex_coords.end(), {0.5f, 0.5f});
      }
      mesh.faces.insert(mesh.faces.end(), {n, n, n + 3, n + 3, n + 2, n + 2, n, n, n + 2, n + 2, n + 1, n + 1});
      mesh.smoothing_groups.insert(mesh.smoothing_groups.end(), {1u, 1u});
    }
    benchmark::DoNotOptimize(mesh);
  }
}
BENCHMARK(BM_FillArrays512)->Unit(benchmark::kMicrosecond);

void BM_ShieldMesh512(benchmark::State& state) {
  const box_model::BoxModel model = model_of_512();
  for (auto _ : state) benchmark::DoNotOptimize(art::shield_mesh(model));
}
BENCHMARK(BM_ShieldMesh512)->Unit(benchmark::kMicrosecond);

void BM_ShieldArt512(benchmark::State& state) {
  const box_model::BoxModel model = model_of_512();
  const SheetPixels texture = pixels(64, 32);
  const SheetPixels glow = pixels(64, 128);
  for (auto _ : state) benchmark::DoNotOptimize(art::shield_art(model, texture, glow));
}
BENCHMARK(BM_ShieldArt512)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(argc, argv,
                                     {{"shield mesh of 512 boxes vs plain arrays", "BM_FillArrays512", "BM_ShieldMesh512"},
                                      {"shield art of 512 boxes vs plain arrays", "BM_FillArrays512", "BM_ShieldArt512"}});
}
