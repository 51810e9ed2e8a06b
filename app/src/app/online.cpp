// The offline banner's re-check.

#include "dori/clock.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/online.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/connectivity.hpp"

namespace dori_launcher::app {
namespace {

// Treats a token as expiring 30 seconds ahead of its end: one that expires at 100,000 ms counts
// from 70,000 on.
constexpr std::int64_t kExpiryMarginMs = 30'000;

}  // namespace

bool session_expires_soon(const dori_net::auth::session::MinecraftSession& session, std::int64_t now_ms) {
  return now_ms >= session.access_token_expires_at_epoch_millis - kExpiryMarginMs;
}

void probe_connectivity(dori_ui::ui::Ui& ui) {
  // The result is dropped here; the call is made for the check itself, away from the UI.
  widgets::background(
      ui, [] { return dori_system::connectivity::check_now(); }, [](dori_ui::ui::Ui&, bool) {});
}

void App::retry_online(dori_ui::ui::Ui& ui) {
  widgets::background(
      ui, [] { return dori_system::connectivity::check_now(); },
      [](dori_ui::ui::Ui& u, bool online) {
        const AppPtr app = app::app();
        const std::optional<dori_net::auth::session::MinecraftSession> session = app->account();
        // Sign-in is asked for only when the check succeeded and an account's token is about to
        // end. The action passed along does nothing, as the reload below does not wait for it.
        if (online && session && session_expires_soon(*session, dori::clock::now_millis())) {
          using Action = AccountAction::element_type;
          app->require_signed_in(u, std::make_shared<Action>([](dori_ui::ui::Ui&, const auto&) {}));
        }
        // Asks for the connectivity state anew instead of using this check's result.
        if (!dori_system::connectivity::is_offline()) app->reload_page(u);
      });
}

}  // namespace dori_launcher::app
