#pragma once
// Profile codes: the "Share profile" dialog that turns a profile into a
// short code, and the "Add a profile from a code" dialog that looks one up.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/result.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::dialog {
struct DialogHandle;
}
namespace dori_ui::app {
class Wake;
}

namespace dori_launcher::screens::profile_code {

using dori_ui::node::NodeId;

// A made code and how many of the profile's files are left out of it
// because they are not on Modrinth.
struct SharedCode {
  std::string code;
  std::uint32_t left_out = 0;
};

// Receives the profile a code added.
using Added = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, const dori_core::instance::Instance&)>>;

// The join dialog's nodes its lookup completion fills.
struct JoinNodes {
  NodeId look_up;
  NodeId status;
  NodeId preview;
  NodeId field;
};

// The join dialog's handle and the nodes the adding step changes.
struct AddNodes {
  NodeId add;
  NodeId name;
  NodeId progress;
  NodeId status;
  std::shared_ptr<dori_ui::dialog::DialogHandle> dialog;
};

// Shares the profile as a code through the service (blocking: a
// background task's work).
dori::Result<SharedCode> share(const dori_core::Env& env, const dori_core::instance::Instance& profile,
                               bool include_settings);
// Looks the typed code up through the service (blocking): the shared
// profile's description, or a failure to show as it is.
dori::Result<dori_core::Json> lookup(const dori_core::Env& env, const std::string& typed);
// The lookup's completion: "Look up" enabled again, then the failure in the
// status line, or the preview of the shared profile with its add control.
void show_preview(dori_ui::ui::Ui& ui, const JoinNodes& nodes, dori::Result<dori_core::Json> found, Added on_added,
                  std::shared_ptr<dori_ui::dialog::DialogHandle> dialog = nullptr);
// "Minecraft {}  ·  {} mods", with ", {} packs", ", {} shaders", "  ·  with
// settings" and "  ·  by {}" when the record has them.
std::string preview_line(const dori_core::Json& record);
// "Add profile": the profile built from the record on a background task.
void add_profile(dori_ui::ui::Ui& ui, const AddNodes& nodes, const dori_core::Json& record, Added on_added);
// The adding step's progress from the worker: posted to the UI thread,
// where the status shows the text and the bar the fraction.
void report_progress(const dori_ui::app::Wake& wake, NodeId status, NodeId progress, const std::string& text,
                     double fraction);
// The adding step's completion: the dialog closed, a toast and the
// callback; or "Couldn't add it: {}".
void profile_added(dori_ui::ui::Ui& ui, const AddNodes& nodes, dori::Result<dori_core::instance::Instance> added,
                   Added on_added);

// The status line after a code was made: the note on left-out files, then
// "The code works for 180 days.".
std::string share_note(std::uint32_t left_out);

// The share dialog's completion for a finished share (the nodes it changes).
struct ShareNodes {
  NodeId make;
  NodeId include;
  NodeId code;
  NodeId copy;
  NodeId status;
};
void share_done(dori_ui::ui::Ui& ui, const ShareNodes& nodes, dori::Result<SharedCode> shared, bool animate);

// Enter in the field presses the button, unless the button is disabled.
void enter_presses(dori_ui::ui::Ui& ui, NodeId field, NodeId button);

// Shows the share dialog for the profile.
void show_share(dori_ui::ui::Ui& ui, dori_core::instance::Instance profile);
// Shows the join dialog and focuses its code field.
void show_join(dori_ui::ui::Ui& ui, Added on_added);

}  // namespace dori_launcher::screens::profile_code
