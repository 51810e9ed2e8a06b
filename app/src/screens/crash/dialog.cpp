// The crash report dialog: gathered on a worker, built on the UI thread.

#include <unistd.h>

#include <cmath>
#include <limits>
#include <utility>

#include "dori/core/instance/paths.hpp"
#include "dori/doctor/cause.hpp"
#include "dori/doctor/context.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/data/active_modules.hpp"
#include "dori/launcher/screens/crash/crash_report.hpp"
#include "dori/launcher/screens/crash/launcher_errors.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/screens/tester/bug_report.hpp"
#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::crash_report {
namespace {

namespace fs = std::filesystem;
namespace node = dori_ui::node;
namespace dialog = dori_ui::dialog;
using dori_ui::ui::Ui;

using dori_ui::layout::kUsePref;
using dori_ui::layout::kGrowAlways;

using widgets::text_label;

// One line of the header's cause, in its 12 px monospaced font.
constexpr double kCauseLineHeight = 17;

// The minimum width follows the preferred one, so a narrow row can't squeeze the button below its
// text.
NodeId button(Ui& ui, std::string_view text, std::string_view cls) {
  const NodeId b = ui.label(node::kButton, "Button", {"button", std::string(cls)}, text);
  ui.node(b)->focus_traversable = true;
  ui.set_min_width(b, kUsePref);
  return b;
}

NodeId text_area(Ui& ui, std::string_view text, std::uint32_t rows) {
  const NodeId area = ui.text_field(text, true, "text-area", "TextArea");
  if (auto* input = ui.node(area)->kind.get<node::TextInputData>()) input->rows = rows;
  return area;
}

// The box is read here and the value captured by copy, so the settings change needs neither the Ui
// nor the node.
void toggle_auto_send(Ui& ui, NodeId box) {
  const bool on = widgets::is_selected(ui, box);
  settings::change_settings([on](dori_core::settings::Settings& s) { s.crash_telemetry = on; });
}

}  // namespace

Machine Machine::this_one() {
  Machine m;
  m.os = bug_report::os_description();
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 when it can't tell, which becomes 1 core.
  m.cores = cores > 0 ? cores : 1;
  const auto memory = dori_system::game::read_memory();
  // Without a usable total, 8192 MB is assumed. The free amount falls back to 0 separately.
  m.ram_mb = memory && memory->total > 0 ? memory->total : 8192;
  m.free_mb = memory ? memory->free : 0;
  return m;
}

// Builds the name and value pairs in the order in which the preview prints them. Missing profile
// fields become empty values, so their rows stay.
SystemRows system_rows(const dori_core::Env& env, const dori_core::instance::Instance& profile, std::int32_t exit_code,
                       const std::vector<std::string>& mods, const Machine& machine) {
  SystemRows rows;
  rows.emplace_back("Dori Launcher", env.launcher_version);
  rows.emplace_back("Minecraft", profile.mc_version.value_or(""));
  rows.emplace_back("Profile", profile.name.value_or(""));
  rows.emplace_back("Exit code", std::to_string(exit_code));
  rows.emplace_back("OS", machine.os);
  rows.emplace_back("Java (launcher)", launcher_errors::kNoJava);
  rows.emplace_back("CPU cores", std::to_string(machine.cores));
  // Present just for a profile with a fixed maximum.
  if (profile.ram_max_mb) rows.emplace_back("Game RAM", std::to_string(*profile.ram_max_mb) + " MB");
  rows.emplace_back("System RAM",
                    std::to_string(machine.ram_mb) + " MB (" + std::to_string(machine.free_mb) + " MB free)");
  for (const std::string& name : mods) {
    std::string lower = name;
    // Lowers ASCII letters by hand, so the result does not depend on the locale and other bytes
    // stay untouched.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (!lower.starts_with("dado-divovu-")) continue;
    // The prefix is 12 characters long: "dado-divovu-1.4.jar" leaves "1.4.jar", and cutting the
    // ending leaves "1.4". The cut is made in the original name, so the version keeps its capital
    // letters.
    std::string version = name.substr(12);
    if (version.ends_with(".jar")) version.resize(version.size() - 4);
    rows.emplace_back("Dori Client", version);
  }
  return rows;
}

