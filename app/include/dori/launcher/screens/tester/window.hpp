#pragma once
// The tester window: the launcher's second native window, one per process,
// with a navigation column (brand, the six entries, the results entry for
// owners only) and one page at a time beside it; its close button hides it.
// And its Logs page: the launcher, game or updater log live, exported
// masked to a file the tester picks.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/running/viewer.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::tester::window {

using dori_ui::node::NodeId;
namespace fs = std::filesystem;

// One navigation entry: its page id and its button.
struct NavEntry {
  std::string_view id;
  NodeId button;
};

// The navigation table in order: page id, label and icon.
struct NavRow {
  std::string_view id;
  std::string_view label;
  std::string_view icon;
};
// "chart" is not in the toolkit's icon table: the results entry draws "info".
inline constexpr NavRow kNav[] = {{"plan", "Test plan", "check"},       {"report", "Report a bug / idea", "bug"},
                                  {"mine", "My reports", "message"},    {"known", "Known issues", "list"},
                                  {"logs", "Logs", "terminal"},         {"results", "Results (owner)", "info"}};

// What the window's code and its pages share, on the UI thread only.
struct WindowState {
  std::optional<std::size_t> window;  // set once, never cleared
  std::vector<NavEntry> nav;
  std::string theme_style;  // the main root's inline style, copied at every open
  std::optional<NodeId> content;
  bool owner = false;
};
WindowState& state();

// Opens the tester window, or shows the one there is (posting Show).
void open(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// Makes the page of `id` the window's content and highlights its entry; an
// unknown id shows the test plan with nothing highlighted. Before the window
// exists it only logs.
void show_page(dori_ui::ui::Ui& ui, std::string_view id);
// "My reports" again: the report form's callback once a report is sent.
void show_mine(dori_ui::ui::Ui& ui);
// The owner check's answer: the results entry shows when it is true.
void owner_checked(dori_ui::ui::Ui& ui, bool owner);
// Whether a "/v1/tester/me" reply names an owner: "owner" is JSON true.
bool is_owner_reply(const dori_core::Json& reply);

// ---- The test plan page ---------------------------------------------------

// What one built plan page shares with its handlers, on the UI thread.
struct PlanState {
  std::string version;
  std::vector<dori_core::Json> tests;
  std::vector<std::optional<std::string>> answers;  // one per test
  std::set<std::size_t> opened;  // answered tests opened again
  double progress = 0;
  NodeId progress_text, progress_counts, track, fill, list;
};
using PlanPtr = std::shared_ptr<PlanState>;

// The load's outcome: the tester record and the builds, or why not; and
// the preview file as the work found it.
struct PlanLoad {
  std::optional<std::string> error;
  dori_core::Json me;
  dori_core::Json builds = dori_core::Json::array();
  // An object when the preview file held one; `preview_unreadable` when a
  // regular file of that name could not be used.
  std::optional<dori_core::Json> preview;
  bool preview_unreadable = false;
};
inline constexpr const char* kPlanPreview = "tester-plan-preview.json";

// The test plan page's load and build into its container (a VBox).
void plan_page(dori_ui::ui::Ui& ui, NodeId container);
// The completion: the page, or the failure under its title.
void plan_loaded(dori_ui::ui::Ui& ui, NodeId container, const PlanLoad& load);
// The patch number of `key` after `prefix`: one to four ASCII digits.
std::optional<int> patch_number(std::string_view prefix, std::string_view key);
// The saved answers of `version` and its earlier patch builds, by test id.
dori_core::Json saved_answers(const dori_core::Json& me, const std::string& version);
// Renders the progress card and every row from the state.
void render_tests(dori_ui::ui::Ui& ui, const PlanPtr& plan);
// The ids of the closed tests opened on this UI thread, for the process.
std::set<std::string>& opened_test_ids();

// ---- The Logs page ---------------------------------------------------------

// The source the Logs page shows: "launcher", "game" or "update". Written
// on the UI thread, read by the viewer's background reads too.
class LogSource {
 public:
  std::string get() const {
    std::lock_guard lock(mutex_);
    return id_;
  }
  void set(std::string id) {
    std::lock_guard lock(mutex_);
    id_ = std::move(id);
  }

 private:
  mutable std::mutex mutex_;
  std::string id_ = "launcher";
};

// logs/launcher.log in the data folder.
fs::path launcher_log_path(const dori_core::Env& env);
// The newest logs/latest.log of all profiles (stat through the profile's
// folder, no link followed); among equal times the later profile; none
// without one.
std::optional<fs::path> newest_game_log(const fs::path& data_dir);
// The file's modification time in nanoseconds since the epoch, none when it
// cannot be told.
std::optional<std::int64_t> modified_time(int dir, const std::string& name);

// The newest game log, asked again at most every 5 s (the viewer polls every
// 700 ms); safe from any thread.
class GameLogLookup {
 public:
  explicit GameLogLookup(fs::path data_dir) : data_dir_(std::move(data_dir)) {}
  std::optional<fs::path> get();

  static constexpr std::int64_t kKeepMillis = 5'000;

 private:
  std::mutex mutex_;
  fs::path data_dir_;
  std::optional<std::int64_t> asked_at_;
  std::optional<fs::path> answer_;
};

// The file of the selected source at the moment of the call.
running_instance::PathSource log_path(std::shared_ptr<const LogSource> source, const dori_core::Env& env);

// Opens a file below one of the data folders for reading from there: no
// link is followed below the folder (a profile's folders are the game's)
// and a FIFO or device is refused without waiting for it. None when the
// path lies below neither data folder. Blocking.
std::optional<dori::Result<dori_core::folder_io::RegularFile>> open_below_data(const fs::path& path,
                                                                             const dori_core::Env& env);

// The last 1,500,000 bytes of the log (whole when no longer), with
// "[... earlier lines cut ...]" and a line break in front when cut; invalid
// UTF-8 replaced. No path, or no regular file: the empty text; a failed read
// "(couldn't read {}: {})". A file below one of the data folders is opened
// from there without following a link (a game log through its profile's
// folder); blocking.
std::string read_log_tail(const std::optional<fs::path>& path, const dori_core::Env& env);
inline constexpr std::uint64_t kTailBytes = 1'500'000;

// The Logs page: title, source switch, Export... and the log viewer.
NodeId logs_page(dori_ui::ui::Ui& ui);
// "dori-{source}-{version}.log".
std::string export_file_name(std::string_view source, std::string_view version);
// The save dialog's answer: the current source's tail, masked, written to
// the first path on a background task; nothing for an empty list.
void write_export(dori_ui::ui::Ui& ui, running_instance::PathSource provider, const dori_core::Env& env,
                  const std::vector<fs::path>& chosen);

}  // namespace dori_launcher::screens::tester::window
