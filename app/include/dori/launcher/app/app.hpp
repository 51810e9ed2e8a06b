#pragma once
// The launcher's one application object. It lives on the UI thread only and
// holds what the pages, the shell and the start-up share: the shell's
// handles, the page-change state and the current page's reload action, the
// theme, the account, the Play target, the news feed, update notices and
// the shared service handles. Pages reach it through `app()`.
//
// Its mutable state sits in one cell borrowed for the shortest time: a
// borrow never spans a call into a page builder, a page action or a
// listener, which may reach the App again.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/launcher/launch/start_marks.hpp"
#include "dori/launcher/shell/shell.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/system/idle.hpp"
#include "dori/system/update_service/update_service.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_net::core {
struct ServiceContext;
}
namespace dori_net::auth {
class SharedHandle;
}
namespace dori_net::auth::session {
class AccountStore;
}
namespace dori_system::game {
class InstantPlay;
struct RunningGame;
}
namespace dori_core::settings {
struct SavedServer;
}

namespace dori_launcher::app {

using dori_ui::node::NodeId;

class App;
using AppPtr = std::shared_ptr<App>;

// A page function: builds its page and shows it.
using PageFn = void (*)(const AppPtr&, dori_ui::ui::Ui&);
// A shared action run with the Ui; compared by identity.
using UiAction = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&)>>;
// An action for the signed-in player: gets the account to use.
using AccountAction =
    std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, const dori_net::auth::session::MinecraftSession&)>>;

// A profile with an optional server address: what Play starts.
struct PlayTarget {
  dori_core::instance::Instance profile;
  std::optional<std::string> server;
};

struct PlayData;
// What the page taken down by the idle release showed (page.cpp).
struct ReleasedPage;

// The previous page while it fades out, and its fade once started.
struct LeavingPage {
  NodeId node;
  std::optional<std::size_t> fade;
  // Its page asked to be freed over frames (`free_replaced_page_in_steps`).
  bool in_steps = false;
};

// Home's swappable parts, once Home has built them.
struct HomeParts {
  NodeId stage;
  NodeId name_tag;
  NodeId party_lobby;
  NodeId chat;
  bool chat_shown = false;
};

// The Home page built last: what the App's in-place refresh after an
// account change updates.
struct HomeHandles {
  std::optional<std::pair<NodeId, NodeId>> chat;  // spacer and panel of the party chat
  NodeId root;          // "home-glass"
  NodeId main_row;      // the two columns
  NodeId shade;
  NodeId left_column;   // top row, centre, play column
  NodeId top_row;       // holds the advent button when it is offered
  NodeId centre;        // the player stage (or the party lobby around it)
  NodeId footer;
  NodeId right_column;  // inside the right scroll pane
  NodeId stage_column;  // name tag and figure
};

// The nodes that outlive page changes: the keep holder and the nodes Home
// places into its layout each time it is shown.
struct HomeKeep {
  NodeId holder;
  std::vector<NodeId> kept;
};

// The launch services: handed to every game start.
struct Services {
  dori_core::Env env;
  std::shared_ptr<dori_net::auth::SharedHandle> service;  // the service view
  std::shared_ptr<dori_system::game::InstantPlay> instant_play;
  std::shared_ptr<dori_net::auth::session::AccountStore> accounts;
};