// Does the slow part without touching the Ui, which is why it can run on a worker: it reads the
// crash files, the mod list and the history, and runs the diagnosis.
Gathered gather(const dori_core::Env& env, const dori_core::instance::Instance& profile, std::int32_t exit_code,
                std::int64_t started_at_ms, const std::optional<fs::path>& console_log) {
  Gathered out;
  // The start time is handed on so that the search can tell this run's report from those of
  // earlier ones.
  out.crash_report = newest_crash_report(env.data_dir, profile, started_at_ms);
  out.texts = gather_crash_texts(env.data_dir, profile, started_at_ms, console_log);
  out.cause = dori_doctor::cause::one_line(out.texts.crash_text, out.texts.log_tail);
  out.mods = jar_names(dori_core::instance::mods_dir(env.data_dir, profile.id.value_or("")));
  out.modules = app::read_active_modules(env.data_dir / "instances" / profile.id.value_or(""));
  out.rows = system_rows(env, profile, exit_code, out.mods, Machine::this_one());
  // Shared and const, because the panel's recheck later runs on these same inputs from another
  // worker.
  out.inputs = std::make_shared<const CrashInputs>(
      CrashInputs{profile, out.texts.crash_text, out.texts.log_tail, doctor_context(env), exit_code});
  // May hold an error instead of a diagnosis. It is kept as it is, and show_gathered then leaves
  // the findings out.
  out.diagnosis = crash_diagnosis(*out.inputs);
  out.history = dori_doctor::history::load(out.inputs->doctor, profile.id.value_or("null"));
  return out;
}

// Sums up the mods and the log by their counts, without quoting them.
std::string preview_text(const Gathered& g) {
  std::string out;
  for (const auto& [name, value] : g.rows) out += name + ": " + value + "\n";
  out += "Mods: " + std::to_string(g.mods.size()) + " files\n";
  if (g.crash_report) {
    // The file name alone, so the folder it lies in does not show up in the preview.
    out += "Crash report: " + g.crash_report->filename().string() + "\n";
  } else if (!g.texts.crash_text) {
    out += "No crash report file was written.\n";
  } else {
    out += "Crash details from the game log\n";
  }
  if (g.texts.log_tail) {
    // Counts the line breaks and adds one: "a\nb" has one break and gives 2.
    const std::size_t lines = static_cast<std::size_t>(std::count(g.texts.log_tail->begin(), g.texts.log_tail->end(), '\n')) + 1;
    out += "Game log: last " + std::to_string(lines) + " lines\n";
  }
  return out;
}

void show(Ui& ui, const dori_core::instance::Instance& profile, std::int32_t exit_code, std::int64_t started_at_ms,
          const std::optional<fs::path>& console_log, PlayAgain play_again) {
  // Copied on the UI thread, so the worker has its own environment and does not reach into the
  // app.
  const dori_core::Env env = app::app()->env();
  widgets::background(
      ui, [env, profile, exit_code, started_at_ms, console_log] {
        return std::make_shared<Gathered>(gather(env, profile, exit_code, started_at_ms, console_log));
      },
      [profile, exit_code, play_again = std::move(play_again)](Ui& u, std::shared_ptr<Gathered> gathered) {
        // The window can be gone by the time the worker is done, and then there is nothing to show
        // the dialog over.
        if (!app::app()->has_shell()) return;
        (void)show_gathered(u, profile, exit_code, std::move(*gathered), play_again);
      });
}

