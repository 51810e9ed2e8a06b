// The profile-code service calls behind the two dialogs, the preview of a
// looked-up profile and adding it as a new profile.

#include <limits>
#include <memory>
#include <utility>

#include "dori/core/data/profile_share.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/profile_code.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::profile_code {

namespace {

using dori_core::Json;
using dori_ui::ui::Ui;

using dori_ui::layout::kGrowAlways;

// A missing key or a value that is no array counts as 0, so a record from the service with gaps
// still gives a preview.
std::size_t count_of(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_array() ? it->size() : 0;
}

// A missing key or a value of another type gives an empty text instead of throwing.
std::string string_of(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Anything but an object becomes an empty one, so the lookups by key below can rely on having an
// object.
Json as_record(const Json& found) { return found.is_object() ? found : Json::object(); }

}  // namespace

// Runs on a worker and cuts the core's result down to what the dialog shows: the code and the
// number of skipped files, which share_note puts into words.
dori::Result<SharedCode> share(const dori_core::Env& env, const dori_core::instance::Instance& profile,
                               bool include_settings) {
  auto shared = dori_core::data::profile_share::share(env, profile, include_settings);
  if (!shared) return shared.error();
  return SharedCode{shared->code, shared->skipped};
}

dori::Result<Json> lookup(const dori_core::Env& env, const std::string& typed) {
  return dori_core::data::profile_share::lookup(env, typed);
}

// Mods are always named, even when there are 0, while packs and shaders appear only when there are
// some. Version 1.21 with 12 mods, 3 packs and no shaders reads "Minecraft 1.21  ·  12 mods, 3
// packs".
std::string preview_line(const Json& found) {
  const Json record = as_record(found);
  std::string line = "Minecraft " + string_of(record, "minecraft") + "  \u00b7  " +
                     std::to_string(count_of(record, "mods")) + " mods";
  if (const std::size_t packs = count_of(record, "resourcepacks")) line += ", " + std::to_string(packs) + " packs";
  if (const std::size_t shaders = count_of(record, "shaders")) line += ", " + std::to_string(shaders) + " shaders";
  // Only the presence of the key counts here; what the options hold isn't looked at.
  if (record.contains("options")) line += "  \u00b7  with settings";
  if (record.contains("by")) line += "  \u00b7  by " + string_of(record, "by");
  return line;
}

// Takes the look-up's result back on the UI thread and builds the box for naming and adding the
// profile. Each successful look-up builds a new box in place of the one before.
void show_preview(Ui& ui, const JoinNodes& nodes, dori::Result<Json> found, Added on_added,
                  std::shared_ptr<dori_ui::dialog::DialogHandle> dialog) {
  if (!ui.live(nodes.look_up)) return;  // the dialog has closed
  // Unlocked before the result is checked, so another code can be tried after a failure as well as
  // after a success.
  ui.set_disable(nodes.look_up, false);
  if (!found) {
    ui.set_text(nodes.status, found.error().text());
    return;
  }
  ui.set_text(nodes.status, "");
  const Json record = as_record(*found);
  const std::string name = string_of(record, "name");
  const NodeId title = ui.label(dori_ui::node::kLabel, "Label", {"label", "share-preview-name"}, name);
  const NodeId line = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-muted"}, preview_line(record));
  // Filled with the shared name, which can be kept or changed before adding.
  const NodeId field = ui.text_field(name, false, "text-field", "TextField");
  ui.set_hgrow(field, kGrowAlways);
  const NodeId add = ui.button("Add profile");
  ui.add_class(add, "primary-button");
  const NodeId progress = ui.progress_bar(0);
  ui.set_max_width(progress, std::numeric_limits<double>::max());
  // Stays hidden until add_profile starts the work.
  ui.set_visible(progress, false);
  const NodeId row = ui.hbox({field, add}, 8);
  const NodeId box = ui.vbox({title, line, row, progress}, 6);
  ui.add_class(box, "share-preview");
  ui.replace_children(nodes.preview, {box});
  if (!widgets::reduced_motion()) dori_ui::ui_motion::enter(ui, box);
  // The add button's handler holds this bundle, and with it the dialog's handle, so that
  // profile_added can close the dialog at the end.
  const AddNodes add_nodes{add, field, progress, nodes.status, std::move(dialog)};
  widgets::on_action(ui, add, [add_nodes, record, on_added](Ui& u) { add_profile(u, add_nodes, record, on_added); });
  enter_presses(ui, field, add);
  // What comes next is the name: Enter adds the profile, not a look-up again.
  ui.focus(field);
}

// Locks the button and the name before the work starts, so one preview can't be added twice at the
// same time; profile_added unlocks them after a failure.
void add_profile(Ui& ui, const AddNodes& nodes, const Json& record, Added on_added) {
  ui.set_disable(nodes.add, true);
  ui.set_disable(nodes.name, true);
  ui.set_visible(nodes.progress, true);
  // Spaces around the name are cut, and a name of nothing but spaces falls back to the one in the
  // record.
  std::string name(dori::unicode_space::trim(ui.text(nodes.name)));
  if (name.empty()) name = string_of(record, "name");
  // The worker gets a waker and the ids of the status and the bar rather than the Ui, because
  // progress is reported from its own thread.
  widgets::background(
      ui,
      [env = app::app()->env(), name, record, wake = ui.waker(), status = nodes.status, bar = nodes.progress] {
        return dori_core::data::profile_share::create_profile(
            env, name, record,
            [&](const std::string& text, double fraction) { report_progress(wake, status, bar, text, fraction); });
      },
      [nodes, on_added](Ui& u, dori::Result<dori_core::instance::Instance> added) {
        profile_added(u, nodes, std::move(added), on_added);
      });
}

// Called on the worker while the profile is created. It posts the text and the fraction instead of
// setting them, since nodes are changed on the UI thread only.
void report_progress(const dori_ui::app::Wake& wake, NodeId status, NodeId progress, const std::string& text,
                     double fraction) {
  widgets::post_text_and_progress(wake, status, progress, text, fraction,
                                  "dori_launcher::screens::profile_code::report_progress");
}

// Ends the work begun by add_profile. A failure matters only to an open dialog, but a success is
// announced and passed on even if the dialog was closed meanwhile, because the profile exists by
// then.
void profile_added(Ui& ui, const AddNodes& nodes, dori::Result<dori_core::instance::Instance> added, Added on_added) {
  if (!added) {
    if (!ui.live(nodes.add)) return;
    // The name can be changed for another try.
    ui.set_disable(nodes.add, false);
    ui.set_disable(nodes.name, false);
    ui.set_visible(nodes.progress, false);
    ui.set_text(nodes.status, "Couldn't add it: " + added.error().text());
    return;
  }
  if (nodes.dialog) {
    dori_ui::dialog::Dialog::close(nodes.dialog->popup, nodes.dialog->on_result, ui, dori_ui::dialog::DialogResult{});
  }
  // Anchored to the shell and not to a node of the dialog, which has just been closed.
  widgets::toast(ui, app::app()->shell(), "check", "#7dd3a0", "\"" + added->name.value_or("") + "\" added");
  // Called last, when the dialog is closed and the toast is up, so the callback is free to move to
  // another page.
  if (on_added && *on_added) (*on_added)(ui, *added);
}

}  // namespace dori_launcher::screens::profile_code
