#pragma once
// The JDK's reference tables in tools/javavectors/ (written once by
// JavaVectors.java there), read without a JDK: one row per line, its
// fields split at blanks, comment lines (#) and empty lines left out.

#include <cstdint>
#include <string>
#include <vector>

namespace dori::testsupport {

using VectorRow = std::vector<std::string>;

// The rows of the table `name`; fails the current test when it cannot be
// read.
std::vector<VectorRow> java_vectors(const std::string& name);

// A field as a 64-bit number: decimal (signed), or the bits of a double in
// hexadecimal (java_bits).
std::int64_t java_long(const std::string& field);
double java_bits(const std::string& field);

}  // namespace dori::testsupport
