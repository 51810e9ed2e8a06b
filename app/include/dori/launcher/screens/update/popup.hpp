#pragma once
// The large card over the darkened window that announces an update: the
// release post's cover, title, summary and points, a status line and the
// action buttons; also the "UPDATE READY" popup of a download finished in
// the background and the install that its "Install & Restart" runs.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::update_popup {

// What the buttons of an open popup work on.
struct Popup {
  // The action buttons in their order, then the close button; one list
  // shared by the handle and every button.
  std::shared_ptr<std::vector<dori_ui::node::NodeId>> buttons;
  dori_ui::node::NodeId overlay;  // "update-overlay"
  dori_ui::node::NodeId status;   // the footer's status line
};

// One button of the popup.
struct Action {
  std::string_view label;  // static text
  std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, const Popup&)>> callback;
  bool primary = false;  // "primary-button", else "ghost-button"
};

// The summary keeps 260 characters; a longer one is cut to 257 and "...".
inline constexpr std::size_t kSummaryLimit = 260;
// The points the popup shows at most.
inline constexpr std::size_t kMaxPoints = 4;

// Whether an update popup is open. UI thread; one open at a time.
bool showing();
// Clears the open mark and fades the popup out (160 ms), then removes it.
void close(dori_ui::ui::Ui& ui, const Popup& popup);

// Builds and opens the popup over the shell (which must be built) and marks
// it open. Without a post the cover is 120 high and `title` and `summary`
// are shown; a post gives its cover (280 high), its non-blank "title", its
// "summary" (none when it has none) and up to four heading points.
Popup show(dori_ui::ui::Ui& ui, const std::optional<dori_core::Json>& post, std::string_view overline,
           std::string_view versions, std::string_view title, std::string_view summary, std::string_view status,
           std::vector<Action> actions);

// The first post of the feed's "posts" whose "version" is exactly `version`.
std::optional<dori_core::Json> release_posts(const std::optional<dori_core::Json>& feed, std::string_view version);

// The trimmed texts of the "heading" blocks with a non-blank "text", in
// order; nothing when `blocks` is no array.
std::vector<std::string> release_headings(const dori_core::Json& blocks);

// The summary as shown: whole up to 260 characters, else its first 257 and
// "..."; counted in characters, not bytes.
std::string cut_summary(std::string_view text);

// The buttons for the release: "Maybe later", then "Full post" (with a post
// for the version) and "Install & Restart" when `ready`, else "Install in
// background" (unless a launcher update on an unpackaged launcher outside
// the scripted mode) and "Install now".
std::vector<Action> actions(const dori_system::update_service::Release& release, bool ready);

// The "UPDATE READY" popup for a release downloaded in the background;
// nothing while a popup is open.
void show_ready(dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release);

// "UPDATE AVAILABLE" for the release: its post from the App's news feed, the
// versions, its notes and the install buttons.
void show_available(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release);

// "INSTALLED" for client-mod builds prepared in the background; nothing
// while a popup is open.
void show_installed(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release);

}  // namespace dori_launcher::screens::update_popup
