// The cosmetic kinds at the sizes the store meets: each kind's list over a
// 2,000-item catalogue against the bare items of its type; an emote pose
// sampled once and for 20 playing emotes per painted frame against copying
// the same key frames (the allocations per call counted); the server
// profile lookup over 1,000 profiles of 5 patterns against a bare compare
// of every pattern; and a 16 MiB profile list parsed against the plain
// JSON parse of the same text.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/server_profiles.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "allocations.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace data = dori_core::data;
using dori_core::Json;

// The kinds take turns by i % 6, so 2,000 items give 334 wear, 334 pets and 333 of each other
// kind. The labels printed in main spell the sizes out and have to change along with these
// constants.
constexpr int kItems = 2000;
// Profiles are numbered from 0, so the last is server999, the one profiles_load asks for. With a
// smaller count that lookup would find nothing and its benchmark would end in an error.
constexpr int kProfiles = 1000;
constexpr int kEmotes = 20;

// The three tables are indexed with % 8, so each must keep at least eight entries.
const char* const kPets[] = {"ember", "frost", "fox", "cat", "bunny", "frog", "bee", "owl"};
const char* const kAuras[] = {"orbit", "ember", "frost", "void", "storm", "galaxy", "koi", "isles"};
const char* const kEffects[] = {"shatter", "meteor", "katana", "gg", "vortex", "grave", "glitch", "thunder"};

// Box b runs from y = b to b + 2, so neighbours overlap by one: box 2 covers 2 to 4 and box 3
// covers 3 to 5.
Json shield_model() {
  Json boxes = Json::array();
  for (int b = 0; b < 6; ++b) {
    boxes.push_back({{"from", {0, b, 0}},
                     {"to", {8, b + 2, 1}},
                     {"faces", {{"north", {0, 0, 8, 2}}, {"south", {8, 0, 16, 2}}, {"up", {0, 2, 8, 3}}}}});
  }
  return {{"tex", {64, 64}}, {"boxes", std::move(boxes)}, {"frames", 4}, {"frameMs", 80}};
}

std::string catalogue_text() {
  const char* kinds[] = {"wear", "pet", "shield", "emote", "aura", "killfx"};
  Json items = Json::array();
  for (int i = 0; i < kItems; ++i) {
    const std::string kind = kinds[i % 6];
    // i % 3 follows from i % 6, so inStore is fixed by the kind: false for wear (0) and emote (3),
    // true for the other four.
    Json item{{"type", kind},
              {"description", "A cosmetic of the bench catalogue, number " + std::to_string(i) + "."},
              {"price", 100 + i},
              {"inStore", i % 3 != 0},
              {"files", {{"preview", std::string(64, 'a')}, {"anim", std::string(64, 'b')}, {"sheet", "s"}}}};
    if (kind == "wear") {
      item["id"] = "wear_item" + std::to_string(i);
      // i is a multiple of 6 here, so i % 10 steps through 0, 6, 2, 8, 4 and starts over at item
      // 30.
      item["slot"] = dori_core::data::wear::kSlots[static_cast<std::size_t>(i) % 10];
      item["model"] = {{"bone", "head"}};
    } else if (kind == "pet") {
      // i / 6 counts the rounds through the kinds. Pets, auras and kill effects have eight names
      // each, so their ids repeat: items 1 and 49 are both pet_ember. Wear, shield and emote ids
      // carry i and are unique.
      item["id"] = std::string("pet_") + kPets[(i / 6) % 8];
    } else if (kind == "shield") {
      item["id"] = "shield_s" + std::to_string(i);
      item["model"] = shield_model();
    } else if (kind == "emote") {
      item["id"] = "emote_e" + std::to_string(i);
    } else if (kind == "aura") {
      item["id"] = std::string("aura_") + kAuras[(i / 6) % 8];
    } else {
      item["id"] = std::string("killfx_") + kEffects[(i / 6) % 8];
    }
    item["name"] = "Item " + std::to_string(i);
    items.push_back(std::move(item));
  }
  return Json{{"items", std::move(items)}}.dump();
}

