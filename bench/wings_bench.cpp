// Wing models and rigs: loading a 20,000-vertex wing model from its files
// against taking it from the model cache; rigging a three-arm star of
// 20,000 vertices on the picture worker (queue, build, completion on the UI
// thread) against building it in place; and the bytes one cached model
// holds (parts, pixels, texture with its mips), as counters.

#include <benchmark/benchmark.h>

#include <thread>

#include "dori/launcher/widgets/art_task.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/model.hpp"
#include "dori/ui/wings3d/rigs.hpp"
#include "ratio_reporter.hpp"
#include "wings3d/wing_files.hpp"

namespace {

namespace w3 = dori_ui::wings3d;
using dori_ui::ui::Ui;

constexpr int kArmRows = 3333;  // 3 arms x 2 x 3333 + the centre: 19,999 vertices
constexpr std::uint32_t kTextureSide = 512;

// The mesh is built on the first call and shared from then on. The rig benchmarks call this before
// their loops, so that building it is not timed.
const wings3d_test::Mesh& star() {
  static const wings3d_test::Mesh mesh = wings3d_test::star({{0, kArmRows}, {120, kArmRows}, {240, kArmRows}});
  return mesh;
}

// Folders with the star as the wing "big" and a 512 x 512 texture of a
// few colours.
struct BigWing {
  wings3d_test::WingFolders folders{{"big"}};
  BigWing() {
    folders.write_resource("wings/big.vmesh", wings3d_test::vmesh({wings3d_test::part_of(star())}));
    std::vector<std::uint32_t> pixels(std::size_t{kTextureSide} * kTextureSide);
    // The product is shifted before the cast and the top byte is then forced to FF, so every pixel
    // is opaque: i = 0 gives FF000000, and i = 1 gives 9E3779B1 >> 8, hence FF9E3779.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    const auto png = dori_canvas::codec::encode_png(kTextureSide, kTextureSide, pixels);
    folders.write_resource("wings/textures/big.png", std::string(png->begin(), png->end()));
  }
};

// The files are written once, on the first call, and the three load benchmarks share them.
BigWing& big_wing() {
  static BigWing wing;
  return wing;
}

void BM_LoadWingsCold(benchmark::State& state) {
  const dori_core::Env& env = big_wing().folders.env;
  for (auto _ : state) {
    // Clearing is part of the timed work. Without it every iteration after the first would find
    // the model in the cache.
    w3::clear_model_cache();
    benchmark::DoNotOptimize(w3::load_wings(env, "big"));
  }
}
BENCHMARK(BM_LoadWingsCold)->Unit(benchmark::kMillisecond);

void BM_LoadWingsCached(benchmark::State& state) {
  const dori_core::Env& env = big_wing().folders.env;
  // This untimed load fills the cache, so the first timed iteration is already a hit, even when
  // this benchmark runs alone.
  w3::load_wings(env, "big");
  for (auto _ : state) benchmark::DoNotOptimize(w3::load_wings(env, "big"));
}
BENCHMARK(BM_LoadWingsCached)->Unit(benchmark::kMicrosecond);

void BM_RigBuildInPlace(benchmark::State& state) {
  const auto& m = star();
  for (auto _ : state) benchmark::DoNotOptimize(w3::rigs::build(m.positions, m.indices, 0));
  state.counters["vertices"] = static_cast<double>(m.positions.size() / 3);
}
BENCHMARK(BM_RigBuildInPlace)->Unit(benchmark::kMillisecond);

void BM_RigBuildOnPictureWorker(benchmark::State& state) {
  const auto& m = star();
  Ui ui;
  // The worker writes this through a reference, and it is read here only after the completion has
  // run.
  std::uint32_t branches = 0;
  for (auto _ : state) {
    // A plain bool is enough, since the completion that sets it runs inside run_posted_tasks on
    // this thread. The wait below must finish before the flag goes out of scope.
    bool done = false;
    dori_launcher::widgets::art_task(
        ui,
        [&m, &branches]() -> std::optional<dori_ui::image::Image> {
          // The task type returns an image, so the rig leaves only its branch count, 0 when none
          // was built, and the completion ignores the empty image.
          const auto rig = w3::rigs::build(m.positions, m.indices, 0);
          branches = rig ? rig->branch_count : 0;
          return std::nullopt;
        },
        [&done](Ui&, std::optional<dori_ui::image::Image>) { done = true; });
    while (!done) {
      ui.run_posted_tasks();
      if (!done) std::this_thread::yield();
    }
  }
  state.counters["branches"] = branches;
}
// The build runs on another thread, whose work this thread's CPU time would miss, so wall time is
// used.
BENCHMARK(BM_RigBuildOnPictureWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

template <class T>
double bytes_of(const std::vector<T>& v) {
  // Capacity, not size, counts the memory really held: 3 elements of 4 bytes in room for 4 make 16
  // bytes.
  return static_cast<double>(v.capacity() * sizeof(T));
}

void BM_CachedModelBytes(benchmark::State& state) {
  w3::clear_model_cache();
  std::shared_ptr<const w3::WingModel> model;
  // The shared pointer outlives the loop, so the counters below can read the model.
  for (auto _ : state) model = w3::load_wings(big_wing().folders.env, "big");
  double parts = 0;
  for (const w3::WingPart& p : model->parts) {
    parts += bytes_of(p.positions) + bytes_of(p.uvs) + bytes_of(p.weights) + bytes_of(p.indices);
  }
  double texture = 0;
  for (const auto& level : model->texture->levels()) texture += bytes_of(level.texels);
  state.counters["parts_bytes"] = parts;
  state.counters["pixels_bytes"] = bytes_of(model->pixels);
  state.counters["texture_bytes"] = texture;
  state.counters["total_bytes"] = parts + bytes_of(model->pixels) + texture;
}
BENCHMARK(BM_CachedModelBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The pairs refer to benchmarks by their registered names, so renaming a function means changing
  // its string here.
  return dori_bench::run_and_compare(argc, argv,
                                     {{"cached vs cold model load", "BM_LoadWingsCached", "BM_LoadWingsCold"},
                                      {"rig in place vs on the picture worker", "BM_RigBuildInPlace",
                                       "BM_RigBuildOnPictureWorker"},
                                      {"rig vs cold model load", "BM_LoadWingsCold", "BM_RigBuildInPlace"}});
}
