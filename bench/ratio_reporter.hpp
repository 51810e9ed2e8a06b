#pragma once
// Console output plus the mean wall time of each benchmark, so that a run
// can end with the ratios between pairs of them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace dori_bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
        seconds_[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Mean wall seconds per iteration, or a negative number when it did not run.
  double seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? -1.0 : it->second;
  }

  // "{label}: {slow} takes {ratio}x the time of {fast}"
  void print_ratio(const std::string& label, const std::string& fast, const std::string& slow) const {
    const double a = seconds(fast);
    const double b = seconds(slow);
    if (a <= 0 || b <= 0) {
      std::printf("%s: not measured\n", label.c_str());
      return;
    }
    std::printf("%s: %s takes %.2fx the time of %s\n", label.c_str(), slow.c_str(), b / a, fast.c_str());
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace dori_bench