// 1,000 profiles of 5 patterns each, with three rules apiece; grown to the
// byte size asked for with more of the same.
std::string profiles_text(int profiles) {
  Json list = Json::array();
  for (int p = 0; p < profiles; ++p) {
    const std::string domain = "server" + std::to_string(p) + ".example";
    // The patterns differ in shape: a wildcard, the bare domain, a host with a port, another
    // subdomain and a name that merely ends like the domain.
    list.push_back({{"id", "p" + std::to_string(p)},
                    {"name", "Server " + std::to_string(p)},
                    {"addresses", {"*." + domain, domain, "play." + domain + ":25565", "mc." + domain, "alt" + domain}},
                    {"recommend", {{{"match", "modrinth"}, {"value", "sodium"}, {"label", "Sodium"}}}},
                    {"forbid", {{{"match", "name"}, {"value", "xray"}}, {{"match", "id"}, {"value", "freecam"}}}},
                    {"note", "Be nice to each other on server " + std::to_string(p) + "."}});
  }
  return Json{{"profiles", std::move(list)}}.dump();
}

// Builds the animation as JSON and puts it through the real parser, so the benchmarks sample what
// a loaded emote would hold. The document must stay one the parser accepts, since the result is
// dereferenced straight away.
data::emotes::Emote emote(std::uint32_t frames) {
  Json doc{{"fps", 20}};
  Json list = Json::array();
  Json bends = Json::array();
  for (std::uint32_t f = 0; f < frames; ++f) {
    Json frame = Json::array();
    for (int part = 0; part < 6; ++part) {
      Json numbers = Json::array();
      // Six parts of six numbers make the 36 values per frame that the bare copies step by. Each
      // value differs from its neighbours: frame 2, part 1, number 4 gives 0.01 * (14 + 3 + 4) =
      // 0.21.
      for (int i = 0; i < 6; ++i) numbers.push_back(0.01 * (f * 7 + part * 3 + i));
      frame.push_back(numbers);
    }
    list.push_back(frame);
    Json row = Json::array();
    for (int j = 0; j < 20; ++j) row.push_back(0.02 * (f + j));
    bends.push_back(row);
  }
  doc["frames"] = list;
  doc["bends"] = bends;
  return *data::emotes::parse_animation(doc, "bench");
}

// The temporary folder is declared first and so destroyed last, after everything that was built on
// it. The texts are made by their initialisers, before the constructor body uses them.
struct World {
  dori::testsupport::TempDir data;
  dori_core::Env env;
  std::string catalogue = catalogue_text();
  std::string profiles_1000 = profiles_text(kProfiles);
  std::string profiles_16mib;
  std::vector<data::emotes::Emote> emotes;

  World() {
    // Has to come before the install and the profile file, which both go by this folder.
    env.data_dir = data.path();
    dori_core::data::catalog::install(env, Json::parse(catalogue));
    dori::testsupport::write_file(env.data_dir / "cache" / "server-profiles.json", profiles_1000);
    // Just under the 16 MiB a refresh takes in.
    const double per_profile = static_cast<double>(profiles_1000.size()) / kProfiles;
    profiles_16mib = profiles_text(static_cast<int>((16u << 20) / per_profile) - 100);
    // Lengths run from 40 to 59 frames, so the emotes wrap round at different moments rather than
    // all together.
    for (int e = 0; e < kEmotes; ++e) emotes.push_back(emote(40 + e));
  }
};

// Benchmark functions receive just their state, so the shared data reaches them through this
// pointer. It is valid only while main has it set.
World* world = nullptr;

template <class List>
void kind_list(benchmark::State& state, List list) {
  for (auto _ : state) benchmark::DoNotOptimize(list());
}

// The baseline for one kind: its items picked out by type, before anything specific to the kind is
// made of them.
void items_of_type(benchmark::State& state, const char* kind) {
  for (auto _ : state) benchmark::DoNotOptimize(data::catalog::items_of_type(world->env, kind).size());
}

