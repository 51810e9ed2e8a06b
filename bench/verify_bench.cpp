// SHA-1 of a 1 MB and a 256 MB file: our file hash against sha1sum on the
// same files (wall time, the sha1sum process start included).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "ratio_reporter.hpp"

// Measures SHA-1 throughput by hashing the same generated files in process and through a spawned
// sha1sum. Files are written and read once before the run, then a pair of benchmarks is registered
// for each size. A failed hash or child process marks its benchmark as skipped with an error. The
// ratios printed at the end find their results by name, so those names must match the registered
// ones.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Fills the file from a xorshift generator with a fixed seed, so every run hashes the same bytes.
// The seed must not be zero, since the state would then stay zero. The state carries on from block
// to block, so the blocks are not copies of one another.
void write_pattern_file(const fs::path& path, std::size_t bytes) {
  std::string block(1 << 20, '\0');
  std::uint32_t x = 2463534242u;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  for (std::size_t done = 0; done < bytes; done += block.size()) {
    for (char& c : block) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x);
    }
    // The last write is cut to what remains: for 1.5 MiB the second pass writes 524288 bytes.
    std::fwrite(block.data(), 1, std::min(block.size(), bytes - done), out);
  }
  std::fclose(out);
}

void ours(benchmark::State& state, const fs::path& file) {
  for (auto _ : state) {
    auto digest = dori_core::download::sha1_file(file);
    if (!digest) {
      state.SkipWithError(digest.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(digest->data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}

bool run_sha1sum(const fs::path& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes to /dev/null, which keeps its digests out of the benchmark
  // report.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = "sha1sum";
  std::string arg = file.string();
  // These pointers refer to the two strings above, which must live until the spawn. The list has
  // to end in a null pointer.
  std::vector<char*> argv{program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, "sha1sum", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return false;
  int status = 0;
  // Waiting puts the child's whole run in the measured time and reaps it. A child ended by a
  // signal counts as a failure, as does a nonzero exit code.
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void sha1sum(benchmark::State& state, const fs::path& file) {
  for (auto _ : state) {
    if (!run_sha1sum(file)) {
      state.SkipWithError("sha1sum failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  dori::testsupport::TempDir dir;
  const std::pair<const char*, std::size_t> sizes[] = {{"1MB", 1u << 20}, {"256MB", 256u << 20}};
  for (const auto& [label, bytes] : sizes) {
    const fs::path file = dir / label;
    write_pattern_file(file, bytes);
    (void)dori_core::download::sha1_file(file);  // both start from the page cache
    // The path is copied into the benchmark, which runs after this loop's own variable is gone.
    benchmark::RegisterBenchmark((std::string("sha1_file/") + label).c_str(), ours, file)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("sha1sum/") + label).c_str(), sha1sum, file)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [label, bytes] : sizes) {
    (void)bytes;
    reporter.print_ratio(label, std::string("sha1_file/") + label, std::string("sha1sum/") + label);
  }
  benchmark::Shutdown();
  return 0;
}
