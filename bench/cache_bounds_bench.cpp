// The caches of decoded meshes, models and frames at their bounds: each is
// filled through its own loader with about twice its budget of large
// entries (worn-item meshes from the loopback service, wing models with
// 2048 x 2048 textures, emote animations of the longest length), and what
// it then holds, by its own count and by the growth of the resident set,
// is set against its named bound and against all that went in, weighed
// the same way, in the same run. The resident set is read after the
// allocator gave freed memory back; it also holds what the loaders keep
// besides the caches (the downloaded files' index, the worker threads).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/cosmetics_fixture.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/download/download.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/skin3d/model.hpp"
#include "dori/ui/skin3d/wear3d.hpp"
#include "dori/ui/wings3d/model.hpp"
#include "memory_peak.hpp"
#include "skin3d/wear_fixture.hpp"
#include "wings3d/wing_files.hpp"

namespace {

namespace wear = dori_core::data::wear;
namespace wear3d = dori_ui::skin3d::wear3d;
namespace emotes = dori_core::data::emotes;
using dori_core::Json;

constexpr double kMiB = 1024.0 * 1024.0;

// What one cache held once filled, what went in, and how far the resident
// set grew, in bytes.
struct Held {
  const char* label;
  double held = 0, bound = 0, inserted = 0, grown = 0;
};
std::vector<Held> results;

// Keeps the figures as the run's counters and for the closing lines.
void report(benchmark::State& state, Held h) {
  state.counters["held_mib"] = h.held / kMiB;
  state.counters["bound_mib"] = h.bound / kMiB;
  state.counters["inserted_mib"] = h.inserted / kMiB;
  state.counters["resident_growth_mib"] = h.grown / kMiB;
  results.push_back(h);
}

// The resident set once the allocator gave back what was let go: what is
// still held, not what was held on the way.
double resident_bytes() {
  ::malloc_trim(0);
  return static_cast<double>(dori_bench::resident_kib()) * 1024.0;
}

// Worn-item meshes of 3000 boxes each, built one item at a time.
void wear_meshes(benchmark::State& state) {
  dori_ui::testing::WearWorld world;
  dori_ui::scene3d::Mesh all;
  for (int b = 0; b < 3000; ++b) {
    const auto box = dori_ui::skin3d::model::box_mesh(0, 0, 1 + b % 7, 2, 3, 64, 64);
    const auto base = static_cast<std::int32_t>(all.points.size() / 3);
    all.points.insert(all.points.end(), box.points.begin(), box.points.end());
    all.tex_coords.insert(all.tex_coords.end(), box.tex_coords.begin(), box.tex_coords.end());
    for (const std::int32_t f : box.faces) all.faces.push_back(f + base);
  }
  const std::string texture =
      world.serve(dori_ui::testing::png_of(64, 64, std::vector<std::uint32_t>(64 * 64, 0xFF808080u)));
  constexpr int kItems = 48;
  std::vector<Json> items;
  for (int i = 0; i < kItems; ++i) {
    all.points[0] = static_cast<float>(i);  // every mesh a file of its own
    items.push_back(dori_ui::testing::wear_item("big" + std::to_string(i), "head",
                                                Json{{"texture", texture}, {"mesh", world.serve(dori_ui::testing::mesh_file(all))}}));
  }
  world.catalog(items);
  wear3d::clear_mesh_cache();
  const double before = resident_bytes();
  double inserted = 0;
  for (int i = 0; i < kItems; ++i) {
    wear::set_try_on("head", "big" + std::to_string(i));
    const std::uint64_t held = wear3d::mesh_cache_bytes();
    (void)wear3d::build_pieces(world.context(), false);
    if (i == 0) inserted = static_cast<double>(wear3d::mesh_cache_bytes() - held) * kItems;
  }
  report(state, {"Worn-item meshes", static_cast<double>(wear3d::mesh_cache_bytes()),
                 static_cast<double>(wear3d::kMeshCacheBytes), inserted, resident_bytes() - before});
  wear3d::clear_mesh_cache();
}

// Six wings, each a 2048 x 2048 texture and a small mesh.
void wing_models(benchmark::State& state) {
  std::vector<std::string> ids;
  for (int i = 0; i < 6; ++i) ids.push_back("w" + std::to_string(i));
  const wings3d_test::WingFolders folders(ids);
  for (const std::string& id : ids) {
    folders.write_resource("wings/" + id + ".vmesh", wings3d_test::vmesh({wings3d_test::triangle_part()}));
    folders.write_resource("wings/textures/" + id + ".png", wings3d_test::png(2048, 2048));
  }
  const double before = resident_bytes();
  double inserted = 0;
  for (const std::string& id : ids) {
    const auto model = dori_ui::wings3d::load_wings(folders.env, id);
    if (model) inserted += static_cast<double>(dori_ui::wings3d::bytes_of(*model));
  }
  // What the cache still holds: the models it gives without reading a file.
  double held = 0;
  for (const std::string& id : ids) {
    folders.remove_resource("wings/textures/" + id + ".png");
    if (const auto kept = dori_ui::wings3d::load_wings(folders.env, id)) {
      held += static_cast<double>(dori_ui::wings3d::bytes_of(*kept));
    }
  }
  report(state, {"Wing models", held, static_cast<double>(dori_ui::wings3d::kModelCacheBytes), inserted,
                 resident_bytes() - before});
  dori_ui::wings3d::clear_model_cache();
}

// Thirty animations of the longest an emote may be, with limb bends.
void emote_animations(benchmark::State& state) {
  dori::testsupport::FixtureServer server;
  const dori::testsupport::ScopedEnv url("DORI_SERVER_URL", server.base_url());
  const cosmetics_test::Folders folders;
  std::string frames, bends;
  for (std::size_t f = 0; f < emotes::kMaxFrames; ++f) {
    std::string part = "[";
    for (int v = 0; v < 6; ++v) part += (v ? "," : "") + std::to_string(0.01 * static_cast<double>(f % 97 + v));
    part += "]";
    frames += std::string(f ? "," : "") + "[" + part + "," + part + "," + part + "," + part + "," + part + "," + part + "]";
    std::string bend = "[";
    for (int v = 0; v < 20; ++v) bend += (v ? "," : "") + std::to_string(0.02 * static_cast<double>(v));
    bends += std::string(f ? "," : "") + bend + "]";
  }
  constexpr int kAnimations = 30;
  std::vector<emotes::EmoteOffer> offers;
  for (int i = 0; i < kAnimations; ++i) {
    const std::string body =
        R"({"fps": )" + std::to_string(30 + i) + R"(, "frames": [)" + frames + R"(], "bends": [)" + bends + "]}";
    const std::string id = dori_core::download::sha256_hex(body);
    server.route("GET", "/v1/assets/file/" + id, dori::testsupport::Reply::text(body));
    emotes::EmoteOffer offer;
    offer.id = "long" + std::to_string(i);
    offer.anim = id;
    offers.push_back(std::move(offer));
  }
  const double before = resident_bytes();
  std::atomic<int> loaded = 0;
  std::atomic<std::uint64_t> inserted = 0;
  for (const emotes::EmoteOffer& offer : offers) {
    emotes::request_animation(folders.env.data_dir, offer, [&](const std::shared_ptr<const emotes::Emote>& emote) {
      inserted += emote->bytes();
      ++loaded;
    });
  }
  (void)dori::testsupport::eventually([&] { return loaded.load() == kAnimations; }, std::chrono::minutes(5));
  double held = 0;
  {
    emotes::Animations& store = emotes::animations();
    const std::lock_guard lock(store.mutex);
    held = static_cast<double>(store.loaded.bytes());
  }
  report(state, {"Emote animations", held, static_cast<double>(emotes::kKeptAnimationBytes),
                 static_cast<double>(inserted.load()), resident_bytes() - before});
}

}  // namespace

// Each fill runs once: its figures are bytes, not times.
void once(benchmark::State& state, void (*fill)(benchmark::State&)) {
  for (auto _ : state) {
    state.PauseTiming();
    fill(state);
    state.ResumeTiming();
  }
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const auto& [name, fill] : {std::pair{"wear_meshes_at_bound", &wear_meshes}, std::pair{"wing_models_at_bound", &wing_models},
                                   std::pair{"emote_animations_at_bound", &emote_animations}}) {
    benchmark::RegisterBenchmark(name, [fill = fill](benchmark::State& state) { once(state, fill); })->Iterations(1);
  }
  benchmark::RunSpecifiedBenchmarks();
  for (const Held& h : results) {
    std::printf("%s: holds %.1f MiB, %.2fx its %.0f MiB bound, after %.1f MiB went in (%.2fx of it); the resident set "
                "grew %.1f MiB (%.2fx the bound)\n",
                h.label, h.held / kMiB, h.held / h.bound, h.bound / kMiB, h.inserted / kMiB, h.held / h.inserted,
                h.grown / kMiB, h.grown / h.bound);
  }
  benchmark::Shutdown();
  return 0;
}
