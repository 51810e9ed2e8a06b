#include "dori/core/unicode_case.hpp"

#include <gtest/gtest.h>

namespace {

using dori_core::unicode_case::lower;
using dori_core::unicode_case::upper;

TEST(UnicodeCase, FullMappingInTheRootLocale) {
  struct Case {
    const char* in;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"Fabric-API", "fabric-api", "FABRIC-API"},
      {"", "", ""},
      {"\xC3\x9F", "\xC3\x9F", "SS"},                           // ß grows to two letters
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},  // été
      {"I", "i", "I"},                                          // no Turkish dotless i
      {"\xC4\xB0", "i\xCC\x87", "\xC4\xB0"},                    // U+0130 lower-cases to i + U+0307
      {"\xE2\x84\xAA", "k", "\xE2\x84\xAA"},                    // KELVIN SIGN
      {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82", "\xCE\xA3\xCE\x91\xCE\xA3"},  // final sigma
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},  // Deseret, outside the BMP
      {"x\xff" "Y", "x\xEF\xBF\xBDy", "X\xEF\xBF\xBDY"},        // a bad byte becomes U+FFFD
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lower(c.in), c.lower) << c.in;
    EXPECT_EQ(upper(c.in), c.upper) << c.in;
  }
}

}  // namespace