void sample_one_bare(benchmark::State& state) {
  const data::emotes::Emote& e = world->emotes.front();
  data::emotes::Pose pose{};
  double p = 0;
  for (auto _ : state) {
    // p grows without end here, so the frame is wrapped: at p = 41.07 with 40 frames, 41 % 40
    // gives frame 1. The fraction is dropped, with no blending between frames.
    const std::size_t f = static_cast<std::size_t>(p) % e.frame_count;
    // Frames lie one after another, 36 values each, and a Pose has to be exactly that size for the
    // copy to take one whole frame.
    std::memcpy(pose.data(), e.frames.data() + 36 * f, sizeof pose);
    benchmark::DoNotOptimize(pose);
    p += 0.37;
  }
}

void sample_one(benchmark::State& state) {
  const data::emotes::Emote& e = world->emotes.front();
  data::emotes::Pose pose{};
  double p = 0;
  // Read after the pose and position are set up, so the count covers the sampling loop and not the
  // preparation.
  const std::uint64_t before = dori_bench::allocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(e.sample(p, pose));
    benchmark::DoNotOptimize(pose);
    p += 0.37;
    // Keeps the position within the animation without a modulo in the timed loop. With 40 frames,
    // 108 steps reach 39.96 and the next, 40.33, goes back to 0.
    if (p > e.frame_count) p = 0;
  }
  state.counters["allocations_per_call"] =
      static_cast<double>(dori_bench::allocations() - before) / static_cast<double>(state.iterations());
}

void sample_frame_bare(benchmark::State& state) {
  // One pose per emote, allocated once outside the loop, so the timed part only writes into it.
  std::vector<data::emotes::Pose> poses(kEmotes);
  double t = 0;
  for (auto _ : state) {
    for (int i = 0; i < kEmotes; ++i) {
      const auto& e = world->emotes[static_cast<std::size_t>(i)];
      // All emotes share one clock but wrap by their own length: at t = 2.5 s and 20 fps the
      // position is 50, which is frame 10 of a 40-frame emote and frame 0 of a 50-frame one.
      const std::size_t f = static_cast<std::size_t>(t * e.fps) % e.frame_count;
      std::memcpy(poses[static_cast<std::size_t>(i)].data(), e.frames.data() + 36 * f, sizeof(data::emotes::Pose));
    }
    benchmark::DoNotOptimize(poses.data());
    t += 1.0 / 60;
  }
}

void sample_frame(benchmark::State& state) {
  std::vector<data::emotes::Pose> poses(kEmotes);
  double t = 0;
  const std::uint64_t before = dori_bench::allocations();
  for (auto _ : state) {
    for (int i = 0; i < kEmotes; ++i) {
      const auto& e = world->emotes[static_cast<std::size_t>(i)];
      // fmod keeps the fraction that the bare version drops: at 20 fps, t = 2.03 s is position
      // 40.6, or 0.6 in a 40-frame emote. The result stays below the frame count.
      const double position = std::fmod(t * e.fps, static_cast<double>(e.frame_count));
      benchmark::DoNotOptimize(e.sample(position, poses[static_cast<std::size_t>(i)]));
    }
    benchmark::DoNotOptimize(poses.data());
    t += 1.0 / 60;
  }
  // One frame samples all 20 emotes, so a single allocation in each sample would show up here as
  // 20.
  state.counters["allocations_per_frame"] =
      static_cast<double>(dori_bench::allocations() - before) / static_cast<double>(state.iterations());
}

// Each of the 5,000 patterns compared with the address as the lookup does
// at the most, without copies.
void profiles_match_bare(benchmark::State& state) {
  // Parsed once before the loop, so the baseline times the compares alone.
  const auto profiles = *data::server_profiles::parse(world->profiles_1000);
  const std::string host = "play.server999.example";
  for (auto _ : state) {
    // There is no early exit on a match, so the cost does not depend on where the host stands in
    // the list. Summing the hits keeps the compares from being optimised away.
    std::size_t hits = 0;
    for (const auto& profile : profiles)
      for (const std::string& pattern : profile.addresses) hits += pattern == host;
    benchmark::DoNotOptimize(hits);
  }
}

