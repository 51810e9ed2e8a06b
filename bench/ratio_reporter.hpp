#pragma once
// Console output plus the wall and CPU time per iteration of each benchmark
// (the median of its repetitions when it was repeated), so that a run can end
// with the ratios between pairs of them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace dori_bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations <= 0) continue;
      // A run's median comes after its repetitions and replaces them.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const auto iterations = static_cast<double>(run.iterations);
      times_[run.run_name.function_name] = {run.real_accumulated_time / iterations,
                                            run.cpu_accumulated_time / iterations};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Wall seconds per iteration, or a negative number when it did not run.
  double seconds(const std::string& name) const { return times(name).wall; }
  // The benchmark thread's processor seconds per iteration, or a negative
  // number when it did not run.
  double cpu_seconds(const std::string& name) const { return times(name).cpu; }

  // "{label}: {wall} ms (CPU {cpu} ms), {ratio}x the time of {fast} (CPU
  // {ratio}x)": a slowest frame timed apart against a measured benchmark.
  void print_frame_ratio(const std::string& label, const std::string& fast, double wall_ms, double cpu_ms) const {
    const Times a = times(fast);
    if (a.wall <= 0 || wall_ms <= 0) {
      std::printf("%s: not measured\n", label.c_str());
      return;
    }
    std::printf("%s: %.2f ms (CPU %.2f ms), %.2fx the time of %s", label.c_str(), wall_ms, cpu_ms,
                wall_ms / (a.wall * 1e3), fast.c_str());
    if (a.cpu > 0) std::printf(" (CPU %.2fx)", cpu_ms / (a.cpu * 1e3));
    std::printf("\n");
  }

  // "{label}: {slow} takes {ratio}x the time of {fast} (CPU {ratio}x)"
  void print_ratio(const std::string& label, const std::string& fast, const std::string& slow) const {
    const Times a = times(fast);
    const Times b = times(slow);
    if (a.wall <= 0 || b.wall <= 0) {
      std::printf("%s: not measured\n", label.c_str());
      return;
    }
    std::printf("%s: %s takes %.2fx the time of %s", label.c_str(), slow.c_str(), b.wall / a.wall, fast.c_str());
    if (a.cpu > 0 && b.cpu > 0) std::printf(" (CPU %.2fx)", b.cpu / a.cpu);
    std::printf("\n");
  }

 private:
  struct Times {
    double wall = -1.0;  // seconds per iteration
    double cpu = -1.0;
  };

  // The times of a benchmark, negative when it did not run.
  Times times(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? Times{} : it->second;
  }

  std::map<std::string, Times> times_;
};

// One pair to compare after the run: the label, the fast and the slow name.
struct Ratio {
  const char* label;
  const char* fast;
  const char* slow;
};

// Runs the registered benchmarks, then prints the ratio of each pair.
inline int run_and_compare(int argc, char** argv, std::initializer_list<Ratio> ratios) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Ratio& r : ratios) reporter.print_ratio(r.label, r.fast, r.slow);
  benchmark::Shutdown();
  return 0;
}

}  // namespace dori_bench
