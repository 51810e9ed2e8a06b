// The test tree's stand-in for libFuzzer: runs a fuzz target once on each
// file named on the command line and each file below the folders named
// there, in name order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dori_fuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

// argv[1..argc) are the inputs; 0 when every one ran, 1 when one could not be
// read or when there was none (a target with no inputs tests nothing).
int replay(Target target, int argc, char** argv);

}  // namespace dori_fuzz
