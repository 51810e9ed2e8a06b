#include "audio/sample_pins.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "dori/core/download/download.hpp"

namespace dori_world::testing {

std::string samples_sha256(const std::vector<float>& samples) {
  std::string bytes;
  bytes.reserve(samples.size() * 4);
  for (const float s : samples) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &s, 4);
    for (const int shift : {0, 8, 16, 24}) bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
  }
  return dori_core::download::sha256_hex(bytes);
}

void expect_pins(const std::map<std::string, std::string>& got, const std::string& file) {
  const std::string path = std::string(DORI_WORLD_GOLDEN_DIR) + "/" + file;
  const char* update = std::getenv("DORI_UPDATE_GOLDEN");
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    std::ofstream out(path);
    for (const auto& [key, sha] : got) out << key << ' ' << sha << '\n';
    GTEST_SKIP() << "wrote " << path;
  }
  std::ifstream in(path);
  std::map<std::string, std::string> pinned;
  std::string key;
  std::string sha;
  while (in >> key >> sha) pinned[key] = sha;
  ASSERT_EQ(pinned.size(), got.size()) << path;
  for (const auto& [k, digest] : got) EXPECT_EQ(digest, pinned[k]) << k;
}

}  // namespace dori_world::testing
