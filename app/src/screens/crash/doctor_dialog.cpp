// The doctor's dialog before a Play ("Dori Doctor"): the panel in its
// before-play mode; a fix that leaves no blocking issue closes it and the
// start goes on.

#include <algorithm>
#include <memory>
#include <utility>

#include "dori/doctor/context.hpp"
#include "dori/doctor/history/changes.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/crash/doctor_panel.hpp"
#include "dori/launcher/screens/tester/bug_report.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::doctor_panel {
namespace {

namespace dialog = dori_ui::dialog;
using dori_ui::ui::Ui;

bool blocking(const std::optional<diagnosis::Diagnosis>& d) {
  return d && std::any_of(d->issues.begin(), d->issues.end(),
                          [](const diagnosis::Issue& i) { return i.severity == diagnosis::Severity::Crash; });
}

// What the panel's hooks share with the dialog; weak, so that neither
// keeps the other alive.
struct Cells {
  bool resolved = false;
  std::weak_ptr<std::optional<std::uint64_t>> popup;
  std::weak_ptr<std::optional<dialog::ResultCallback>> result;
  std::weak_ptr<DoctorPanel> panel;
};

// The dialog's answer for the start it holds, if any: on to the mod rules,
// or cancelled.
void go_on_or_cancel(Ui& ui, bool go_on, std::optional<launch::PlayContext> carried) {
  if (!carried) return;
  const app::AppPtr app = app::app();
  if (go_on) {
    launch::check_mod_rules(app, ui, std::move(*carried));
    return;
  }
  log_info("[play] " + carried->name() + ": Doctor dialog cancelled");
  launch::cancel_start(app, *carried);
}

}  // namespace

void before_play(Ui& ui, launch::PlayContext context) {
  dori_core::instance::Instance profile = context.profile;
  std::optional<diagnosis::Diagnosis> shown = std::move(context.diagnosis);
  context.diagnosis.reset();
  before_play(ui, std::move(profile), std::move(shown), std::move(context));
}

void before_play(Ui& ui, dori_core::instance::Instance profile, std::optional<diagnosis::Diagnosis> shown,
                 std::optional<launch::PlayContext> context) {
  const auto cells = std::make_shared<Cells>();
  Callbacks hooks;
  hooks.after_fix = [cells](Ui& u, bool) {
    std::optional<diagnosis::Diagnosis> now;
    if (const DoctorPanelPtr panel = cells->panel.lock()) now = panel->current;
    if (blocking(now)) return;
    cells->resolved = true;
    const auto popup = cells->popup.lock();
    const auto result = cells->result.lock();
    if (popup && result) dialog::Dialog::close(popup, result, u, std::nullopt);
  };
  hooks.report = [profile](Ui& u, const std::optional<diagnosis::Diagnosis>& d) {
    // The history is a file: read on a worker, the report dialog comes then.
    widgets::background(
        u,
        [context = crash_report::doctor_context(app::app()->env()), profile, d] {
          return dori_doctor::history::report_section(context, profile, d);
        },
        [title = "Doctor couldn't fix: " + profile.name.value_or("")](Ui& v, const dori_core::Json& section) {
          bug_report::show(v, title, std::nullopt, section);
        });
  };
  const DoctorPanelPtr panel = headline(ui, profile, kBeforePlay, std::move(shown),
                                        crash_report::recheck_action(profile), std::move(hooks));
  cells->panel = panel;
  ui.set_style(panel->root, "-fx-pref-width: 620;");
  const NodeId scroll = ui.scroll_pane(panel->root);
  ui.add_class(scroll, "scroll-pane");
  ui.set_max_height(scroll, 460);
  ui.set_min_height(scroll, 276);
  ui.set_fit_to_width(scroll);

  dialog::DialogSpec spec;
  spec.title = "Dori Doctor";
  spec.custom_content = scroll;
  spec.buttons = {{"Cancel", 'C'}, {"Play anyway", 'U'}};
  dialog::DialogHandle handle = dialog::build(ui, spec);
  cells->popup = handle.popup;
  cells->result = handle.on_result;
  auto slot = std::make_shared<std::optional<launch::PlayContext>>(std::move(context));
  *handle.on_result = [slot, cells, panel, profile](Ui& u, dialog::DialogResult result) {
    const bool go_on = cells->resolved || result == dialog::DialogButton{"Play anyway", 'U'};
    std::optional<std::vector<diagnosis::Issue>> played_anyway;
    if (go_on && blocking(panel->current)) played_anyway = panel->current->issues;
    std::optional<launch::PlayContext> carried = std::exchange(*slot, std::nullopt);
    if (!played_anyway) {
      go_on_or_cancel(u, go_on, std::move(carried));
      return;
    }
    // The history is a file: noted on a worker, the start goes on after it.
    widgets::background(
        u,
        [context = crash_report::doctor_context(app::app()->env()), profile, issues = std::move(*played_anyway)] {
          dori_doctor::history::note_played_anyway(context, profile, issues);
          return true;
        },
        [go_on, carried = std::move(carried)](Ui& v, bool) mutable { go_on_or_cancel(v, go_on, std::move(carried)); });
  };
  app::show_over_shell(ui, handle);
}

}  // namespace dori_launcher::screens::doctor_panel