struct AppState {
  std::optional<LeavingPage> leaving_page;
  // Whether the page shown (`last_page`) asked to be freed over frames.
  bool page_in_steps = false;
  std::string page = "home";
  std::vector<std::pair<NodeId, UiAction>> running_listeners;
  std::vector<std::pair<NodeId, UiAction>> party_chat_listeners;
  std::vector<std::pair<NodeId, UiAction>> connectivity_listeners;  // run when online or offline changes
  std::string download_text;
  std::optional<dori_core::theme::LauncherTheme> theme;
  std::optional<dori_net::auth::session::MinecraftSession> account;
  std::optional<PlayTarget> selected_target;
  std::optional<std::string> play_into;
  std::shared_ptr<const PlayData> play_data;  // none until first read
  std::optional<dori_system::update_service::Release> update_available;
  std::optional<std::string> downloading_version;
  std::optional<dori_system::update_service::Release> update_ready;
  std::optional<std::string> announced_version;
  std::optional<dori_system::update_service::UpdatePolicy> update_policy;
  std::optional<dori_core::Json> news;
  std::int64_t news_seen_at = 0;  // the settings' newsSeenAt, read with the feed
  std::size_t unread_news = 0;    // the feed's posts newer than that
  std::unordered_map<std::string, dori::clock::SteadyTime> skin_prefetch_times;
  UiAction page_action;
  PageFn page_fn = nullptr;
  PageFn seen_page_fn = nullptr;
  std::size_t target_index = 0;
  double download_fraction = 0;
  std::optional<NodeId> last_page;
  // Kept from the idle release until the restore builds the page again, and
  // handed to that build while it runs.
  std::shared_ptr<const ReleasedPage> released;
  std::shared_ptr<const ReleasedPage> restoring;
  // While a reload builds the current page again (the restore's too).
  bool reloading = false;
  std::optional<std::pair<NodeId, NodeId>> download_view;
  std::optional<HomeParts> home_parts;
  std::optional<HomeHandles> home;
  std::int32_t direction = 0;  // +1, -1 or 0: the slide of the next page entrance
  bool reset_scroll_once = false;
  // The next build of the page is for another player: what was typed and
  // focused on the page before is not given back.
  bool another_player_once = false;
  bool reselect_by_index = false;
  bool play_data_loading = false;
  bool play_data_again = false;
  bool launcher_ready = false;
  bool downloading = false;
};

// What setup builds the App from.
struct AppParts {
  dori_core::Env env;
  std::shared_ptr<const dori_net::core::ServiceContext> net;
  std::shared_ptr<const Services> services;
  std::shared_ptr<dori_system::update_service::UpdateService> update_context;
  dori_core::theme::LauncherTheme theme;
  bool scripted = false;
};

class App : public std::enable_shared_from_this<App> {
 public:
  explicit App(AppParts parts);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // ---- Shared handles (atomically counted; may go to other threads) -----
  const dori_core::Env& env() const { return env_; }
  const std::shared_ptr<const dori_net::core::ServiceContext>& net() const { return net_; }
  const std::shared_ptr<const Services>& services() const { return services_; }
  const std::shared_ptr<dori_system::update_service::UpdateService>& update_context() const {
    return update_context_;
  }
  bool scripted() const { return scripted_; }

  // ---- The shell --------------------------------------------------------
  // The content host; a Fault "the shell is built" before the shell exists.
  NodeId shell() const;
  // A copy of the shell handles; the same Fault before the shell exists.
  shell::Shell shell_handles() const;
  bool has_shell() const { return shell_.has_value(); }
  // Stores the handles once; a later call keeps the first ones.
  void set_shell(shell::Shell handles);
  const std::optional<HomeKeep>& home_keep() const { return home_keep_; }
  // The rail's account button shows the signed-in player's head (32 px),
  // else the "user" icon on an accent disc. Nothing before the shell exists.
  void refresh_account_button(dori_ui::ui::Ui& ui);
  // The backdrop's look changed: the theme style sheet follows it.
  void on_backdrop_changed(dori_ui::ui::Ui& ui);
  void set_home_keep(HomeKeep keep);

  // ---- Plain accessors ----------------------------------------------------
  // The stored theme, else the first built-in one.
  dori_core::theme::LauncherTheme theme() const;
  // Replaces the theme and applies it.
  void set_theme(dori_ui::ui::Ui& ui, dori_core::theme::LauncherTheme theme);
  std::optional<dori_net::auth::session::MinecraftSession> account() const;
  std::optional<dori_core::Json> news_feed() const;
  // Adds the party chat's listener; those of chats gone are dropped.
  void add_party_chat_listener(const dori_ui::ui::Ui& ui, NodeId node, UiAction handler);
  // Whether the window root holds anything but the backdrop layer, the
  // shell root, "warm-up-holder" nodes and mouse-transparent toasts (a
  // stale child counts as open).
  bool overlay_open(const dori_ui::ui::Ui& ui) const;

