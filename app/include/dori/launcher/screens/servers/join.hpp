#pragma once
// Joins from outside the saved-server cards: a server by address with the
// first Play target's profile, and a hosted world with a profile of its
// exact game version after leaving the pending-join note.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::servers {

// The nodes a start shows its progress in.
struct LaunchNodes {
  dori_ui::node::NodeId button;
  dori_ui::node::NodeId progress;
  dori_ui::node::NodeId status;
};

// What starts a game for a join: the Play pipeline by default.
using Launcher = std::function<void(dori_ui::ui::Ui&, const dori_core::instance::Instance& profile,
                                    const std::string& address, const LaunchNodes& nodes)>;
// Replaces the launcher (an empty one restores the pipeline); the previous
// one. Tests only.
Launcher set_launcher_for_tests(Launcher launcher);
// Starts the profile, into the address when it is not empty.
void start_launch(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, const std::string& address,
                  const LaunchNodes& nodes);

// The compact note {"world":id,"at":ms}.
std::string world_note(const std::string& world, std::uint64_t at_ms);

// Join: the profiles are read on a worker, then the first starts into the
// address ("No profile yet" when there is none). While a join reads, another
// in the same UI does nothing.
void join_server(dori_ui::ui::Ui& ui, const std::string& address, std::optional<dori_ui::node::NodeId> button);
// The same for a hosted world: the first profile of its version starts once
// the world's note is written on the worker.
void join_world(dori_ui::ui::Ui& ui, const std::string& world, const std::string& version,
                dori_ui::node::NodeId button);

}  // namespace dori_launcher::screens::servers
