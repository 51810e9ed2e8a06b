#pragma once
// The offline banner under the top bar: it slides open while the launcher
// is offline and offers "Try again".

#include <utility>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::shell::offline_banner {

using dori_ui::node::NodeId;

// The banner's texts.
inline constexpr const char* kTitle = "You're offline";
inline constexpr const char* kText =
    "Singleplayer and LAN still work with your saved account. Servers, Store, friends and mod downloads come back "
    "when you're online.";
inline constexpr const char* kRetry = "Try again";
inline constexpr const char* kChecking = "Checking...";
inline constexpr double kCheckingMs = 4000;

// The banner in its holder (closed), subscribed to connectivity changes for
// the life of the process; the current state is shown from the first frames.
std::pair<NodeId, NodeId> build(dori_ui::ui::Ui& ui);

// Opens the holder to the banner's height (40 at least, 340 ms) while
// offline, closes it (240 ms) while online.
void show_state(dori_ui::ui::Ui& ui, NodeId banner, NodeId holder);

// "Try again": "Checking..." and disabled for 4 s while the App re-checks.
void retry(dori_ui::ui::Ui& ui, NodeId button);

}  // namespace dori_launcher::shell::offline_banner
