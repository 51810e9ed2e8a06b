// One fuzz target's seeds, replayed: dori_fuzz_<target> <file or folder>...

#include <cstddef>
#include <cstdint>

#include "replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) { return dori_fuzz::replay(LLVMFuzzerTestOneInput, argc, argv); }
