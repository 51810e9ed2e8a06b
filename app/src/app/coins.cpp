/*
 * Shows the coin balance in the top bar. refresh_coins gathers what it needs on a background
 * thread, lets shown_balance decide whether there is a balance to show, and writes the label back
 * on the UI thread. Throughout, -1 stands for no known balance and appears as a dash.
 * fetch_coin_balance asks the service for the wallet and does not touch the label itself.
 */
#include "dori/launcher/app/coins.hpp"

#include "dori/core/network/network.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {

// A negative balance becomes a dash, while 0 is shown as "0".
std::string coin_text(std::int32_t balance) {
  if (balance < 0) return "\u2013";
  const std::string digits = std::to_string(balance);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // For 1234567 that is at i = 1 (6 left) and i = 4 (3 left), giving "1,234,567"; the i > 0 test
    // stops "123" from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void show_coin_balance(NodeId label, dori_ui::ui::Ui& ui, std::int32_t balance) {
  ui.set_text(label, coin_text(balance));
}

// Signed out gives -1 in every case. Testing lifts the need for a token and a service address but
// not for being signed in.
std::int32_t shown_balance(bool signed_in, bool testing, bool has_token, bool service_on, std::int32_t wallet) {
  if (!signed_in) return -1;
  if (!testing && (!has_token || !service_on)) return -1;
  return wallet;
}

// Without a shell or a top bar there is nothing to update. Signed out or without a network
// context, the dash is shown directly and no background job starts.
void refresh_coins(const AppPtr& app, dori_ui::ui::Ui& ui) {
  if (!app->has_shell()) return;
  const std::shared_ptr<shell::TopBar> bar = app->shell_handles().top_bar;
  if (!bar) return;
  const bool signed_in = app->state().borrow()->account.has_value();
  const auto& net = app->net();
  if (!signed_in || !net) {
    show_coin_balance(bar->coins_label, ui, -1);
    return;
  }
  // The service address comes from a file: read it off the UI thread.
  widgets::background(
      ui,
      [net, data_dir = app->env().data_dir] {
        const bool testing = net->social && net->social->flag();
        const bool has_token = net->core && net->core->token->get().has_value();
        // In testing mode the address is not looked up at all, since the left side already
        // decides.
        const bool service_on = testing || dori_core::network::server_url(data_dir).has_value();
        const std::int32_t wallet = net->store ? dori_net::social::store::balance(*net->store) : -1;
        return shown_balance(true, testing, has_token, service_on, wallet);
      },
      [label = bar->coins_label](dori_ui::ui::Ui& u, std::int32_t balance) {
        // The label may have been destroyed while the job ran, so it is checked before writing.
        if (u.live(label)) show_coin_balance(label, u, balance);
      });
}

void fetch_coin_balance(const AppPtr& app, dori_ui::ui::Ui& ui) {
  const auto& net = app->net();
  if (!net || !net->store) return;
  widgets::background(
      ui, [store = net->store] { return dori_net::social::store::fetch_wallet(*store).ok(); },
      [](dori_ui::ui::Ui&, bool) {});
}

}  // namespace dori_launcher::app