  // The state cell; borrows never span calls out of the App.
  BorrowCell<AppState>& state() { return state_; }
  const BorrowCell<AppState>& state() const { return state_; }
  BorrowCell<dori_system::idle::Idle>& idle() { return idle_; }
  // The Play pipeline's marks of starts under way, by profile id.
  BorrowCell<launch::StartMarks>& starting() { return starting_; }
  // The server address of each profile's most recent Play (none: no server).
  BorrowCell<std::unordered_map<std::string, std::optional<std::string>>>& last_server() { return last_server_; }
  // Tested and set by finishing start-up around the 3-hour update re-check.
  bool exchange_update_timer_installed() { return std::exchange(update_timer_installed_, true); }

  // ---- Pages (page.cpp) ---------------------------------------------------
  // Shows the page (built detached) in the content host.
  void set_content(dori_ui::ui::Ui& ui, NodeId page);
  // Opens a page by key; unknown keys log a line and show Home.
  void navigate(dori_ui::ui::Ui& ui, std::string_view name);
  void set_page_fn(PageFn fn);
  void set_page_action(UiAction action);
  // Rebuilds the current page, or shows Home when none registered.
  void reload_page(dori_ui::ui::Ui& ui);
  // Rebuilds the current page only when `action` is its registered action.
  void reload_page_if(dori_ui::ui::Ui& ui, const UiAction& action);
  // The idle release: notes what the page shown shows (its scroll, focus
  // and typed text) before it is taken down.
  void keep_released_page(dori_ui::ui::Ui& ui);
  // The idle restore: builds the page again as a rebuild of the released
  // one, which puts back what it showed.
  void restore_released_page(dori_ui::ui::Ui& ui);
  // Whether the page being built is the released one built again: a page
  // takes back its own view record as it would over itself.
  bool restoring_page() const;
  // Whether the page being built is the current one built again by a
  // reload, not one opened by a navigation.
  bool reloading_page() const;
  // Moves Home's kept nodes inside `node` back into the keep holder.
  void park_kept_nodes(dori_ui::ui::Ui& ui, NodeId node);
  // Re-checks the connection on a background task; once online, shows the
  // page again that was shown while offline.
  void retry_online(dori_ui::ui::Ui& ui);
  // Runs the action with the signed-in account, renewing a token with 6
  // hours or less left first (on a background task); signed out, or once
  // the sign-in expired for good, the sign-in dialog opens instead.
  void require_signed_in(dori_ui::ui::Ui& ui, AccountAction action);
  // After every sign-in: stores the account, makes it the App's account and
  // refreshes the views that show it.
  void on_signed_in(dori_ui::ui::Ui& ui, dori_net::auth::session::MinecraftSession session);
  // The App's account on every change of account (none: signed out); the
  // social client takes it on a background job.
  void set_account(dori_ui::ui::Ui& ui, std::optional<dori_net::auth::session::MinecraftSession> account);
  // Removes the signed-in account from the store (the next saved one, if
  // any, takes its place) and shows Home for the account now current.
  void sign_out(dori_ui::ui::Ui& ui);
  // Puts the signed-in player's own skin into the skin cache on a background
  // job, at most once in 20 s per account.
  void prefetch_own_skin(dori_ui::ui::Ui& ui);
  // A modal information message over the main window.
  void show_message(dori_ui::ui::Ui& ui, std::string_view title, std::string_view text);

  // ---- Idle release (idle.cpp) ------------------------------------------
  // Arms the one-shot timer that wakes at the idle tracker's next due time
  // (50 ms at the earliest); an earlier armed timer does nothing when it
  // fires. Nothing while tracking is off.
  void arm_idle_timer(dori_ui::ui::Ui& ui);
  // Carries an idle decision out: release the page, restore it, trim the
  // caches, or nothing for other values.
  void apply_idle_decision(dori_ui::ui::Ui& ui, std::uint8_t decision);

