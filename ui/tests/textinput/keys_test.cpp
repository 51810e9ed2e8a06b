#include "dori/ui/textinput/keys.hpp"

#include <gtest/gtest.h>

namespace dori_ui::textinput {
namespace {

constexpr std::uint8_t kA = 1, kC = 3, kV = 22, kY = 25, kZ = 26, kBackspace = 53, kDelete = 54, kLeft = 56,
                       kRight = 57, kUp = 58, kHome = 60, kEnd = 61;

TEST(EditingKeys, CtrlTakesCommandAndTheWordMovesOfOption) {
  struct Case {
    std::uint8_t key;
    LinuxModifiers held;
    EditModifiers means;
  };
  const LinuxModifiers ctrl{false, true}, ctrl_shift{true, true}, alt{false, false, true}, super{false, false, false, true};
  const Case cases[] = {
      {kA, ctrl, {false, true, false}},             // select all
      {kC, ctrl, {false, true, false}},             // copy
      {kV, ctrl, {false, true, false}},             // paste
      {kZ, ctrl_shift, {true, true, false}},        // redo
      {kY, ctrl, {false, true, false}},             // redo
      {kLeft, ctrl, {false, false, true}},          // word moves
      {kRight, ctrl_shift, {true, false, true}},    // word selection
      {kBackspace, ctrl, {false, false, true}},     // word deletions
      {kDelete, ctrl, {false, false, true}},
      {kHome, ctrl, {false, true, false}},          // text start
      {kEnd, {true}, {true, false, false}},         // line end, selecting
      {kUp, ctrl, {false, true, false}},
      {kLeft, alt, {false, false, false}},          // Alt is no editing modifier
      {kC, super, {false, false, false}},           // nor Super
      {kC, {false, true, true}, {false, false, false}},  // Ctrl+Alt is AltGr
  };
  for (const Case& c : cases) EXPECT_EQ(edit_modifiers(c.key, c.held), c.means) << int(c.key);
}

TEST(EditingKeys, AltGrTypesAndCtrlDoesNot) {
  EXPECT_TRUE(types_text({}));
  EXPECT_TRUE(types_text({true}));
  EXPECT_FALSE(types_text({false, true}));
  EXPECT_TRUE(types_text({false, true, true}));                // Ctrl+Alt reported for AltGr
  EXPECT_TRUE(types_text({false, false, false, false, true}));  // AltGr
  EXPECT_TRUE(types_text({false, true, false, false, true}));
  EXPECT_FALSE(types_text({false, false, false, true}));  // Super
  EXPECT_FALSE(types_text({false, false, false, true, true}));
}

}  // namespace
}  // namespace dori_ui::textinput
