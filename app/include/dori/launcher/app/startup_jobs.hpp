#pragma once
// The long-lived jobs finishing start-up sets going: the relaunch
// listeners of the party features, the single-instance notifiers, the token
// refresher and the signal watcher. Work runs off the UI thread; what it
// changes on screen is posted to the UI thread as a task.

#include <functional>
#include <memory>
#include <optional>

#include "dori/launcher/app/app.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/ui/app/mailbox.hpp"

namespace dori_launcher::app {

// The mod fix ("dori-mod-fix") and hosted-world join ("dori-world-relaunch")
// threads, each started once per process; they poll their note every 3 s
// and reach the UI through the show-message and relaunch relays.
void install_relaunchers(const AppPtr& app, dori_ui::ui::Ui& ui);

// The single-instance listener's "launch" and "show" notifiers (requests
// before this are dropped), then this start's own launch request.
void install_instance_notifiers(const AppPtr& app, dori_ui::ui::Ui& ui);

// SIGTERM, SIGINT and SIGHUP are recorded; the "instant-play-shutdown"
// thread ends the waiting game and lets the signal end the process.
void install_signal_handling();

using TokenRefresh = std::function<dori_net::auth::session::AuthResult<dori_net::auth::session::MinecraftSession>(
    const dori_net::auth::session::MinecraftSession&)>;
using TokenRefresher = std::function<std::optional<dori_net::auth::session::MinecraftSession>(
    const dori_net::auth::session::MinecraftSession&)>;

// The refresher the service client calls (on its threads): `refresh` renews
// the account; a renewal replaces that account in the store in place (the
// active account stays) and, on the UI thread, the App's account when it is
// the same one. A failure is one INFO line and no answer.
TokenRefresher make_token_refresher(std::shared_ptr<dori_net::auth::session::AccountStore> accounts,
                                    dori_ui::app::Wake wake, TokenRefresh refresh);

// Installs that refresher, with the real sign-in refresh, in the service client.
void install_token_refresher(const AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
