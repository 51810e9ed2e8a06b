/*
 * Checks that toggle groups get distinct nonzero numbers, and that a radio button's label data
 * holds the number of the group it was put in.
 */
#include <gtest/gtest.h>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {
namespace {

TEST(ToggleGroups, NumbersAreNeverShared) {
  Ui ui;
  const std::uint32_t a = ui.new_toggle_group();
  const std::uint32_t b = ui.new_toggle_group();
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  const node::NodeId radio = ui.label(node::kRadioButton, "RadioButton", {"radio-button"}, "One");
  ui.set_toggle_group(radio, b);
  EXPECT_EQ(ui.node(radio)->kind.get<node::LabelData>()->toggle_group, b);
}

}  // namespace
}  // namespace dori_ui::ui
