// The cosmetics data at the sizes the store meets: a 2,000-item catalogue
// parsed, installed and read per kind (with the combined wings list), each
// against a bare walk of the same document; the cape library of 200 bundles
// listed cold (every bundle changed) and warm, against a bare listing of the
// capes folder; and a 60-frame 1024 x 512 cape decoded at scale 8 against
// the drawing layer's full-frame decode of the same file. Resident and peak
// memory are reported as counters (kB).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bytes_read.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/gif_frames.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/canvas/codec/gif_writer.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace fs = std::filesystem;
namespace catalog = dori_core::data::catalog;
namespace cape_library = dori_core::data::cape_library;
using dori_core::Json;

// A multiple of the eight kinds: each gets exactly 250 items. It is also the step that keeps the
// file ids of an item apart.
constexpr int kItems = 2000;
// The listing benchmarks check their result against this count, so a bundle that is skipped fails
// the run rather than making it look faster.
constexpr int kBundles = 200;
const char* const kKinds[] = {"cape", "wings", "aura", "emote", "killfx", "shield", "pet", "wear"};

// Pads the decimal number with zeros to 64 characters, which also reads as valid hex: 2005 becomes
// sixty zeros and 2005. Equal numbers give equal ids.
std::string hex_id(int n) {
  std::string id(64, '0');
  const std::string digits = std::to_string(n);
  id.replace(64 - digits.size(), digits.size(), digits);
  return id;
}

std::string catalogue_text() {
  Json items = Json::array();
  for (int i = 0; i < kItems; ++i) {
    const std::string kind = kKinds[i % 8];
    const std::string prefix = kind == "wings" ? "wings_" : kind + "_";
    // The three files use i, i + 2000 and i + 4000, so no two of the 6,000 ids are alike: item 5
    // has 5, 2005 and 4005.
    Json item{{"id", prefix + std::to_string(i)},
              {"type", kind},
              {"name", "Item " + std::to_string(i)},
              {"description", "A cosmetic of the bench catalogue, number " + std::to_string(i) + "."},
              {"price", 100 + i},
              {"inStore", i % 3 != 0},
              {"accent", "#ff4d4d"},
              {"files", {{"card", hex_id(i)}, {"gif", hex_id(i + kItems)}, {"mesh", hex_id(i + 2 * kItems)}}}};
    // Hides 118 of the 2,000 items. 17 shares no factor with the eight kinds, so the hidden ones
    // are spread over all of them.
    if (i % 17 == 0) item["status"] = "hidden";
    // Wings come at i = 1, 9, 17 and so on, so i % 5 runs through 1, 4, 2, 0, 3 and each
    // collection gets its share.
    if (kind == "wings") {
      item["collection"] = "c" + std::to_string(i % 5);
      item["scale"] = 0.8 + (i % 4) * 0.1;
    }
    item["model"] = {{"bones", Json::array({{{"name", "root"}, {"pivot", {0, 12, 0}}}, {{"name", "tip"}, {"pivot", {0, 20, 4}}}})}};
    items.push_back(std::move(item));
  }
  Json collections = Json::array();
  // The ids c0 to c4 are exactly those the wings refer to through i % 5.
  for (int c = 0; c < 5; ++c) collections.push_back({{"id", "c" + std::to_string(c)}, {"name", "Collection " + std::to_string(c)}});
  return Json{{"items", std::move(items)}, {"collections", std::move(collections)}, {"featured", "cape_0"}}.dump();
}

struct World {
  dori::testsupport::TempDir data;
  dori::testsupport::TempDir resources;
  dori_core::Env env;
  std::string text = catalogue_text();
  std::string cape_gif;

  World() {
    // Both folders must be set before the bundles are created, since that call works from env.
    env.data_dir = data.path();
    env.resources_dir = resources.path();
    for (int i = 0; i < kBundles; ++i) {
      // The content is a GIF signature followed by filler, enough for a bundle that is listed but
      // never decoded here. Odd bundles get a cape id and even ones none, so both forms are in the
      // library.
      auto made = cape_library::create_animated(env, "Cape " + std::to_string(i), "GIF89a" + std::string(4096, 'g'), {},
                                                i % 2 ? std::optional<std::string>("cape_" + std::to_string(i)) : std::nullopt);
      // Stops at once, because every listing benchmark counts on all 200 bundles.
      if (!made) std::abort();
    }
    // 60 frames of a 1024 x 512 texture, each a moving band over a colour field.
    dori_canvas::codec::gif::Animation a{1024, 512, {0x000000, 0x202020, 0xff4040, 0x40ff40, 0x4040ff}, {}};
    for (int f = 0; f < 60; ++f) {
      dori_canvas::codec::gif::Frame frame;
      frame.width = 1024;
      frame.height = 512;
      frame.delay_cs = 5;
      // Disposal 1 leaves the frame in place for the next one to draw over. Every frame covers the
      // whole picture, so nothing of the last one shows through.
      frame.disposal = 1;
      // One index byte per pixel: 512 KiB a frame and 30 MiB for all 60, held until the
      // constructor ends.
      frame.indices.resize(1024 * 512);
      for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 1024; ++x)
          frame.indices[static_cast<std::size_t>(y) * 1024 + x] =
              static_cast<std::uint8_t>(((x + y + f * 16) / 64) % 4 + 1);
      a.frames.push_back(std::move(frame));
    }
    const auto written = dori_canvas::codec::gif::write(a);
    if (!written) std::abort();
    cape_gif.assign(written->begin(), written->end());
  }
};

