#pragma once
// Bytes this process has read so far, for benchmarks that report what they
// read.

#include <cstdint>
#include <fstream>
#include <string>

namespace dori_bench {

// rchar of /proc/self/io: everything read through read(2) and its kin.
inline std::uint64_t bytes_read() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

}  // namespace dori_bench
