/*
 * Holds the app's shared object and the rules for reaching it. install_app stores the pointer for
 * the calling thread, app() hands it out on that thread and throws a Fault on others, and
 * forget_app undoes the install. The shell's handles are set once, and much of the rest depends on
 * them: overlay_open walks the window root's children, when_shell_clear waits on that answer, and
 * set_page_header fills the top bar. Theme, account and news are read as copies from the borrowed
 * state.
 */
#include "dori/launcher/app/app.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "dori/launcher/app/listeners.hpp"
#include "dori/launcher/app/theme.hpp"
#include "dori/thread.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

// The UI thread, recorded by the first setup of the process.
struct UiThreadMark {
  std::mutex mutex;
  std::optional<std::thread::id> id;
  // Atomic because app() reads it without the mutex, from whatever thread made the refused call.
  std::atomic<bool> known{false};
};

UiThreadMark& ui_thread() {
  static UiThreadMark mark;
  return mark;
}

// One pointer per thread: a thread that never ran install_app sees null here, and that is how
// app() recognises a wrong thread.
thread_local AppPtr t_app;

// The calling thread's name as the refusal names it.
std::string thread_label() {
  std::string name = dori::thread::current_name();
  // Gives a thread without a usable name a readable one for the message.
  return name == "?" || name.empty() ? std::string("unnamed") : name;
}

}  // namespace

App::App(AppParts parts)
    : env_(std::move(parts.env)),
      net_(std::move(parts.net)),
      services_(std::move(parts.services)),
      update_context_(std::move(parts.update_context)),
      scripted_(parts.scripted) {
  state_.borrow_mut()->theme = std::move(parts.theme);
}

// Throws until set_shell has run, as shell_handles does. Code that may run earlier should ask
// has_shell first.
NodeId App::shell() const {
  if (!shell_) throw Fault("the shell is built");
  return shell_->content_host;
}

shell::Shell App::shell_handles() const {
  if (!shell_) throw Fault("the shell is built");
  return *shell_;
}

// The first call wins and later ones are ignored, so copies of the handles taken by other code
// keep matching the stored ones.
void App::set_shell(shell::Shell handles) {
  if (!shell_) shell_ = std::move(handles);
}

void App::set_home_keep(HomeKeep keep) {
  if (!home_keep_) home_keep_ = std::move(keep);
}

dori_core::theme::LauncherTheme App::theme() const {
  if (auto stored = state_.borrow()->theme) return *stored;
  // With no stored theme the first built-in one is used, so that list must not be empty.
  return dori_core::theme::builtin_themes().front();
}

void App::set_theme(dori_ui::ui::Ui& ui, dori_core::theme::LauncherTheme theme) {
  // Stored before it is applied, because apply_theme receives only the app and must find the new
  // theme there. The borrow ends with this statement.
  state_.borrow_mut()->theme = std::move(theme);
  apply_theme(*this, ui);
}

std::optional<dori_net::auth::session::MinecraftSession> App::account() const { return state_.borrow()->account; }

std::optional<dori_core::Json> App::news_feed() const { return state_.borrow()->news; }

void App::add_party_chat_listener(const dori_ui::ui::Ui& ui, NodeId node, UiAction handler) {
  add_listener(ui, state_.borrow_mut()->party_chat_listeners, node, std::move(handler));
}

// Tells whether anything lies over the shell. Every child of the window root counts except the
// backdrop, the shell's own root, warm-up holders and toasts that let the mouse through; a toast
// that takes clicks does count.
bool App::overlay_open(const dori_ui::ui::Ui& ui) const {
  const shell::Shell handles = shell_handles();
  for (const NodeId child : ui.children(handles.window_root)) {
    // A dead child counts as an overlay. The test must stay first, since the toast check below
    // dereferences the node.
    if (!ui.live(child)) return true;
    if (handles.backdrop && child == handles.backdrop->root()) continue;
    if (child == handles.root || ui.has_class(child, "warm-up-holder")) continue;
    if (ui.has_class(child, "toast") && ui.node(child)->mouse_transparent) continue;
    return true;
  }
  return false;
}

