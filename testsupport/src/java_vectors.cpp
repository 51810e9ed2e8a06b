/*
 * Loads tables of test vectors from a fixed directory as rows of text fields and converts single
 * fields to a 64-bit integer or a double.
 */
#include "dori/testsupport/java_vectors.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dori::testsupport {

std::vector<VectorRow> java_vectors(const std::string& name) {
  std::ifstream in(std::string(DORI_JAVA_VECTORS_DIR) + "/" + name);
  EXPECT_TRUE(in) << "cannot read the table " << name;
  std::vector<VectorRow> rows;
  // A file that can't be opened fails the test above and yields no rows.
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    VectorRow row;
    for (std::string field; fields >> field;) row.push_back(field);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::int64_t java_long(const std::string& field) { return std::strtoll(field.c_str(), nullptr, 10); }

// The hex digits are the bit pattern: 3ff0000000000000 gives 1.0.
double java_bits(const std::string& field) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(std::strtoull(field.c_str(), nullptr, 16)));
}

}  // namespace dori::testsupport
