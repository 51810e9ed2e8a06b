// Several fuzz targets' seeds replayed by one program, the target named
// first: <program> <target> <file or folder>... Each target's entry point is
// renamed to dori_fuzz_<target> when it is compiled into such a program
// (fuzz/CMakeLists.txt); DORI_FUZZ_TARGETS_LIST names the generated file that
// lists them, one DORI_FUZZ_TARGET(<target>) a line.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "replay.hpp"

#define DORI_FUZZ_TARGET(name) extern "C" int dori_fuzz_##name(const std::uint8_t* data, std::size_t size);
#include DORI_FUZZ_TARGETS_LIST
#undef DORI_FUZZ_TARGET

namespace {

struct Entry {
  std::string_view name;
  dori_fuzz::Target target;
};

#define DORI_FUZZ_TARGET(name) Entry{#name, dori_fuzz_##name},
constexpr Entry kTargets[] = {
#include DORI_FUZZ_TARGETS_LIST
};
#undef DORI_FUZZ_TARGET

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    for (const Entry& entry : kTargets) {
      if (entry.name == argv[1]) return dori_fuzz::replay(entry.target, argc - 1, argv + 1);
    }
  }
  std::fprintf(stderr, "usage: %s <target> <file or folder>...; targets:", argc > 0 ? argv[0] : "replay");
  for (const Entry& entry : kTargets) std::fprintf(stderr, " %.*s", static_cast<int>(entry.name.size()), entry.name.data());
  std::fprintf(stderr, "\n");
  return 2;
}
