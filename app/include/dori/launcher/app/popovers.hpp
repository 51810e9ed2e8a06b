#pragma once
// The popovers of the top bar and the launch bar: the account entry's menu,
// the bell's notifications and the Play target chooser. Each is built anew
// on every opening from what a background read gathered (the files it needs
// are not read on the UI thread); the builders take that view and are what
// the tests call.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/net/social/records.hpp"
#include "dori/system/update_service/update_service.hpp"

namespace dori_launcher::app {

// ---- Account popover -------------------------------------------------------

struct AccountView {
  std::optional<dori_net::auth::session::MinecraftSession> account;  // the App's
  std::vector<dori_net::auth::session::MinecraftSession> accounts;   // stored, active first
};

// A row that closes the popover and opens the page: the icon and the label.
NodeId nav_row(dori_ui::ui::Ui& ui, std::string_view icon, std::string_view label, std::string_view page);
// The account popover's content.
NodeId account_content(dori_ui::ui::Ui& ui, const AccountView& view);
// Opens it above the account entry, 290 wide, once the store is read.
void account_popover(const AppPtr& app, dori_ui::ui::Ui& ui, NodeId anchor);

// ---- Notifications popover -------------------------------------------------

struct RunningNotice {
  std::string name;  // the profile's name
  std::string where;  // "Singleplayer" or the server's display name
  std::shared_ptr<dori_system::game::RunningGame> game;
};

struct NoticesView {
  bool downloading = false;
  std::optional<std::string> downloading_version;
  double download_fraction = 0;
  std::string download_text;
  std::optional<dori_system::update_service::Release> update_ready;
  std::optional<dori_system::update_service::Release> update_available;
  std::optional<dori_net::social::State> social;  // none when not connected
  std::vector<dori_core::Json> report_threads;
  std::size_t unread_news = 0;
  std::vector<RunningNotice> running;
  std::int64_t now_ms = 0;  // wall clock, epoch milliseconds
};

// The report threads that get a row: not answered and updated within the
// last 14 days of `now_ms`.
std::vector<dori_core::Json> recent_report_threads(const std::vector<dori_core::Json>& threads, std::int64_t now_ms);
// A notice row: a tinted badge, the title and subtitle; a click closes the
// popover and opens the page.
NodeId notice_row(dori_ui::ui::Ui& ui, std::string_view icon, std::string_view colour, std::string_view title,
                  std::string_view subtitle, std::string_view page);
// The notifications popover's content. With a download going, `download_view`
// receives the progress bar and the status label.
NodeId notices_content(dori_ui::ui::Ui& ui, const NoticesView& view,
                       std::optional<std::pair<NodeId, NodeId>>& download_view);
// Opens it below the bell, right edges aligned, 340 wide.
void notifications_popover(const AppPtr& app, dori_ui::ui::Ui& ui, NodeId anchor);

// ---- Play target popover ---------------------------------------------------

struct TargetRow {
  PlayTarget target;
  std::string title;  // the server's display name, else the profile's name
};

// At most this many targets are listed.
inline constexpr std::size_t kListedTargets = 9;

// The list's height limit for an anchor whose top edge is at `anchor_top`
// (none: not in an open window): 350, else anchor_top - 160 within 160..440.
double play_list_limit(std::optional<double> anchor_top);
// A small button with the icon that closes the popover and opens the page.
NodeId popover_button(dori_ui::ui::Ui& ui, std::string_view label, std::string_view icon, std::string_view page);
// The Play target popover's content for the rows and the selected index.
NodeId play_content(dori_ui::ui::Ui& ui, const std::vector<TargetRow>& rows, std::size_t selected, double limit);
// Opens it above the anchor, 340 wide, over the App's Play data (no read of its own).
void play_popover(const AppPtr& app, dori_ui::ui::Ui& ui, NodeId anchor);

}  // namespace dori_launcher::app
