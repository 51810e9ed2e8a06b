// A text as one path segment of a web address.

#include "dori/url.hpp"

#include <gtest/gtest.h>

namespace {

TEST(UrlPathSegment, KeepsUnreservedCharactersAndEncodesTheRestAndLoneDots) {
  // Encoding the slashes of ../../admin already leaves one segment that is not a dot segment, so
  // its dots stay. A text of exactly one or two dots has them encoded; three dots pass unchanged.
  const struct {
    const char* text;
    const char* segment;
  } cases[] = {
      {"sodium", "sodium"},
      {"Fabric-API_1.0~b+2", "Fabric-API_1.0~b+2"},
      {"a b", "a%20b"},
      {"../../admin", "..%2F..%2Fadmin"},
      {"a/b?c#d", "a%2Fb%3Fc%23d"},
      {"100%", "100%25"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"...", "..."},
      {"é", "%C3%A9"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dori::url::path_segment(c.text), c.segment) << c.text;
}

}  // namespace
