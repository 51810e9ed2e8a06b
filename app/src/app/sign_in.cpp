#include "dori/launcher/app/sign_in.hpp"

#include "dori/clock.hpp"
#include "dori/core/log.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/auth/flow.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

namespace flow = dori_net::auth::flow;
namespace session = dori_net::auth::session;
namespace connectivity = dori_system::connectivity;

constexpr std::int64_t kActionMarginMs = 21'600'000;  // 6 hours

}  // namespace

bool fresh_for_action(const session::MinecraftSession& account, std::int64_t now_ms) {
  return now_ms < account.access_token_expires_at_epoch_millis - kActionMarginMs;
}

flow::ForGame refresh_for_game(session::AccountStore& store, const session::MinecraftSession& account) {
  session::AuthResult<session::MinecraftSession> renewed = flow::refresh(account);
  if (renewed) {
    connectivity::set_offline(false);
    return flow::for_game::Refreshed{std::move(renewed).value()};
  }
  const dori::Error failure = renewed.error().to_error();
  dori_core::log_warn("Sign-in refresh before launch failed: " + failure.text());
  if (connectivity::needs_new_sign_in(failure)) {
    return flow::for_game::Expired{session::forget_account(store, account.uuid)};
  }
  if (connectivity::looks_offline(failure)) connectivity::set_offline(true);
  return flow::for_game::SavedAccount{connectivity::is_offline()
                                          ? "Offline - starting with your saved account (singleplayer & LAN)"
                                          : "Microsoft sign-in is down right now - starting with your saved account"};
}

flow::Restored restore_session(session::AccountStore& store) {
  std::optional<session::MinecraftSession> account = session::active_session(store);
  if (!account) return flow::restored::NoAccount{};
  if (!session_expires_soon(*account, dori::clock::now_millis())) return flow::restored::Ready{std::move(*account)};
  session::AuthResult<session::MinecraftSession> renewed = flow::refresh(*account);
  if (renewed) {
    session::remember_session(store, renewed.value());
    return flow::restored::Ready{std::move(renewed).value()};
  }
  const dori::Error failure = renewed.error().to_error();
  dori_core::log_warn("Silent sign-in failed: " + failure.text());
  if (connectivity::needs_new_sign_in(failure)) {
    return flow::restored::Expired{session::forget_account(store, account->uuid)};
  }
  if (connectivity::looks_offline(failure)) connectivity::set_offline(true);
  return flow::restored::Kept{std::move(*account)};
}

void App::require_signed_in(dori_ui::ui::Ui& ui, AccountAction action) {
  const std::optional<session::MinecraftSession> current = account();
  if (!current) {
    pages::table().sign_in.open(shared_from_this(), ui, "Sign in to play.");
    return;
  }
  if (fresh_for_action(*current, dori::clock::now_millis())) {
    if (action) (*action)(ui, *current);
    return;
  }
  widgets::background(
      ui, [store = services()->accounts, account = *current] { return refresh_for_game(*store, account); },
      [action = std::move(action), saved = *current](dori_ui::ui::Ui& u, flow::ForGame outcome) {
        const AppPtr app = app::app();
        if (auto* renewed = std::get_if<flow::for_game::Refreshed>(&outcome)) {
          app->on_signed_in(u, renewed->session);
          if (action) (*action)(u, renewed->session);
        } else if (auto* notice = std::get_if<flow::for_game::SavedAccount>(&outcome)) {
          if (app->has_shell()) widgets::toast(u, app->shell(), "info", "#f7c04a", notice->notice);
          if (action) (*action)(u, saved);
        } else if (auto* expired = std::get_if<flow::for_game::Expired>(&outcome)) {
          const bool another = expired->active.has_value();
          app->set_account(u, std::move(expired->active));
          if (another) {
            app->require_signed_in(u, action);
          } else {
            pages::table().sign_in.open(app, u, "Your sign-in expired - sign in again.");
          }
        }
      });
}

void attempt_silent_sign_in(const AppPtr& app, dori_ui::ui::Ui& ui) {
  widgets::background(
      ui, [store = app->services()->accounts] { return restore_session(*store); },
      [](dori_ui::ui::Ui& u, flow::Restored outcome) {
        const AppPtr current = app::app();
        // No account: the launcher stays signed out without a word.
        if (auto* ready = std::get_if<flow::restored::Ready>(&outcome)) {
          current->on_signed_in(u, std::move(ready->session));
        } else if (auto* kept = std::get_if<flow::restored::Kept>(&outcome)) {
          current->on_signed_in(u, std::move(kept->session));
        } else if (auto* expired = std::get_if<flow::restored::Expired>(&outcome); expired && expired->active) {
          current->set_account(u, std::move(expired->active));
          current->refresh_account_button(u);
        }
      });
}

}  // namespace dori_launcher::app
