// A code field's submit button follows the field unless a request is busy.

#include "dori/launcher/screens/store/referral/code_field_watch.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens {
namespace {

TEST(CodeFieldWatch, EmptyDisablesUnlessBusy) {
  dori_ui::ui::Ui ui;
  const auto field = ui.text_field("", false, "text-field", "TextField");
  const auto submit = ui.button("Redeem");
  // The test keeps this pointer and flips the flag later; the watch holds the same bool.
  auto busy = std::make_shared<bool>(false);
  code_field_watch(ui, field, busy, submit);
  EXPECT_TRUE(ui.node(submit)->disabled) << "an empty field at once";
  ui.set_input_text(field, "ABC123");
  EXPECT_FALSE(ui.node(submit)->disabled);
  *busy = true;
  ui.set_input_text(field, "");
  EXPECT_FALSE(ui.node(submit)->disabled) << "a busy request keeps the button as it is";
  *busy = false;
  // The field is still empty from the busy step, so a letter goes in first to make the next
  // clearing a real change of text, now with no request busy.
  ui.set_input_text(field, "A");
  ui.set_input_text(field, "");
  EXPECT_TRUE(ui.node(submit)->disabled);
}

}  // namespace
}  // namespace dori_launcher::screens