void profiles_load(benchmark::State& state) {
  // Drops what an earlier run left, as the library may call this function several times to settle
  // the iteration count. The load that follows fills the cache again outside the timing.
  data::server_profiles::detail::forget_cache_for_tests();
  (void)data::server_profiles::load(world->env, "warm.up");  // reads the file, fresh: no refresh
  for (auto _ : state) {
    // This names the last profile, spelled with capitals although the patterns are lower case, so
    // a plain exact compare would not find it. Finding none marks the benchmark as failed instead
    // of timing a miss.
    auto found = data::server_profiles::load(world->env, "Play.Server999.example:25565");
    if (!found) state.SkipWithError("no profile");
  }
  data::server_profiles::detail::forget_cache_for_tests();
}

void profiles_parse_bare(benchmark::State& state) {
  // The parsed document is a temporary, so freeing it counts in the time, as it does for the
  // result in profiles_parse.
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(world->profiles_16mib));
  state.counters["mib"] = static_cast<double>(world->profiles_16mib.size()) / (1 << 20);
}

void profiles_parse(benchmark::State& state) {
  for (auto _ : state) {
    auto parsed = data::server_profiles::parse(world->profiles_16mib);
    if (!parsed) state.SkipWithError("not parsed");
    benchmark::DoNotOptimize(parsed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  World made;
  world = &made;
  const auto ms = benchmark::kMillisecond;
  const auto us = benchmark::kMicrosecond;
  const auto ns = benchmark::kNanosecond;
  const dori_core::Env& env = made.env;
  // Ties a kind's two benchmarks together: the type names the baseline and the name the full list,
  // both for registering and for the ratio afterwards.
  struct Kind {
    const char* type;
    const char* name;
    std::function<std::size_t()> list;
  };
  // The lambdas hold env by reference, so they must not be called once the World is gone.
  const Kind kinds[] = {
      {"wear", "wear_catalog_items", [&] { return data::wear::catalog_items(env).size(); }},
      {"pet", "pets_all", [&] { return data::pets::all(env).size(); }},
      {"shield", "shields_all", [&] { return data::shields::all(env).size(); }},
      {"emote", "emotes_catalog", [&] { return data::emotes::catalog(env).size(); }},
      {"aura", "auras_all", [&] { return data::auras::all(env).size(); }},
      {"killfx", "kill_fx_all", [&] { return data::kill_fx::all(env).size(); }},
  };
  for (const Kind& k : kinds) {
    benchmark::RegisterBenchmark((std::string("items_of_type_") + k.type).c_str(), items_of_type, k.type)->Unit(us);
    // k is captured by reference and called only when the benchmarks run, so the kinds array has
    // to outlive RunSpecifiedBenchmarks.
    benchmark::RegisterBenchmark(k.name, [&k](benchmark::State& s) { kind_list(s, k.list); })->Unit(us);
  }
  benchmark::RegisterBenchmark("sample_one_bare", sample_one_bare)->Unit(ns);
  benchmark::RegisterBenchmark("sample_one", sample_one)->Unit(ns);
  benchmark::RegisterBenchmark("sample_frame_bare", sample_frame_bare)->Unit(ns);
  benchmark::RegisterBenchmark("sample_frame", sample_frame)->Unit(ns);
  benchmark::RegisterBenchmark("profiles_match_bare", profiles_match_bare)->Unit(us);
  benchmark::RegisterBenchmark("profiles_load", profiles_load)->Unit(us);
  // Five passes are fixed for the two large parses, in place of a count chosen by the library.
  benchmark::RegisterBenchmark("profiles_parse_bare", profiles_parse_bare)->Unit(ms)->Iterations(5);
  benchmark::RegisterBenchmark("profiles_parse", profiles_parse)->Unit(ms)->Iterations(5);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Kind& k : kinds) {
    // The names must match the registered ones exactly, baseline first.
    reporter.print_ratio(std::string(k.name) + " over 2,000 items", std::string("items_of_type_") + k.type, k.name);
  }
  reporter.print_ratio("one emote pose", "sample_one_bare", "sample_one");
  reporter.print_ratio("20 emotes per painted frame", "sample_frame_bare", "sample_frame");
  reporter.print_ratio("lookup over 1,000 profiles of 5 patterns", "profiles_match_bare", "profiles_load");
  reporter.print_ratio("16 MiB profile list", "profiles_parse_bare", "profiles_parse");
  world = nullptr;
  benchmark::Shutdown();
  return 0;
}
