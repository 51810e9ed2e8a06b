/*
 * Checks the small decisions behind opening a window's graphics: how many OpenGL tiers to skip,
 * whether a renderer draws on the CPU, whether a window may be see-through, and how failures are
 * worded. They are plain functions of their arguments, so no window or OpenGL context is opened
 * here.
 */
#include "dori/ui/app/graphics.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace dori_ui::app {
namespace {

// The whole text has to be a number: a blank or a trailing letter makes it 0 rather than a partial
// read. A value too large saturates at UINT_MAX instead of counting as unreadable.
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

// Case does not matter, but "LLVM" alone is not enough: the AMD renderer names it too and is still
// hardware.
TEST(SoftwareRasteriser, MesasCpuRenderersByName) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"LLVMPIPE", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(software_rasteriser(c.renderer), c.software) << c.renderer;
}

// The software flag wins over everything else. Before a first OpenGL window the forcing decides;
// afterwards the surfaces' flag does, and the forcing argument is ignored.
TEST(SeeThroughWindows, AskedForOutsideSoftwareAndDecidedByTheFirstOpenGlWindow) {
  const struct {
    bool asked;
    bool software;
    std::optional<bool> surfaces;  // none before the first OpenGL window
    bool forced_opaque;
    bool transparent;
  } cases[] = {
      {true, false, std::nullopt, false, true},   {true, false, std::nullopt, true, false},
      {false, false, std::nullopt, false, false}, {true, true, std::nullopt, false, false},
      {true, false, true, false, true},           {true, false, false, false, false},
      // Once decided, the surfaces' flag already holds the forcing.
      {true, false, true, true, true},            {false, false, true, false, false},
      {true, true, true, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(transparent_attribute(c.asked, c.software, c.surfaces, c.forced_opaque), c.transparent)
        << c.asked << c.software << (c.surfaces ? int(*c.surfaces) : -1) << c.forced_opaque;
  }
  EXPECT_TRUE(force_opaque("1"));
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile.
  for (const char* value : {static_cast<const char*>(nullptr), "", "0", "true", "01", "1 "}) {
    EXPECT_FALSE(force_opaque(value)) << (value ? value : "(unset)");
  }
}

// With no failures the sentence simply ends after "Tried: ". Otherwise "; " separates them.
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
