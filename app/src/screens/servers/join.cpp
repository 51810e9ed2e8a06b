#include "dori/launcher/screens/servers/join.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/json.hpp"
#include "dori/core/log.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/widgets/background.hpp"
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

namespace {

// A join reads every profile's record (and a world's writes its note) on a
// worker; while one does in a UI, another Join there does nothing.
std::optional<std::uint64_t> g_joining;  // the serial of that UI

bool start_join(const Ui& ui) {
  if (g_joining == ui.serial()) return false;
  g_joining = ui.serial();
  return true;
}

// What a join read on its worker.
struct JoinRead {
  std::vector<app::PlayTarget> targets;
  std::optional<dori_core::instance::Instance> match;  // a world's: of its version, its note written
  std::optional<std::string> failure;
};

// Reads the profiles a join may start; `then` goes on on the worker.
template <class F>
JoinRead read_targets(const std::filesystem::path& data, F then) {
  JoinRead out;
  try {
    out.targets = app::play_targets(data);
    then(out);
  } catch (const std::exception& e) {
    out.failure = e.what();
  }
  return out;
}

// The completion's first step: the join is over in this UI; false (after
// saying why) when nothing can start.
bool join_read(Ui& ui, const JoinRead& read, const std::string& no_profile) {
  g_joining.reset();
  const app::AppPtr owner = app::app();
  if (read.failure) {
    // The failure's own text names files and folders: the log keeps it.
    dori_core::log_line("WARN", "Join failed: " + *read.failure);
    owner->show_message(ui, "Couldn't join", "Something went wrong while getting ready to join - please try again.");
    return false;
  }
  if (read.targets.empty()) {
    owner->show_message(ui, "No profile yet", no_profile);
    return false;
  }
  return true;
}

}  // namespace

void join_server(Ui& ui, const std::string& address, std::optional<dori_ui::node::NodeId> button) {
  if (!start_join(ui)) return;
  widgets::background(
      ui, [data = app::app()->env().data_dir] { return read_targets(data, [](JoinRead&) {}); },
      [address, button](Ui& u, JoinRead read) {
        if (!join_read(u, read,
                       "Create a profile on the Home screen first - Join launches it straight into your friend's "
                       "server.")) {
          return;
        }
        start_loose(u, read.targets.front().profile, address, button);
      });
}

void join_world(Ui& ui, const std::string& world, const std::string& version, dori_ui::node::NodeId button) {
  if (!start_join(ui)) return;
  widgets::background(
      ui,
      [data = app::app()->env().data_dir, world, version] {
        return read_targets(data, [&](JoinRead& read) {
          const auto match = std::find_if(read.targets.begin(), read.targets.end(), [&](const app::PlayTarget& t) {
            return t.profile.mc_version.value_or("") == version;
          });
          if (match == read.targets.end()) return;
          const std::filesystem::path config = data / "config";
          dori::Status written = dori_core::files::create_dirs(config);
          if (written) {
            written =
                dori_core::files::write_atomic(config / "pending-world-join.json", world_note(world, now_epoch_ms()));
          }
          if (!written) {
            read.failure = written.error().text();
            return;
          }
          read.match = match->profile;
        });
      },
      [version, button](Ui& u, JoinRead read) {
        if (!join_read(u, read, "Create a profile on the Home screen first.")) return;
        if (!read.match) {
          app::app()->show_message(u, "Needs Minecraft " + version,
                                   "That world runs Minecraft " + version + " - make a " + version +
                                       " profile to join it.");
          return;
        }
        start_loose(u, *read.match, "", button);
      });
}

}  // namespace dori_launcher::screens::servers
