#include "dori/launcher/screens/servers/join.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::servers {
namespace {

using dori_ui::ui::Ui;

Launcher& launcher_slot() {
  static Launcher slot;
  return slot;
}

// A join without a card's nodes: the Play pipeline shows its progress on
// the launch bar; only a test's launcher gets nodes (made for it).
void start_loose(Ui& ui, const dori_core::instance::Instance& profile, const std::string& address,
                 std::optional<dori_ui::node::NodeId> button) {
  LaunchNodes nodes{};
  if (launcher_slot()) {
    nodes = {button ? *button : ui.button(""), ui.progress_bar(0),
             ui.label(dori_ui::node::kLabel, "Label", {"label"}, "")};
  }
  start_launch(ui, profile, address, nodes);
}

std::uint64_t now_epoch_ms() {
  const auto since = dori::clock::wall_now().time_since_epoch();
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

Launcher set_launcher_for_tests(Launcher launcher) { return std::exchange(launcher_slot(), std::move(launcher)); }

void start_launch(Ui& ui, const dori_core::instance::Instance& profile, const std::string& address,
                  const LaunchNodes& nodes) {
  if (const Launcher& seam = launcher_slot()) {
    seam(ui, profile, address, nodes);
    return;
  }
  const app::AppPtr owner = app::app();
  if (!owner->has_shell()) return;
  launch::play_selected(owner, ui, profile, address);
}

std::string world_note(const std::string& world, std::uint64_t at_ms) {
  dori_core::Json note = dori_core::Json::object();
  note["world"] = world;
  note["at"] = at_ms;
  return note.dump();
}

void join_server(Ui& ui, const std::string& address, std::optional<dori_ui::node::NodeId> button) {
  const app::AppPtr owner = app::app();
  const std::vector<app::PlayTarget> targets = app::play_targets(owner->env().data_dir);
  if (targets.empty()) {
    owner->show_message(ui, "No profile yet",
                        "Create a profile on the Home screen first - Join launches it straight into your friend's "
                        "server.");
    return;
  }
  start_loose(ui, targets.front().profile, address, button);
}

void join_world(Ui& ui, const std::string& world, const std::string& version, dori_ui::node::NodeId button) {
  const app::AppPtr owner = app::app();
  const std::vector<app::PlayTarget> targets = app::play_targets(owner->env().data_dir);
  if (targets.empty()) {
    owner->show_message(ui, "No profile yet", "Create a profile on the Home screen first.");
    return;
  }
  const auto match = std::find_if(targets.begin(), targets.end(), [&](const app::PlayTarget& t) {
    return t.profile.mc_version.value_or("") == version;
  });
  if (match == targets.end()) {
    owner->show_message(ui, "Needs Minecraft " + version,
                        "That world runs Minecraft " + version + " - make a " + version + " profile to join it.");
    return;
  }
  const std::filesystem::path config = owner->env().data_dir / "config";
  dori::Status written = dori_core::files::create_dirs(config);
  if (written) written = dori_core::files::write_atomic(config / "pending-world-join.json", world_note(world, now_epoch_ms()));
  if (!written) {
    owner->show_message(ui, "Couldn't join", written.error().text());
    return;
  }
  start_loose(ui, match->profile, "", button);
}

}  // namespace dori_launcher::screens::servers