// Must run on the UI thread. It takes the gathered data by value and moves most of it into the
// dialog's state, which it returns.
StatePtr show_gathered(Ui& ui, const dori_core::instance::Instance& profile, std::int32_t exit_code, Gathered g,
                       PlayAgain play_again) {
  const app::AppPtr app = app::app();
  // Header.
  const NodeId icon = text_label(ui, "crash-icon", "!");
  const NodeId title = text_label(ui, "error-dialog-title", profile.name.value_or("") + " crashed");
  const NodeId cause = text_label(
      ui, "crash-cause", g.cause ? *g.cause : "Minecraft closed with error code " + std::to_string(exit_code) + ".",
      true);
  // Two lines at most: the findings below give the cause whole.
  ui.set_max_height(cause, 2 * kCauseLineHeight);
  const NodeId titles = ui.vbox({title, cause}, 4);
  ui.set_hgrow(titles, kGrowAlways);
  const NodeId header = ui.hbox({icon, titles}, 14);
  ui.set_alignment(header, dori_ui::css::Pos::TopLeft);

  const NodeId help = text_label(ui, "news-field-label", "Help us fix it - what were you doing when it crashed? (optional)");
  const NodeId description = text_area(ui, "", 3);
  ui.set_input_prompt(description, "e.g. \"I joined a server and opened the world map\"");
  ui.set_wrap_text(description, true);
  const NodeId include = ui.check_box("Include the crash report and game log (recommended)");
  ui.node(include)->focus_traversable = true;
  ui.set_selected(include, true);
  const NodeId auto_send = ui.check_box("Send crash reports automatically from now on");
  ui.node(auto_send)->focus_traversable = true;
  // Starts from the saved setting. A click on the box saves at once, whether or not a report is
  // sent.
  ui.set_selected(auto_send, app::load_launcher_settings(app->env().data_dir).crash_telemetry);
  widgets::on_action(ui, auto_send, [auto_send](Ui& u) { toggle_auto_send(u, auto_send); });

  // Has to be built before the rows and the mod list are moved into the state further down.
  const NodeId preview = text_area(ui, preview_text(g), 7);
  ui.add_class(preview, "mono-area");
  app::make_read_only(ui, preview);
  const NodeId sent = ui.titled_pane("What gets sent", preview);
  ui.set_expanded(sent, false);
  const NodeId status = text_label(ui, "settings-row-hint", "", true);

  const NodeId send = button(ui, "Send report", "primary-button");
  const NodeId copy = button(ui, "Copy details", "glass-button");
  const NodeId open = button(ui, "Open folder", "glass-button");
  const NodeId repair = button(ui, "Repair Dori", "glass-button");
  // The same preference as in the diagnosis: the crash text first, then the log tail. With
  // neither, Copy is disabled.
  const std::optional<std::string> details = g.texts.crash_text ? g.texts.crash_text : g.texts.log_tail;
  ui.set_disable(copy, !details);
  widgets::on_action(ui, copy, [copy, details](Ui& u) {
    if (!details) return;
    widgets::copy_to_clipboard(u, *details);
    u.set_text(copy, "Copied");
  });
  fs::path folder = dori_core::instance::logs_dir(app->env().data_dir, profile.id.value_or(""));
  // A report file wins over the logs folder, so the button opens the place where the crash report
  // lies.
  if (g.crash_report && g.crash_report->has_parent_path()) folder = g.crash_report->parent_path();
  widgets::on_action(ui, open, [folder](Ui&) { widgets::open_or_log(folder.string()); });
  widgets::on_action(ui, repair, [](Ui& u) { update_dialog::repair(u); });
  // An empty region that takes the spare width and pushes the buttons after it to the right edge.
  const NodeId grow = ui.region();
  ui.set_hgrow(grow, kGrowAlways);
  const NodeId row = ui.hbox({copy, open, repair, grow, send}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_min_width(row, kUsePref);

  const NodeId boxes = ui.vbox({include, auto_send}, 6);
  const NodeId content = ui.vbox({header, help, description, boxes, sent, row, status}, 14);

  auto state = std::make_shared<CrashReportState>();
  state->profile = profile;
  state->rows = std::move(g.rows);
  state->mods = std::move(g.mods);
  state->modules = std::move(g.modules);
  state->cause = g.cause;
  state->crash_text = g.texts.crash_text;
  state->log_tail = g.texts.log_tail;
  state->crash_report = g.crash_report;
  state->history = std::move(g.history);
  state->description_area = description;
  state->include_box = include;
  state->exit_code = exit_code;

  // The dialog's own nodes keep its cells; the panel's hooks only look.
  struct Holder {
    // Weak on purpose. The result callback owns the state, the state owns the panel, and the
    // panel's hooks own this holder, so strong pointers would close a ring that frees nothing.
    std::weak_ptr<std::optional<std::uint64_t>> popup;
    std::weak_ptr<std::optional<dialog::ResultCallback>> result;
  };
  const auto holder = std::make_shared<Holder>();
  const std::weak_ptr<CrashReportState> weak = state;
  // A failed diagnosis costs just the findings. The header, the description and the send button
  // still work.
  if (!g.diagnosis) {
    log_info("Doctor failed in the crash dialog: " + g.diagnosis.error().text());
  } else {
    doctor_panel::Callbacks hooks;
    hooks.after_fix = [weak, holder, play_again, profile](Ui& u, bool) {
      // Set before the close, since the dialog's result callback works on this same state.
      if (const StatePtr held = weak.lock()) held->fixed = true;
      const auto popup = holder->popup.lock();
      const auto result = holder->result.lock();
      if (popup && result) dialog::Dialog::close(popup, result, u, std::nullopt);
      // Null when the caller gave no way to start the game again; then the fix just closes the
      // dialog.
      if (play_again) (*play_again)(u, profile);
    };
    // Sends nothing by itself. It brings the player to the form, and the focus ends on Send.
    hooks.report = [description, send](Ui& u, const std::optional<dori_doctor::diagnosis::Diagnosis>&) {
      u.focus(description);
      u.focus(send);
    };
    // Empties g.diagnosis. The recheck gets the shared inputs, so it judges the same crash again.
    const doctor_panel::DoctorPanelPtr panel = doctor_panel::headline(
        ui, profile, doctor_panel::kCrashReport, std::move(*g.diagnosis), crash_recheck(g.inputs), std::move(hooks));
    // The findings take the height the window leaves before they scroll;
    // the rest keeps its own.
    for (const NodeId part : ui.children(content)) ui.set_min_height(part, kUsePref);
    const NodeId scroll = ui.scroll_pane(panel->root);
    ui.add_class(scroll, "scroll-pane");
    ui.set_min_height(scroll, 180);
    ui.set_vgrow(scroll, kGrowAlways);
    ui.set_fit_to_width(scroll);
    // The findings ask the height of their text wrapped at the width they
    // got, so the dialog grows to show them whole while the window has room.
    ui.on(panel->root, dori_ui::event::kWidthChanged, [scroll](Ui& u, NodeId root) {
      const dori_ui::node::Node* n = u.node(root);
      // Before the first layout there is no width to wrap the text at.
      if (!n || n->width <= 0) return;
      const dori_ui::css::Insets in = u.insets(scroll);
      // Rounded up so that a fraction of a pixel does not bring up a scroll bar: 300.4 of text
      // with insets of 1 above and below asks for 303.
      const double wanted = std::ceil(u.compute_size(root, 1, 1, n->width) + in.top + in.bottom);
      // Setting the height leads to another layout, so an unchanged value is left alone.
      if (u.node(scroll)->pref_height != wanted) u.set_pref_height(scroll, wanted);
    });
    // Index 1 puts the findings right under the header.
    ui.insert_child(content, 1, scroll);
    ui.detach(panel->fix_all);
    ui.set_min_width(panel->fix_all, kUsePref);
    // The row holds copy, open, repair, grow and send, so index 4 lands between the spacer and
    // Send. The button has to leave the panel's own action row first.
    ui.insert_child(row, 4, panel->fix_all);
    // One primary button at a time: when there is something to fix, Send steps back to the plain
    // look. The visibility is already settled, because headline was given a finished diagnosis.
    if (ui.node(panel->fix_all)->visible) {
      ui.remove_class(send, "primary-button");
      ui.add_class(send, "glass-button");
    }
    state->doctor_panel = panel;
  }
  widgets::on_action(ui, send, [state, send, status](Ui& u) { send_report(u, state, send, status); });

  ui.set_padding(content, {6, 6, 6, 6});
  ui.set_pref_width(content, 560);
  ui.add_class(content, "crash-dialog");

  dialog::DialogSpec spec;
  spec.title = "Minecraft crashed";
  spec.buttons = {{"Close", 'C'}};
  spec.custom_content = content;
  dialog::DialogHandle handle = dialog::build(ui, spec);
  // The cells exist from the build on, so the holder the hooks captured earlier is filled here,
  // before the dialog is shown.
  holder->popup = handle.popup;
  holder->result = handle.on_result;
  *handle.on_result = [state](Ui& u, dialog::DialogResult) { on_close(u, state); };
  app::show_over_shell(ui, handle);
  return state;
}

}  // namespace dori_launcher::screens::crash_report
