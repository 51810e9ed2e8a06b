#pragma once
// The top bar: the back-button slot, the search (shown on demand, "Ctrl K"),
// the Home slot, the friends chip, the coins pill, the bell and the bug
// button.

#include <memory>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/shell/shell.hpp"

namespace dori_launcher::shell {

// The side of the coins pill's coin.
inline constexpr double kCoinBox = 22;

// Builds the bar around the search field (restyled for the bar) with its
// handlers; the search holder starts hidden, the coins pill reads "–".
std::shared_ptr<TopBar> build_top_bar(dori_ui::ui::Ui& ui, NodeId search_field);

// The bell's dot shows while anything is unread: friend requests or
// messages, an update found, downloading or ready, else unread news.
// Nothing before the shell exists.
void refresh_bell(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::shell
