#pragma once
// The launcher's resource folder as it is shipped (the source tree's
// assets/resources), for benchmarks that read its files.

#include "dori/core/env.hpp"

namespace dori_bench {

inline const dori_core::Env& shipped_resources() {
  static const dori_core::Env env = [] {
    dori_core::Env e;
    e.resources_dir = DORI_BENCH_RESOURCES_DIR;
    return e;
  }();
  return env;
}

}  // namespace dori_bench
