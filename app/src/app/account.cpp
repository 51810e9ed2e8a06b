// Account changes: the account slot, what follows a sign-in and the own-skin
// prefetch.

#include "dori/launcher/app/account.hpp"

#include <chrono>

#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/app/coins.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/app/referral.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/net/auth/skin.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/account_switch.hpp"
#include "dori/net/social/social.hpp"

namespace dori_launcher::app {
namespace {

namespace session = dori_net::auth::session;

constexpr std::chrono::seconds kPrefetchGap{20};

}  // namespace

bool prefetch_due(std::unordered_map<std::string, dori::clock::SteadyTime>& times, const std::string& uuid,
                  dori::clock::SteadyTime now) {
  const auto it = times.find(uuid);
  if (it != times.end() && now - it->second < kPrefetchGap) return false;
  times[uuid] = now;
  return true;
}

void App::prefetch_own_skin(dori_ui::ui::Ui& ui) {
  std::optional<session::MinecraftSession> account;
  {
    auto state = state_.borrow_mut();
    if (!state->account) return;
    if (!prefetch_due(state->skin_prefetch_times, state->account->uuid, dori::clock::steady_now())) return;
    account = state->account;
  }
  if (!net_ || !net_->social) return;
  dori_net::auth::skin::SkinContext context{net_->social->agent(), env_.data_dir, net_->heads};
  // Nothing to report: a failed fetch is tried again on a later call.
  widgets::background(
      ui,
      [context = std::move(context), account = std::move(*account)] {
        (void)dori_net::auth::skin::own_skin(context, account);
        return true;
      },
      [](dori_ui::ui::Ui&, bool) {});
}

void App::set_account(dori_ui::ui::Ui& ui, std::optional<session::MinecraftSession> account) {
  dori_core::data::cape_library::set_player(account ? std::optional<std::string>(account->uuid) : std::nullopt);
  std::optional<session::MinecraftSession> copy = account;
  state_.borrow_mut()->account = std::move(account);
  if (!net_ || !net_->social) return;
  // A job like the App's others: whoever waits for them (a test's world
  // before it ends its social presence) does not miss a switch that would
  // start the presence again.
  widgets::background(
      ui,
      [social = net_->social, copy = std::move(copy)] {
        dori_net::social::switch_account(social, copy);
        return true;
      },
      [](dori_ui::ui::Ui&, bool) {});
}

void App::on_signed_in(dori_ui::ui::Ui& ui, session::MinecraftSession signed_in) {
  const std::optional<session::MinecraftSession> before = account();
  const bool had_account = before.has_value();
  const bool renewal = before && before->uuid == signed_in.uuid;
  widgets::background(
      ui,
      [store = services_->accounts, stored = signed_in] {
        session::remember_session(*store, stored);
        return true;
      },
      [](dori_ui::ui::Ui&, bool) {});
  set_account(ui, std::move(signed_in));
  widgets::background(
      ui, [net = net_, data_dir = env_.data_dir] { return redeem_pending_code(*net, data_dir); },
      [](dori_ui::ui::Ui& u, std::optional<std::string> failure) {
        const AppPtr app = app::app();
        if (failure && app->has_shell()) {
          widgets::toast(u, app->shell(), "check", "#3DDC97", "Friend's code: " + *failure);
        }
      });
  refresh_for_account(shared_from_this(), ui, had_account, renewal);
}

void App::sign_out(dori_ui::ui::Ui& ui) {
  const std::optional<session::MinecraftSession> current = account();
  if (!current) {
    pages::table().home.show(shared_from_this(), ui);
    return;
  }
  widgets::background(
      ui, [store = services_->accounts, uuid = current->uuid] { return session::forget_account(*store, uuid); },
      [](dori_ui::ui::Ui& u, std::optional<session::MinecraftSession> next) {
        const AppPtr app = app::app();
        app->set_account(u, std::move(next));
        if (app->state().borrow()->page == "home") {
          refresh_for_account(app, u, true);
          return;
        }
        app->refresh_account_button(u);
        refresh_coins(app, u);
        pages::table().home.show(app, u);
      });
}

// Home in a window is updated in place: a light refresh (signed in before
// and after) only renews the name tag; every other page is built again,
// unless the same account's sign-in was only renewed: the page shows
// nothing that changed, and keeps what the player typed and the answers
// on their way to it.
void refresh_for_account(const AppPtr& app, dori_ui::ui::Ui& ui, bool was_signed_in, bool renewal) {
  app->refresh_account_button(ui);
  shell::launch_bar::update(*app, ui);
  refresh_coins(app, ui);
  if (!pages::table().home.refresh_in_place(app, ui, was_signed_in) && !renewal) {
    app->state().borrow_mut()->another_player_once = true;
    app->reload_page(ui);
  }
}

}  // namespace dori_launcher::app