World* world = nullptr;

// What holding the catalogue costs: the document once in the cache, and
// the readers on top of it (the shared document is not copied for them).
void catalogue_resident(benchmark::State& state) {
  for (auto _ : state) {
    // A folder and env of its own, so this install does not touch the shared one.
    dori::testsupport::TempDir data;
    dori_core::Env env = world->env;
    env.data_dir = data.path();
    // Taken before the parse, so the difference after the install includes whatever memory the
    // parsing left resident.
    const long before = dori_bench::resident_kib();
    catalog::install(env, Json::parse(world->text));
    const long installed = dori_bench::resident_kib();
    // Both results stay in locals until the last reading, so their memory is still held when
    // readers_kb is taken.
    const auto lists = dori_core::data::wings::all(env);
    const auto offers = catalog::load(env);
    state.counters["text_kb"] = static_cast<double>(world->text.size() / 1024);
    state.counters["catalogue_kb"] = static_cast<double>(installed - before);
    state.counters["readers_kb"] = static_cast<double>(dori_bench::resident_kib() - installed);
    benchmark::DoNotOptimize(lists.wings->size() + offers.size());
  }
}

void catalogue_parse_bare(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(world->text));
}

void catalogue_parse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(dori_core::parse_json(world->text));
}

void catalogue_install(benchmark::State& state) {
  // Parsed outside the loop, so only the install is timed. It works on the shared env and leaves
  // the catalogue installed there.
  const Json document = Json::parse(world->text);
  const long before = dori_bench::resident_kib();
  for (auto _ : state) catalog::install(world->env, document);
  state.counters["rss_kb"] = static_cast<double>(dori_bench::resident_kib() - before);
}

// A walk of the document's items comparing their kind, without copies.
void items_per_kind_bare(benchmark::State& state) {
  const Json document = Json::parse(world->text);
  for (auto _ : state) {
    // Eight kinds over 2,000 items are 16,000 compares a pass. Each item has one of the kinds, so
    // found ends at 2,000.
    std::size_t found = 0;
    for (const char* kind : kKinds)
      for (const Json& item : document["items"])
        if (item.value("type", "") == kind) ++found;
    benchmark::DoNotOptimize(found);
  }
}

void items_of_type_per_kind(benchmark::State& state) {
  // Installs the catalogue itself instead of relying on an earlier benchmark, as a filter may run
  // this one alone. The memory reading comes after it, so the counter shows only what the reads
  // add.
  catalog::install(world->env, Json::parse(world->text));
  const long before = dori_bench::resident_kib();
  for (auto _ : state) {
    std::size_t found = 0;
    for (const char* kind : kKinds) found += catalog::items_of_type(world->env, kind).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["rss_growth_kb"] = static_cast<double>(dori_bench::resident_kib() - before);
}

void wings_all_cold(benchmark::State& state) {
  const Json document = Json::parse(world->text);
  for (auto _ : state) {
    // The install is kept out of the time: what is measured is the first wings::all after it,
    // which has to build the list anew.
    state.PauseTiming();
    catalog::install(world->env, document);  // clears the derived lists
    state.ResumeTiming();
    benchmark::DoNotOptimize(dori_core::data::wings::all(world->env).wings->size());
  }
}

void wings_all_warm(benchmark::State& state) {
  // The call after this install builds the list, so the loop only meets one that is already there.
  catalog::install(world->env, Json::parse(world->text));
  (void)dori_core::data::wings::all(world->env);
  for (auto _ : state) benchmark::DoNotOptimize(dori_core::data::wings::all(world->env).wings->size());
}

void list_capes_folder(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t n = 0;
    // Opened anew in each pass, so the baseline pays for opening the folder as well as for reading
    // its entries.
    dori_core::files::DirEntries entries(world->env.data_dir / "capes");
    while (entries.next()) ++n;
    benchmark::DoNotOptimize(n);
  }
}

void cape_library_list_cold(benchmark::State& state) {
  // The paths are collected once up front, so the paused part of each pass only sets times.
  std::vector<fs::path> bundles;
  for (const auto& entry : fs::directory_iterator(world->env.data_dir / "capes")) bundles.push_back(entry.path());
  auto stamp = fs::file_time_type::clock::now();
  for (auto _ : state) {
    state.PauseTiming();
    // A whole second per pass makes the new time differ from the last even where file times are
    // coarse. The stamp soon runs ahead of the clock, which does no harm as it only has to change.
    stamp += std::chrono::seconds(1);  // every bundle changed: read again
    for (const fs::path& b : bundles) fs::last_write_time(b, stamp);
    state.ResumeTiming();
    if (cape_library::list(world->env).size() != kBundles) state.SkipWithError("a bundle went missing");
  }
}