  // ---- Play target (play_target.cpp) --------------------------------------
  // The Play data read last (empty before the first read).
  std::shared_ptr<const PlayData> play_data() const;
  // Replaces the Play data; the launch bar shows it at its next update.
  void set_play_data(PlayData data);
  // Reads the Play data again on a background task (one read at a time; a
  // request during a read reads once more after it), then refreshes the
  // launch bar.
  void refresh_play_data(dori_ui::ui::Ui& ui);
  // Re-finds the selected target in the Play targets of the Play data and
  // returns a copy of it (none when the list is empty).
  std::optional<PlayTarget> sync_play_target();
  // The server to start the target into: `play_into` when set (none when
  // empty), else the target's own server.
  std::optional<std::string> selected_server(const PlayTarget& target) const;
  // Makes the profile's serverless entry the target and refreshes the launch
  // bar; a target of that profile already selected stays.
  void select_profile_target(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile);
  // Starts the selected target's profile straight into the server.
  void play_selected_into(dori_ui::ui::Ui& ui, const std::string& address);
  // Closes the running game and starts it again; the launch bar's relaunch
  // completion receives whether it ended.
  void relaunch_running(dori_ui::ui::Ui& ui, const std::shared_ptr<dori_system::game::RunningGame>& game);

 private:
  // Runs the current page's action as a reload: reloading_page() holds
  // while it builds.
  void rebuild_with(dori_ui::ui::Ui& ui, const std::function<void(dori_ui::ui::Ui&)>& action);

  dori_core::Env env_;
  std::shared_ptr<const dori_net::core::ServiceContext> net_;
  std::shared_ptr<const Services> services_;
  std::shared_ptr<dori_system::update_service::UpdateService> update_context_;
  bool scripted_ = false;
  bool update_timer_installed_ = false;
  std::optional<shell::Shell> shell_;
  std::optional<HomeKeep> home_keep_;
  BorrowCell<AppState> state_;
  BorrowCell<dori_system::idle::Idle> idle_;
  BorrowCell<launch::StartMarks> starting_;
  BorrowCell<std::unordered_map<std::string, std::optional<std::string>>> last_server_;
};

// A new reference to the App; a Fault on any thread but the UI thread, or
// before setup made it.
AppPtr app();

// A copy of the App's data root. UI thread.
std::filesystem::path data_root();
// config/getting-started-shown under the data root: the "Getting started"
// card shows while it is missing. UI thread.
std::filesystem::path getting_started_marker();

// The refusal `app()` raises on the thread `thread_name`: the background
// text once the UI thread is known, else the before-start text.
std::string app_refusal(std::string_view thread_name, bool ui_thread_known);

// Whether the session's access token expires within 30 s of `now_ms` or
// has expired (epoch milliseconds).
bool session_expires_soon(const dori_net::auth::session::MinecraftSession& session, std::int64_t now_ms);

// The order of the pages for the slide direction; none for other keys.
std::optional<int> page_index(std::string_view key);

// Makes the node the shell's page header (shown, with its padding), or
// empties and hides the header slot.
void set_page_header(dori_ui::ui::Ui& ui, std::optional<NodeId> header);

// Runs `then` as soon as nothing covers the shell (`App::overlay_open`): at
// once when nothing does (or there is no shell), else looks again every
// `retry_ms`, at most `retries` times, then gives up for this run. A card
// that opens by itself thus never lands on another.
void when_shell_clear(dori_ui::ui::Ui& ui, std::function<void(dori_ui::ui::Ui&)> then, std::uint32_t retries = 40,
                      double retry_ms = 3000);

namespace detail {
// Setup's part of `app()`: records the calling thread as the UI thread
// (first call only) and stores the App in its slot when that is empty.
void install_app(const AppPtr& app);
// Empties the slot and forgets the UI thread, as before the first setup
// (tests that set up one App after another).
void forget_app();
// The App in this thread's slot, or none.
AppPtr installed_app();
}  // namespace detail

}  // namespace dori_launcher::app
