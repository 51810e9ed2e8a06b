#include "dori/launcher/screens/bug_report.hpp"

#include <gtest/gtest.h>

#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::bug_report {
namespace {

using dori_ui::node::NodeId;

TEST(SendRule, SendWaitsForASummaryOrADescription) {
  dori_ui::ui::Ui ui;
  const NodeId summary = ui.text_field("", false, "text-field", "TextField");
  const NodeId description = ui.text_field("", true, "text-area", "TextArea");
  const NodeId send = ui.button("Send report");
  send_rule(ui, summary, description, send);
  EXPECT_TRUE(ui.node(send)->disabled) << "both empty at first";

  struct Step {
    NodeId input;
    const char* text;
    bool disabled;
  };
  for (const Step& s : {Step{summary, "crash", false}, Step{description, "on start", false}, Step{summary, "", false},
                        Step{description, "", true}, Step{description, " ", false}, Step{description, "", true}}) {
    ui.set_input_text(s.input, s.text);
    EXPECT_EQ(ui.node(send)->disabled, s.disabled) << (s.input == summary ? "summary" : "description") << " '"
                                                   << s.text << "'";
  }
}

}  // namespace
}  // namespace dori_launcher::screens::bug_report
