/*
 * Drives send_rule through two inputs, a button and a shared Sending value that the test changes
 * on its own. One table of steps runs on the same Ui, so each step starts from the texts the
 * earlier ones left behind.
 */
#include "dori/launcher/screens/tester/bug_report.hpp"

#include <gtest/gtest.h>

#include <memory>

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
  // Shared with the rule, so a later store through this pointer is what the rule sees.
  const auto sending = std::make_shared<Sending>(Sending::kNotYet);
  send_rule(ui, summary, description, send, sending);
  EXPECT_TRUE(ui.node(send)->disabled) << "both empty at first";

  struct Step {
    Sending sending;
    NodeId input;
    const char* text;
    bool disabled;
  };
  constexpr Sending kNotYet = Sending::kNotYet, kOnItsWay = Sending::kOnItsWay, kSent = Sending::kSent;
  // The order of the rows matters. After the third step the summary is empty but the description
  // still holds "on start", so the button stays enabled until the fourth step empties that too. A
  // single space counts as text.
  for (const Step& s : {Step{kNotYet, summary, "crash", false}, Step{kNotYet, description, "on start", false},
                        Step{kNotYet, summary, "", false}, Step{kNotYet, description, "", true},
                        Step{kNotYet, description, " ", false}, Step{kNotYet, description, "", true},
                        // Typing never enables a dialog's second report.
                        Step{kOnItsWay, summary, "crash again", true}, Step{kOnItsWay, description, "more", true},
                        Step{kSent, summary, "and again", true}, Step{kSent, description, "", true},
                        Step{kNotYet, description, "after a failure", false}}) {
    *sending = s.sending;
    ui.set_input_text(s.input, s.text);
    EXPECT_EQ(ui.node(send)->disabled, s.disabled) << (s.input == summary ? "summary" : "description") << " '"
                                                   << s.text << "'";
  }
}

}  // namespace
}  // namespace dori_launcher::screens::bug_report
