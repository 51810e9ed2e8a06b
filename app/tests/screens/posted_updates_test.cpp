// The UI updates that workers post: a text with its progress is set only
// while its label lives.

#include <gtest/gtest.h>

#include "dori/launcher/screens/profile/profile_code.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::profile_code {
namespace {

// Builds a label and a progress bar in one pane, removes at most one of them, and lets
// report_progress post through the waker before the queue is staged and run. With the label gone,
// the bar keeps its 0.0 instead of taking 0.5. With the bar gone, the label still takes the text.
TEST(PostedUpdates, TextAndProgressGoTogetherOrNotAtAll) {
  const struct {
    bool label_removed;
    bool bar_removed;
    const char* text;
    double progress;
  } cases[] = {{false, false, "Copying mods", 0.5}, {true, false, "", 0.0}, {false, true, "Copying mods", 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label_removed ? "label removed" : "") + (c.bar_removed ? "bar removed" : ""));
    dori_ui::ui::Ui ui;
    const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {}, "");
    const NodeId bar = ui.progress_bar(0);
    ui.create({}, "Pane", {}, {label, bar});
    if (c.label_removed) ui.remove(label);
    if (c.bar_removed) ui.remove(bar);
    report_progress(ui.waker(), label, bar, "Copying mods", 0.5);
    EXPECT_EQ(ui.text(label), "") << "the worker's post waits for the UI thread";
    ui.stage_posted_tasks();
    ui.run_posted_tasks();
    EXPECT_EQ(ui.text(label), c.text);
    // A removed bar has no node to read, so the third case is judged by the label alone.
    if (!c.bar_removed) {
      EXPECT_EQ(ui.node(bar)->kind.get<dori_ui::node::ProgressData>()->progress, c.progress);
    }
  }
}

}  // namespace
}  // namespace dori_launcher::screens::profile_code
