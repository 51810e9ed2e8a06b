#pragma once
// The layer the tester popups show in over the main window, their "Open
// Testing" action, and the two popups of a tester build: what is new to
// test in this version (once per version), and the restart offer once a
// newer tester build is unpacked.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::app {
class Wake;
}
namespace dori_system::update_service {
class UpdateService;
}

namespace dori_launcher::screens::tester::popups {

using dori_ui::node::NodeId;

// Shows the card, at most `max_width` wide, on a dimmed layer that is the
// main window root's last child; the layer (removing it closes the popup).
// The card has the focus, Enter and Escape press its default and cancel
// buttons.
NodeId show_popup(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId card, double max_width);
// Closes the popup of `layer`, opens the tester window and brings it forward.
void open_testing(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId layer);
// Removes the popup's layer with all it holds.
void close_popup(dori_ui::ui::Ui& ui, NodeId layer);

// config/tester-seen-{version} in the data folder.
std::filesystem::path seen_marker(const std::filesystem::path& data_dir, const std::string& version);
// The notes of the first build of `version` that has notes; none without.
std::optional<dori_core::Json> notes_for(const dori_core::Json& builds, const std::string& version);
// Unless the version's popup was shown: asks for the builds and shows it.
void maybe_show_whats_new(dori_ui::ui::Ui& ui, const std::string& version);
// The popup of the notes; writes the seen marker first.
void show_whats_new(dori_ui::ui::Ui& ui, const dori_core::Json& notes);

// The tester build to restart into: the first of the builds when it is newer
// than `own` and ready (unpacked before, or unpacked now); none otherwise.
// Blocking: the update thread only.
std::optional<dori_core::Json> fetch_newer_build(const dori_system::update_service::UpdateService& us,
                                                 const std::string& own);
// The thread body of "dori-tester-update": the newer build fetched and
// unpacked, then the restart popup posted.
void check_update(std::shared_ptr<const dori_system::update_service::UpdateService> us,
                  const dori_ui::app::Wake& wake);
// The restart offer for the unpacked build.
void show_restart(dori_ui::ui::Ui& ui, const dori_core::Json& build);

}  // namespace dori_launcher::screens::tester::popups
