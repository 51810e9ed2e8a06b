// The test tree's stand-in for libFuzzer: a target run once on each input.

#include "replay.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A path that is no folder is returned unchecked; if it does not exist, replay notices when it
// opens it.
std::vector<fs::path> inputs_of(const fs::path& given, std::error_code& ec) {
  std::vector<fs::path> out;
  if (!fs::is_directory(given, ec)) {
    out.push_back(given);
    return out;
  }
  // An error ends the walk and stays in ec. The files found so far are still returned and run
  // before replay reports it.
  for (auto it = fs::recursive_directory_iterator(given, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) out.push_back(it->path());
  }
  // The file system lists entries in no fixed order, so sorting makes runs repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

int dori_fuzz::replay(Target target, int argc, char** argv) {
  std::size_t runs = 0;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    for (const fs::path& input : inputs_of(argv[i], ec)) {
      std::ifstream in(input, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // A failed open sets failbit without eofbit and is caught here; an empty file opens normally
      // and runs as zero bytes.
      if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "cannot read %s\n", input.c_str());
        return 1;
      }
      target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++runs;
    }
    if (ec) {
      std::fprintf(stderr, "cannot list %s: %s\n", argv[i], ec.message().c_str());
      return 1;
    }
  }
  std::printf("%zu inputs\n", runs);
  // A target with no inputs would pass without testing anything.
  return runs == 0 ? 1 : 0;
}
