#pragma once
// Native file dialogs: open one or several files, save a file, choose a
// folder. A request returns at once; the panel runs on a worker thread and
// the chosen paths come back as a task run on the UI thread.
//
// The panel is the desktop portal's file chooser where one runs, else
// zenity, else kdialog, each started with an argument vector. With
// DORI_UI_HEADLESS set no panel is shown and the request answers with no
// paths.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::filechooser {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // "png" and "*.png" mean the same
};

struct ChooserSpec {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::string> start_folder;
  std::optional<std::string> proposed_name;

  explicit ChooserSpec(std::string text) : title(std::move(text)) {}
  ChooserSpec& filter(std::string name, std::vector<std::string> extensions);
  ChooserSpec& file_name(std::string name);
  ChooserSpec& folder(std::string path);
};

enum class ChooserKind : std::uint8_t { OpenFile = 0, OpenFiles = 1, SaveFile = 2, Folder = 3 };

using Paths = std::vector<std::string>;
using Done = std::function<void(ui::Ui&, Paths)>;
using DonePath = std::function<void(ui::Ui&, std::string)>;

// The pending requests of a Ui, keyed by request number; their answers
// come through the Ui's task mailbox.
class Registry {
 public:
  std::uint64_t add(Done done);
  // The closure of a request, taken out; empty when there is none.
  Done take(std::uint64_t id);
  std::size_t pending() const { return pending_.size(); }
  // What runs on the UI thread when a request found no panel to show (no
  // portal, zenity or kdialog), before its closure gets no paths: the
  // application tells the user what to install.
  void set_on_missing(std::function<void(ui::Ui&)> handler) { on_missing_ = std::move(handler); }
  const std::function<void(ui::Ui&)>& on_missing() const { return on_missing_; }

 private:
  std::uint64_t next_ = 0;
  std::unordered_map<std::uint64_t, Done> pending_;
  std::function<void(ui::Ui&)> on_missing_;
};

// What the native panels are asked for: extensions without "*.", a start
// folder only when it names an existing folder.
struct PanelRequest {
  ChooserKind kind = ChooserKind::OpenFile;
  std::string title;
  std::optional<std::string> folder;
  std::optional<std::string> file_name;
  std::vector<FileFilter> filters;
};

// Looks at the start folder on the disk: for worker threads.
PanelRequest build_dialog(const ChooserSpec& spec, ChooserKind kind);

// The argument vectors of the two dialog programs.
std::vector<std::string> zenity_command(const PanelRequest& request);
std::vector<std::string> kdialog_command(const PanelRequest& request);
// The paths a dialog program printed, one a line.
Paths read_paths(const std::string& output, ChooserKind kind);

// Runs the panel and waits for the user; empty when cancelled, nothing when
// no panel can be shown. Blocking: for worker threads.
std::optional<Paths> run_panel(const PanelRequest& request);

// Asks for paths; `done` runs exactly once on the UI thread, also with an
// empty list (at once when another ask's panel is still up).
void choose(ui::Ui& ui, const ChooserSpec& spec, ChooserKind kind, Done done);
// One path; `done` runs only when a path was chosen.
void show_open_dialog(ui::Ui& ui, const ChooserSpec& spec, DonePath done);
void show_save_dialog(ui::Ui& ui, const ChooserSpec& spec, DonePath done);
void show_directory_dialog(ui::Ui& ui, const ChooserSpec& spec, DonePath done);

}  // namespace dori_ui::filechooser
