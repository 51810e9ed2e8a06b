// Metadata of 300 mod jars of 1 to 20 MB (thousands of class entries, a
// fabric.mod.json, a nested jar in every third one, incompressible filler)
// read with an empty scan cache, against opening the same archives and
// listing their central directories alone. Both read only the central
// directory and a few entries, never whole jars: the bytes read per jar are
// reported.
//   DORI_MODINFO_BENCH_JARS   number of jars (default 300)
//   DORI_MODINFO_BENCH_MAX_MB size of the largest jar in MB (default 20)

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "bytes_read.hpp"
#include "env_count.hpp"
#include "ratio_reporter.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using dori_bench::bytes_read;
using dori_bench::env_count;
using dori::testsupport::ZipMember;

constexpr std::size_t kMiB = std::size_t{1} << 20;
// At this density a class entry comes to 2330 bytes whatever the jar's size: 1 MiB / 3 / 150, and
// 20 MiB / 3 / 3000 gives the same.
constexpr int kClassesPerMiB = 150;

// A xorshift generator from a fixed, nonzero seed (zero would yield only zeros), so every run and
// every call gives the same sequence: a shorter result is a prefix of a longer one. The bytes
// hardly deflate, which keeps the jars near their intended size.
std::string random_bytes(std::size_t size) {
  std::string out(size, '\0');
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x >> 56);
  }
  return out;
}

// The jars are written once, by the constructor; fresh_links() then gives each round new paths to
// the same files, without copying their data.
struct Jars {
  dori::testsupport::TempDir dir;
  std::vector<fs::path> files;
  std::uintmax_t total_bytes = 0;
  int rounds = 0;

  Jars(int count, int max_mb) {
    // As long as the largest jar, so that members() can cut every piece out of it at full length.
    const std::string filler = random_bytes(static_cast<std::size_t>(max_mb) * kMiB);
    const std::string nested = nested_jar();
    for (int i = 0; i < count; ++i) {
      // Steps of 7 mix the sizes: with a maximum of 20 they run 1, 8, 15, 2, 9 and so on, and each
      // size from 1 to 20 comes once in 20 jars.
      const int mb = 1 + (i * 7) % max_mb;
      const fs::path path = dir / "source" / ("mod-" + std::to_string(i) + ".jar");
      fs::create_directories(path.parent_path());
      dori::testsupport::write_zip(path, members(i, mb, filler, i % 3 == 0 ? &nested : nullptr));
      total_bytes += fs::file_size(path);
      files.push_back(path);
    }
  }

  // Goes through a file because the archive is wanted as bytes, to be embedded as a member of
  // other jars. The file lies outside "source" and is not in files, so it is not measured itself.
  std::string nested_jar() {
    const fs::path path = dir / "nested.jar";
    dori::testsupport::write_zip(path, {{"fabric.mod.json", R"({"id": "bench-lib", "version": "1.0.0"})"},
                                        {"com/bench/lib/Lib.class", random_bytes(4096)}});
    return dori::testsupport::read_file(path);
  }

  // The entries of one jar; a null nested leaves out both the inner jar and its mention in the
  // metadata.
  static std::vector<ZipMember> members(int index, int mb, const std::string& filler, const std::string* nested) {
    const std::string id = "bench_mod_" + std::to_string(index);
    std::string fabric = R"({"schemaVersion": 1, "id": ")" + id + R"(", "version": "1.)" + std::to_string(index) +
                         R"(.0", "name": "Bench mod", "environment": "*", "depends": {"fabricloader": ">=0.15",
                         "minecraft": "~1.21", "fabric-api": "*"}, "mixins": [")" + id + R"(.mixins.json"])";
    // The JSON is still open here, so the key can be appended before the closing brace. Its path
    // must match the name of the member added below.
    if (nested != nullptr) fabric += R"(, "jars": [{"file": "META-INF/jars/bench-lib.jar"}])";
    fabric += "}";
    std::vector<ZipMember> out = {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}, {"fabric.mod.json", fabric}};
    if (nested != nullptr) out.push_back({"META-INF/jars/bench-lib.jar", *nested, 0, true});
    // Class entries, half stored and half deflated, spread over packages;
    // they hold a third of the size, the stored filler the rest.
    const std::size_t size = static_cast<std::size_t>(mb) * kMiB;
    const int classes = kClassesPerMiB * mb;
    const std::size_t class_bytes = size / 3 / static_cast<std::size_t>(classes);
    std::size_t at = 0;
    for (int c = 0; c < classes; ++c) {
      const std::string name = "com/bench/mod" + std::to_string(index) + "/feature" + std::to_string(c / 40) +
                               "/impl/Class" + std::to_string(c) + ".class";
      out.push_back({name, filler.substr(at, class_bytes), 0, c % 2 == 0});
      // The wrap keeps at + class_bytes within the filler, so substr never cuts a piece short.
      at = (at + class_bytes) % (filler.size() - class_bytes);
    }
    // Whatever the rounding of class_bytes left over goes here too. A 1 MiB jar has 699076 bytes
    // left, one entry; a 20 MiB jar has 13981520, thirteen full entries and one of 350032 bytes.
    const std::size_t rest = size - class_bytes * static_cast<std::size_t>(classes);
    for (std::size_t done = 0, part = 0; done < rest; done += kMiB, ++part) {
      const std::size_t n = std::min(kMiB, rest - done);
      out.push_back({"assets/bench/textures/t" + std::to_string(part) + ".png", filler.substr(done, n), 0, true});
    }
    return out;
  }

  // The jars under names the scan cache has not seen yet.
  std::vector<fs::path> fresh_links() {
    // The counter lives in Jars, not in the benchmark, because the library may call a benchmark
    // function several times; a directory used twice would make create_hard_link fail on the
    // existing names.
    const fs::path round = dir / ("round-" + std::to_string(++rounds));
    fs::create_directories(round);
    std::vector<fs::path> out;
    for (const fs::path& file : files) {
      out.push_back(round / file.filename());
      // A hard link needs source and target on one file system; both lie under dir.
      fs::create_hard_link(file, out.back());
    }
    return out;
  }
};