void cape_library_list_warm(benchmark::State& state) {
  (void)cape_library::list(world->env);
  // Read after the first listing, so the counter leaves out what filling the cache cost. A result
  // of 0 means the warm listing read no bytes.
  const std::uint64_t before = dori_bench::bytes_read();
  for (auto _ : state) {
    if (cape_library::list(world->env).size() != kBundles) state.SkipWithError("a bundle went missing");
  }
  state.counters["bytes_read_per_list"] =
      static_cast<double>(dori_bench::bytes_read() - before) / static_cast<double>(state.iterations());
}

void cape_decode_full_frames(benchmark::State& state) {
  // A view of the string's bytes without a copy; it is valid as long as the World is.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(world->cape_gif.data()),
                                            world->cape_gif.size());
  dori_bench::PeakAbove peak;
  for (auto _ : state) {
    peak.start();
    auto frames = dori_canvas::codec::decode_gif_animation(bytes, dori_canvas::codec::kOwnPicture);
    if (!frames || frames->frames.size() != 60) state.SkipWithError("not decoded");
    // Stopped while frames is still alive, so the peak includes the decoded pictures and not just
    // the decoder's working memory.
    peak.stop();
  }
  state.counters["peak_kb"] = peak.kib();
}

void cape_decode_scale_8(benchmark::State& state) {
  dori_bench::PeakAbove peak;
  for (auto _ : state) {
    peak.start();
    auto frames = dori_core::data::gif_frames::decode(world->cape_gif, 8);
    // The expected width belongs to the scale passed above (22 * 8 = 176), so the two have to
    // change together.
    if (!frames || frames->size() != 60 || frames->front().image.width != 176) state.SkipWithError("not decoded");
    peak.stop();
  }
  state.counters["peak_kb"] = peak.kib();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  World made;
  world = &made;
  const auto ms = benchmark::kMillisecond;
  const auto us = benchmark::kMicrosecond;
  // Registered first and run for a single pass: freed memory often stays with the process, so a
  // later or second measurement would find room already there and show too little growth.
  benchmark::RegisterBenchmark("catalogue_resident", catalogue_resident)->Unit(ms)->Iterations(1);
  benchmark::RegisterBenchmark("catalogue_parse_bare", catalogue_parse_bare)->Unit(ms);
  benchmark::RegisterBenchmark("catalogue_parse", catalogue_parse)->Unit(ms);
  benchmark::RegisterBenchmark("catalogue_install", catalogue_install)->Unit(us);
  benchmark::RegisterBenchmark("items_per_kind_bare", items_per_kind_bare)->Unit(ms);
  benchmark::RegisterBenchmark("items_of_type_per_kind", items_of_type_per_kind)->Unit(ms);
  benchmark::RegisterBenchmark("wings_all_cold", wings_all_cold)->Unit(us);
  benchmark::RegisterBenchmark("wings_all_warm", wings_all_warm)->Unit(us);
  benchmark::RegisterBenchmark("list_capes_folder", list_capes_folder)->Unit(us);
  benchmark::RegisterBenchmark("cape_library_list_cold", cape_library_list_cold)->Unit(ms);
  benchmark::RegisterBenchmark("cape_library_list_warm", cape_library_list_warm)->Unit(us);
  benchmark::RegisterBenchmark("cape_decode_full_frames", cape_decode_full_frames)->Unit(ms)->Iterations(5);
  benchmark::RegisterBenchmark("cape_decode_scale_8", cape_decode_scale_8)->Unit(ms)->Iterations(5);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("2,000-item catalogue parse", "catalogue_parse_bare", "catalogue_parse");
  reporter.print_ratio("items of each kind", "items_per_kind_bare", "items_of_type_per_kind");
  // Both sides are the same call, with the list kept and with it built again, so the ratio shows
  // what keeping it is worth.
  reporter.print_ratio("combined wings list", "wings_all_warm", "wings_all_cold");
  // The cold and warm listings share one baseline, so their ratios can be compared directly.
  reporter.print_ratio("200 bundles, warm", "list_capes_folder", "cape_library_list_warm");
  reporter.print_ratio("200 bundles, cold", "list_capes_folder", "cape_library_list_cold");
  // The order turns round here: the scale 8 decode stands first, so the full-frame decode is
  // measured against it.
  reporter.print_ratio("60-frame 1024 x 512 cape", "cape_decode_scale_8", "cape_decode_full_frames");
  // Cleared while made still exists, so the pointer never refers to a destroyed World.
  world = nullptr;
  benchmark::Shutdown();
  return 0;
}
