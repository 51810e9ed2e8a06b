#pragma once
// The party host: the launcher's answer to party activity whatever page is
// shown. Installed once at start-up, it turns the social client's state
// changes and party events into prompts over the main window: a party
// invitation, the offer to use the leader's mods (and their return), and
// "Launch together" when the leader starts the game, which starts the same
// profile after an 8-second countdown. Every party change also refreshes
// the launch bar.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "dori/ui/dialog/dialog.hpp"

namespace dori_net::core {
struct ServiceContext;
}

namespace dori_launcher::screens::social::party_host {

// Starts the profile, into the server when one is given.
using StartGame = std::function<void(dori_ui::ui::Ui&, const dori_core::instance::Instance&,
                                     const std::optional<std::string>&)>;

// One per process, UI thread only.
struct HostState {
  std::shared_ptr<const dori_net::core::ServiceContext> net;
  std::shared_ptr<dori_net::social::Social> social;
  std::shared_ptr<dori_net::party::mod_sync::Context> sync;
  // Its sets: the invitations shown and the shared lists offered in this run.
  dori_net::party::mod_sync::Tracker tracker;
  // The Play flow's start (play_selected).
  StartGame start_game;
};
using HostCell = app::BorrowCell<HostState>;

// The host of this thread, none before install.
std::shared_ptr<HostCell>& slot();

// Makes a fresh host (replacing an earlier one) and registers its two
// listeners with the App's social client.
void install(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// The social state changed: restores, invitations and offers.
void on_state(dori_ui::ui::Ui& ui);
// A party event ("party_invite", "party_launch" and the others).
void on_party_event(dori_ui::ui::Ui& ui, const std::string& type, const dori_core::Json& data);
// Carries the actions out in order.
void run(dori_ui::ui::Ui& ui, std::vector<dori_net::party::mod_sync::Action> actions);

// The "Launch together" countdown's seconds.
inline constexpr int kCountdownSeconds = 8;
// The server of a "party_launch": its trimmed "server" when that is a
// playable address.
std::optional<std::string> launch_server(const dori_core::Json& data);

// The invitation's close callback: "Join party" accepts, "Decline" (or
// Escape) declines, and a dialog closed without a button sends nothing.
dori_ui::dialog::ResultCallback answer_invite(std::string party, std::shared_ptr<dori_net::social::Social> social);

// POST /v1/party/respond {"party", "accept"} and the party refresh; the
// outcome is dropped. Blocks.
void send_invite_answer(const std::string& party, bool accept, const std::shared_ptr<dori_net::social::Social>& social);

}  // namespace dori_launcher::screens::social::party_host
