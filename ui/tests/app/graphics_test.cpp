#include "dori/ui/app/graphics.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace dori_ui::app {
namespace {

TEST(GlTiers, ReadsAnUnsignedDecimalWithOneLeadingPlusAndCountsAnythingElseAsZero) {
  const struct {
    const char* value;
    unsigned skipped;
  } cases[] = {
      {nullptr, 0}, {"", 0},  {"0", 0},  {"1", 1},     {"+2", 2},  {"3", 3}, {"7", 7},
      {"++1", 0},   {"-1", 0}, {" 1", 0}, {"1 ", 0},   {"2x", 0},  {"+", 0}, {"99999999999999999999", UINT_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gl_tiers_skipped(c.value), c.skipped) << (c.value ? c.value : "(unset)");
  }
}

TEST(GraphicsNotice, TextsJoinTheFailuresInOrder) {
  const std::vector<std::string> failures{"pixel format with alpha: none available", "OpenGL ES (without alpha): x"};
  EXPECT_EQ(gl_search_failure({}), "No OpenGL context could be opened. Tried: ");
  EXPECT_EQ(software_notice(gl_search_failure(failures)),
            "software rendering in use, no OpenGL: No OpenGL context could be opened. Tried: pixel format with alpha: "
            "none available; OpenGL ES (without alpha): x");
  EXPECT_EQ(gl_fallback_notice("OpenGL ES", "software renderers", failures),
            "graphics fallback in use: OpenGL ES, pixel format software renderers; before that: pixel format with "
            "alpha: none available; OpenGL ES (without alpha): x");
}

}  // namespace
}  // namespace dori_ui::app
