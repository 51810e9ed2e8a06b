#pragma once
// The top bar's coins pill.

#include <cstdint>
#include <string>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// Refreshes the coin balance shown in the top bar's coins pill from what
// the service client already holds; the service address is read on a
// background task. Nothing before the shell exists.
void refresh_coins(const AppPtr& app, dori_ui::ui::Ui& ui);

// Fetches the wallet off the UI thread once the service session is made;
// the store's change listeners then refresh the pill. Nothing without a
// service client.
void fetch_coin_balance(const AppPtr& app, dori_ui::ui::Ui& ui);

// The pill's text: "–" for a negative balance, else the digits with a comma
// before every group of three from the right.
std::string coin_text(std::int32_t balance);

// Sets the label's text to the balance's pill text.
void show_coin_balance(NodeId label, dori_ui::ui::Ui& ui, std::int32_t balance);

// What the pill shows, -1 for nothing: the wallet's balance when signed in
// and either in testing mode or holding a session token with the service on.
std::int32_t shown_balance(bool signed_in, bool testing, bool has_token, bool service_on, std::int32_t wallet);

}  // namespace dori_launcher::app