// Benchmark functions receive only their State, so they reach the jars through this pointer; main
// sets it before the run.
Jars* jars = nullptr;

// read is the sum over all iterations, hence the division by both counts: 61440000 bytes over 300
// jars and 2 iterations are 100 KiB per jar.
void report(benchmark::State& state, std::uint64_t read) {
  const auto files = static_cast<double>(jars->files.size());
  state.counters["files/s"] = benchmark::Counter(files * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["KiB read/jar"] = static_cast<double>(read) / 1024.0 / files / static_cast<double>(state.iterations());
}

void metadata_scan(benchmark::State& state) {
  std::uint64_t read = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<fs::path> paths = jars->fresh_links();
    // Taken after the links are made, so the difference covers the scan alone.
    const std::uint64_t before = bytes_read();
    state.ResumeTiming();
    std::size_t fabric = 0;
    for (const fs::path& path : paths) {
      const auto mod = dori_core::modinfo::read_fabric_mod_json(path, true);
      // Counts only complete results, to be compared with the number of paths once the clock is
      // stopped.
      fabric += mod->kind == dori_core::modinfo::MetadataKind::Fabric && !mod->packages.empty() ? 1 : 0;
    }
    state.PauseTiming();
    read += bytes_read() - before;
    if (fabric != paths.size()) state.SkipWithError("a jar did not read as a Fabric mod");
    state.ResumeTiming();
  }
  report(state, read);
}

// The baseline: it opens the original files through libzip directly, so it needs no fresh names.
void central_directory(benchmark::State& state) {
  std::uint64_t read = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::uint64_t before = bytes_read();
    state.ResumeTiming();
    std::size_t names = 0;
    for (const fs::path& path : jars->files) {
      int code = 0;
      zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
      if (archive == nullptr) continue;
      const zip_int64_t entries = zip_get_num_entries(archive, 0);
      // The raw flag returns names as stored, without detecting or converting their encoding.
      for (zip_int64_t i = 0; i < entries; ++i)
        names += zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW) != nullptr ? 1 : 0;
      // Closes the archive without writing anything back and frees its names.
      zip_discard(archive);
    }
    // Keeps the compiler from dropping the count as unused.
    benchmark::DoNotOptimize(names);
    state.PauseTiming();
    read += bytes_read() - before;
    state.ResumeTiming();
  }
  report(state, read);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const int count = env_count("DORI_MODINFO_BENCH_JARS", 300);
  const int max_mb = env_count("DORI_MODINFO_BENCH_MAX_MB", 20);
  std::printf("writing %d jars of 1 to %d MB...\n", count, max_mb);
  std::fflush(stdout);
  Jars j(count, max_mb);
  jars = &j;
  // Decimal megabytes, while the jars are sized in MiB: the defaults make 3150 MiB of content, so
  // the line shows somewhat more than 3303 MB with names and headers.
  std::printf("%zu jars, %.0f MB in all\n", j.files.size(), static_cast<double>(j.total_bytes) / 1e6);
  // Real time, so that waiting for the disk counts as well as processor time.
  benchmark::RegisterBenchmark("central_directory", central_directory)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("metadata_scan", metadata_scan)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("cold metadata scan", "central_directory", "metadata_scan");
  jars = nullptr;
  benchmark::Shutdown();
  return 0;
}
