/*
 * Turns a request for files into a desktop panel and carries the answer back to the UI thread. The
 * show functions wrap their callback and pass it to choose, which parks it in the Registry under
 * an id and starts a worker. The worker builds a PanelRequest, and run_panel tries the desktop
 * portal, then zenity, then kdialog. The answer goes back as a posted task that takes the callback
 * out of the Registry again. Only the id travels to the worker, so callbacks stay on the UI side.
 */
#include "dori/ui/filechooser/chooser.hpp"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "dori/guards.hpp"
#include "dori/spawn.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/ui/ui.hpp"
#include "filechooser/portal.hpp"

namespace dori_ui::filechooser {

namespace {

// Removes every leading "*.".
std::string bare_extension(std::string_view ext) {
  while (ext.starts_with("*.")) ext.remove_prefix(2);
  return std::string(ext);
}

// A filter name without the characters the programs read as separators.
std::string clean_name(std::string name) {
  for (char& c : name) {
    if (c == '|' || c == '\n' || c == '\r') c = ' ';
  }
  return name;
}

// A pattern for each extension that the programs can take whole.
std::vector<std::string> patterns(const FileFilter& filter) {
  std::vector<std::string> out;
  for (const std::string& ext : filter.extensions) {
    // Zenity splits patterns at spaces, while kdialog splits filters at newlines and patterns from
    // names at '|'. An extension holding one of these would fall apart, so it is left out: {"png",
    // "tar gz"} yields just "*.png".
    if (ext.empty() || ext.find_first_of(" \t\n\r|") != std::string::npos) continue;
    out.push_back("*." + ext);
  }
  return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

// The path a panel starts at: the folder, the proposed name inside it, or
// the name alone.
std::optional<std::string> start_path(const PanelRequest& request) {
  // With operator/ an absolute file name replaces the folder: "/home/a" and "b.txt" give
  // "/home/a/b.txt", but "/tmp/b.txt" stays as it is.
  if (request.folder && request.file_name) return (std::filesystem::path(*request.folder) / *request.file_name).string();
  // Without the trailing slash zenity would take the last part as a file name inside the parent
  // folder.
  if (request.folder) return *request.folder + "/";
  if (request.file_name) return *request.file_name;
  return std::nullopt;
}

// The variable's presence is what counts: an empty value or "0" also turns panels off.
bool headless() { return std::getenv("DORI_UI_HEADLESS") != nullptr; }

// Sends the answer to the UI thread; dropped when the UI is gone. Without a
// panel the application's notice comes first.
void post_result(const app::Wake& wake, std::uint64_t id, Paths paths, bool missing = false) {
  wake.post([id, paths = std::move(paths), missing](ui::Ui& ui) mutable {
    // Taking the callback empties its slot, so a second result for the same id finds nothing and
    // the callback runs at most once.
    Done done = ui.file_requests().take(id);
    if (!done) return;
    if (missing) {
      if (const auto notice = ui.file_requests().on_missing()) notice(ui);
    }
    done(ui, std::move(paths));
  });
}

// An empty answer ends here: callers of the show functions are not told about a cancelled panel,
// they just get no call.
Done first_path_only(DonePath done) {
  return [done = std::move(done)](ui::Ui& ui, Paths paths) {
    if (!paths.empty()) done(ui, std::move(paths.front()));
  };
}

}  // namespace

ChooserSpec& ChooserSpec::filter(std::string name, std::vector<std::string> extensions) {
  filters.push_back({std::move(name), std::move(extensions)});
  return *this;
}

ChooserSpec& ChooserSpec::file_name(std::string name) {
  proposed_name = std::move(name);
  return *this;
}

ChooserSpec& ChooserSpec::folder(std::string path) {
  start_folder = std::move(path);
  return *this;
}

// Ids come from a running counter and are not handed out again after take, so a late result cannot
// reach the callback of a newer request.
std::uint64_t Registry::add(Done done) {
  const std::uint64_t id = next_++;
  pending_[id] = std::move(done);
  return id;
}

Done Registry::take(std::uint64_t id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return {};
  Done done = std::move(it->second);
  pending_.erase(it);
  return done;
}

PanelRequest build_dialog(const ChooserSpec& spec, ChooserKind kind) {
  PanelRequest request;
  request.kind = kind;
  request.title = spec.title;
  if (spec.start_folder && !spec.start_folder->empty()) {
    dori::thread::note_blocking("filechooser::build_dialog", *spec.start_folder);
    std::error_code ec;
    // The error_code overload reports a missing or unreadable folder without throwing. Such a
    // folder is dropped, and the panel starts wherever it does by default.
    if (std::filesystem::is_directory(*spec.start_folder, ec)) {
      // The portal is another process with its own working directory, where a relative path would
      // mean a different place.
      request.folder = std::filesystem::absolute(*spec.start_folder, ec).string();
    }
  }
  request.file_name = spec.proposed_name;
  for (const FileFilter& f : spec.filters) {
    FileFilter out{f.name, {}};
    // "*.png" and "png" both become "png" here; each back end puts the "*." back itself.
    for (const std::string& ext : f.extensions) out.extensions.push_back(bare_extension(ext));
    request.filters.push_back(std::move(out));
  }
  return request;
}

// Title, start path and filters are glued to their option with '=', so a value that begins with
// '-' is not read as an option. A filter "Images" with png and jpg becomes "--file-filter=Images |
// *.png *.jpg".
std::vector<std::string> zenity_command(const PanelRequest& request) {
  std::vector<std::string> argv = {"zenity", "--file-selection", "--title=" + request.title};
  switch (request.kind) {
    case ChooserKind::OpenFile:
      break;
    case ChooserKind::OpenFiles:
      // The newline replaces zenity's default '|', which may occur in file names, and matches the
      // split in read_paths.
      argv.insert(argv.end(), {"--multiple", "--separator=\n"});
      break;
    case ChooserKind::SaveFile:
      argv.push_back("--save");
      break;
    case ChooserKind::Folder:
      argv.push_back("--directory");
      break;
  }
  if (auto start = start_path(request)) argv.push_back("--filename=" + *start);
  for (const FileFilter& f : request.filters) {
    const auto globs = patterns(f);
    if (!globs.empty()) argv.push_back("--file-filter=" + clean_name(f.name) + " | " + joined(globs, " "));
  }
  return argv;
}

std::vector<std::string> kdialog_command(const PanelRequest& request) {
  std::vector<std::string> argv = {"kdialog", "--title", request.title};
  // The filter is kdialog's second positional argument, so a start path has to stand before it
  // even when none was proposed.
  std::string start = start_path(request).value_or(".");
  // A start path is a positional argument: it must not read as an option.
  if (start.starts_with('-')) start = "./" + start;
  switch (request.kind) {
    case ChooserKind::OpenFile:
    case ChooserKind::OpenFiles:
      argv.push_back("--getopenfilename");
      break;
    case ChooserKind::SaveFile:
      argv.push_back("--getsavefilename");
      break;
    case ChooserKind::Folder:
      argv.insert(argv.end(), {"--getexistingdirectory", start});
      // The folder panel takes no filter, so the rest is skipped.
      return argv;
  }
  argv.push_back(start);
  std::vector<std::string> filters;
  for (const FileFilter& f : request.filters) {
    const auto globs = patterns(f);
    // The order is the reverse of zenity's: "*.png *.jpg|Images".
    if (!globs.empty()) filters.push_back(joined(globs, " ") + "|" + clean_name(f.name));
  }
  if (!filters.empty()) argv.push_back(joined(filters, "\n"));
  // Without --separate-output kdialog would put all paths on one line, which read_paths would take
  // as a single path.
  if (request.kind == ChooserKind::OpenFiles) argv.insert(argv.end(), {"--multiple", "--separate-output"});
  return argv;
}

// Empty lines fall away, so a final newline adds no path. "/a\n/b\n" gives both paths for
// OpenFiles and just "/a" for the other kinds.
Paths read_paths(const std::string& output, ChooserKind kind) {
  Paths paths;
  std::string_view rest = output;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) paths.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (kind != ChooserKind::OpenFiles && paths.size() > 1) paths.resize(1);
  return paths;
}

std::optional<Paths> run_panel(const PanelRequest& request) {
  // An empty list from the portal means cancelled and also ends the search; going on would show
  // the user a second panel.
  if (auto chosen = portal::run(request)) return *chosen;
  for (auto make : {&zenity_command, &kdialog_command}) {
    const auto argv = make(request);
    if (!dori::spawn::on_path(argv.front())) continue;
    // Both programs exit with 0 when the user chose and 1 when cancelled.
    auto out = dori::spawn::run(argv, dori::spawn::Stderr::Discard);
    // A program that was found but could not run counts as cancelled too; the next one is not
    // tried.
    if (!out || out->code != 0) return Paths{};
    return read_paths(out->bytes, request.kind);
  }
  return std::nullopt;
}

void choose(ui::Ui& ui, const ChooserSpec& spec, ChooserKind kind, Done done) {
  // One panel at a time: an ask while one is up (a second click on the
  // button that opened it, say) is answered as cancelled.
  const bool panel_up = ui.file_requests().pending() > 0;
  // The pending check above has to come before this add, or the request would take itself for an
  // open panel.
  const std::uint64_t id = ui.file_requests().add(std::move(done));
  app::Wake wake = ui.waker();
  if (panel_up || headless()) {
    post_result(wake, id, {});
    return;
  }
  // The request is built on the worker too: it looks at the start folder.
  auto started = dori::thread::spawn_detached("", [spec, kind, wake, id] {
    // The lambda holds copies of spec and wake, since the caller's references may be gone by the
    // time it runs. No value from run_panel means that no panel exists: the callback gets empty
    // paths, and the flag brings up the notice.
    std::optional<Paths> chosen = run_panel(build_dialog(spec, kind));
    post_result(wake, id, chosen.value_or(Paths{}), !chosen);
  });
  // Without a worker the request answers as cancelled.
  if (!started.ok()) post_result(wake, id, {});
}

void show_open_dialog(ui::Ui& ui, const ChooserSpec& spec, DonePath done) {
  choose(ui, spec, ChooserKind::OpenFile, first_path_only(std::move(done)));
}

void show_save_dialog(ui::Ui& ui, const ChooserSpec& spec, DonePath done) {
  choose(ui, spec, ChooserKind::SaveFile, first_path_only(std::move(done)));
}

void show_directory_dialog(ui::Ui& ui, const ChooserSpec& spec, DonePath done) {
  choose(ui, spec, ChooserKind::Folder, first_path_only(std::move(done)));
}

}  // namespace dori_ui::filechooser

namespace dori_ui::ui {

// Created on first use and without a lock, so it belongs on the UI thread; the worker gets here
// just through the task it posts.
filechooser::Registry& Ui::file_requests() {
  if (!file_requests_) file_requests_ = std::make_unique<filechooser::Registry>();
  return *file_requests_;
}

}  // namespace dori_ui::ui
