#pragma once
// What a page of the start tests' shell holds at one moment: its live nodes,
// animation records and the process's resident memory, written as a
// benchmark's counters with the suffixes "_before" and "_after".

#include <benchmark/benchmark.h>

#include "memory_peak.hpp"
#include "start/start_fixture.hpp"

namespace dori_bench {

struct PageHold {
  double nodes = 0;
  double animations = 0;
  double rss_kib = 0;

  static PageHold of(const dori_ui::ui::Ui& ui) {
    return {static_cast<double>(ui.live_count()),
            static_cast<double>(dori_launcher::testing::animation_records(ui)), static_cast<double>(resident_kib())};
  }
};

inline void count_hold(benchmark::State& state, const PageHold& before, const PageHold& after) {
  state.counters["nodes_before"] = before.nodes;
  state.counters["nodes_after"] = after.nodes;
  state.counters["animations_before"] = before.animations;
  state.counters["animations_after"] = after.animations;
  state.counters["rss_kib_before"] = before.rss_kib;
  state.counters["rss_kib_after"] = after.rss_kib;
}

}  // namespace dori_bench