// Runs the action at once if there is no shell or nothing covers it, otherwise looks again after
// each delay. With 3 retries of 500 ms it checks at about 0, 500, 1000 and 1500 ms. If the last
// check still finds an overlay the action is dropped without notice.
void when_shell_clear(dori_ui::ui::Ui& ui, std::function<void(dori_ui::ui::Ui&)> then, std::uint32_t retries,
                      double retry_ms) {
  const AppPtr owner = app();
  if (!owner->has_shell() || !owner->overlay_open(ui)) {
    then(ui);
    return;
  }
  if (retries == 0) return;
  ui.after_delay(retry_ms, [then = std::move(then), retries, retry_ms](dori_ui::ui::Ui& u) mutable {
    when_shell_clear(u, std::move(then), retries - 1, retry_ms);
  });
}

// Kept apart from app() and free of shared state, so the wording depends only on the two
// arguments.
std::string app_refusal(std::string_view thread_name, bool ui_thread_known) {
  if (ui_thread_known) {
    return "app() was called on the background thread '" + std::string(thread_name) +
           "': the app lives on the UI thread only (read what you need before spawning, or use run_later)";
  }
  return "app() was called on thread '" + std::string(thread_name) + "' before the app was started";
}

// Must be called on the thread that installed the app. Work sent to another thread should read
// what it needs first and capture it, as the background calls in this program do with data_dir.
AppPtr app() {
  if (t_app) return t_app;
  throw Fault(app_refusal(thread_label(), ui_thread().known.load()));
}

std::filesystem::path data_root() { return app()->env().data_dir; }

std::filesystem::path getting_started_marker() { return data_root() / "config" / "getting-started-shown"; }

// The position in this list is the answer: "home" is 0 and "settings" is 10. An unknown key gives
// nullopt.
std::optional<int> page_index(std::string_view key) {
  static constexpr std::string_view kOrder[] = {"home",    "library", "servers", "locker",    "store",   "friends",
                                                "clips",   "news",    "testing", "customize", "settings"};
  const auto* it = std::find(std::begin(kOrder), std::end(kOrder), key);
  if (it == std::end(kOrder)) return std::nullopt;
  return static_cast<int>(it - std::begin(kOrder));
}

// Puts a page's header in the left slot of the top bar. With nullopt the slot is emptied and
// hidden and the bar's inline padding is cleared, so one page's header does not linger on the
// next.
void set_page_header(dori_ui::ui::Ui& ui, std::optional<NodeId> header) {
  const shell::Shell handles = app()->shell_handles();
  if (!handles.top_bar) return;
  const NodeId slot = handles.top_bar->left_slot;
  ui.replace_children(slot, header ? std::vector{*header} : std::vector<NodeId>{});
  ui.set_visible(slot, header.has_value());
  // The right end keeps the padding of every other page: the cluster there
  // never moves.
  ui.set_style(handles.top_bar->bar, header ? "-fx-padding: 12 12 0 32;" : "");
}

namespace detail {

// Call it on the UI thread, since only the calling thread's pointer is set. An app already
// installed on that thread stays, as does the first recorded thread id.
void install_app(const AppPtr& app) {
  UiThreadMark& mark = ui_thread();
  {
    const std::lock_guard guard(mark.mutex);
    if (!mark.id) mark.id = std::this_thread::get_id();
    mark.known.store(true);
  }
  if (!t_app) t_app = app;
}

AppPtr installed_app() { return t_app; }

void forget_app() {
  // Clears the pointer of the calling thread only, so this belongs on the thread that ran
  // install_app.
  t_app.reset();
  UiThreadMark& mark = ui_thread();
  const std::lock_guard guard(mark.mutex);
  mark.id.reset();
  mark.known.store(false);
}

}  // namespace detail

}  // namespace dori_launcher::app
