/*
 * Shows the findings of a system check in a dialog, either as a warning before a game starts or as
 * a full report. Both dialogs get their list from finding_row. The warning carries the waiting
 * launch with it and passes it on with the player's answer, after first silencing the shown titles
 * if that was asked for. The report only informs and has a single button.
 */
#include "dori/launcher/screens/running/system_check.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::system_check {
namespace {

namespace dialog = dori_ui::dialog;
using dori_system::system_health::Finding;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Any level above 1 gets the last colour, the one for findings that need attention; show_all
// counts level 2 alone.
const char* dot_colour(std::uint8_t level) {
  switch (level) {
    case 0: return "#6FE39A";
    case 1: return "#7FB2FF";
    default: return "#FFC53D";
  }
}

using widgets::text_label;

// Adds every shown title to `silencedChecks` once.
void silence(const std::vector<Finding>& findings) {
  // The titles are copied out because the queued change owns what it needs and doesn't depend on
  // the caller's list.
  std::vector<std::string> titles;
  for (const Finding& f : findings) titles.push_back(f.title);
  dori_core::settings::Settings::queue_change(
      app::app()->env().data_dir,
      [titles = std::move(titles)](dori_core::settings::Settings& s) {
        // The search runs against the growing list, so a title that was silenced earlier, or that
        // occurs twice among the findings, is stored once.
        for (const std::string& title : titles) {
          if (std::find(s.silenced_checks.begin(), s.silenced_checks.end(), title) == s.silenced_checks.end()) {
            s.silenced_checks.push_back(title);
          }
        }
      },
      [](const dori::Status& saved) {
        // The launch doesn't wait for this save; a failure is just logged.
        if (!saved) log_info("Couldn't save the silenced checks: " + saved.error().text());
      });
}

}  // namespace

NodeId finding_row(Ui& ui, std::span<const Finding> findings) {
  const NodeId list = ui.vbox({}, 10);
  ui.set_padding(list, {4, 0, 0, 0});
  ui.set_pref_width(list, 480);
  for (const Finding& f : findings) {
    const NodeId dot = ui.circle(5);
    ui.set_fill(dot, dori_ui::color::Color::parse(dot_colour(f.level)));
    const NodeId title = text_label(ui, "settings-row-label", f.title);
    const NodeId detail = text_label(ui, "settings-row-hint", f.detail);
    ui.set_wrap_text(detail, true);
    const NodeId texts = ui.vbox({title, detail}, 2);
    // Without a minimum width the texts can shrink to the room in the row, which lets the detail
    // wrap.
    ui.set_min_width(texts, 0);
    ui.set_hgrow(texts, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
    const NodeId row = ui.hbox({dot, texts}, 10);
    ui.set_alignment(row, dori_ui::css::Pos::TopLeft);
    // The row is aligned to its top, so the dot is moved down a little to sit beside the title's
    // text.
    ui.node(dot)->margin = dori_ui::css::Insets{5, 0, 0, 0};
    ui.insert_child(list, Ui::kEnd, row);
  }
  ui.set_min_height(list, -std::numeric_limits<double>::infinity());
  return list;
}

void before_play(Ui& ui, std::vector<Finding> findings, std::optional<launch::PlayContext> context) {
  const NodeId content = finding_row(ui, findings);
  const NodeId box = ui.check_box("Don't warn me about this again");
  // The box is added to the list itself, below the last finding, and its id is kept for the answer
  // handler.
  ui.insert_child(content, Ui::kEnd, box);
  dialog::DialogSpec spec;
  spec.title = "Before you play";
  spec.classes = {"system-check"};
  spec.header = "The system check found something that may freeze or crash the game:";
  spec.custom_content = content;
  spec.buttons = {{"Play anyway", 'O'}, {"Cancel", 'C'}};
  dialog::DialogHandle handle = dialog::build(ui, spec);
  // The answer runs once: the slot gives the start to the first call (a
  // scripted dialog has none).
  auto slot = std::make_shared<std::optional<launch::PlayContext>>(std::move(context));
  *handle.on_result = [slot, findings = std::move(findings), box](Ui& u, dialog::DialogResult result) {
    // Whatever isn't the first button counts as a refusal. A ticked box silences the findings only
    // together with that button, so cancelling keeps the warning for next time.
    const bool go_on = result == dialog::DialogButton{"Play anyway", 'O'};
    if (go_on && widgets::is_selected(u, box)) silence(findings);
    if (!*slot) return;
    launch::PlayContext carried = std::move(**slot);
    // Moving the context out leaves the optional filled, so it has to be emptied by hand. This
    // happens before the launch goes on, so a second result arriving meanwhile finds nothing to
    // start.
    slot->reset();
    launch::after_system_check(std::move(carried), u, go_on);
  };
  app::show_over_shell(ui, handle);
}

void show_all(Ui& ui, std::vector<Finding> findings) {
  // With levels 0, 1 and 2 the count is 1 and the header reads "1 thing needs attention:"; with
  // two of level 2 it reads "2 things need attention:". Lower levels are still listed.
  const auto needs = static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.level == 2; }));
  dialog::DialogSpec spec;
  spec.title = "System check";
  spec.classes = {"system-check"};
  spec.header = needs == 0 ? std::string("Everything looks good for playing.")
                           : std::to_string(needs) + (needs == 1 ? " thing needs" : " things need") + " attention:";
  spec.custom_content = finding_row(ui, findings);
  spec.buttons = {{"Close", 'O'}};
  dialog::DialogHandle handle = dialog::build(ui, spec);
  app::show_over_shell(ui, handle);
}

}  // namespace dori_launcher::screens::system_check
