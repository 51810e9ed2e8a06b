// The tester window's Logs page: the launcher's, the last game's or the
// updater's log in the live viewer, and its export, masked, to a file the
// tester picks. The files are read on background tasks only.

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/redact.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::tester::window {
namespace {

namespace folder_io = dori_core::folder_io;
namespace node = dori_ui::node;
using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUsePref;
using dori_ui::ui::Ui;

// Put in front of the text by read_log_tail when the file is larger than the tail it reads.
constexpr const char* kCutMarker = "[... earlier lines cut ...]\n";

// The source buttons in order: label and source id.
struct SourceButton {
  const char* label;
  const char* id;
};
// The order counts: logs_page makes the buttons in this order, finds a button's id by the same
// index and highlights the first one at the start. log_path knows "game" and "update" and takes
// any other id as the launcher's.
constexpr SourceButton kSources[] = {{"Launcher", "launcher"}, {"Game", "game"}, {"Updater", "update"}};

// Stands in for the log's text when it can't be read, so it appears wherever the text would, an
// export included.
std::string couldnt_read(const fs::path& path, const dori::Error& error) {
  return "(couldn't read " + path.string() + ": " + error.text() + ")";
}

// `path` below `root` as a relative path without "..", none otherwise.
std::optional<fs::path> below(const fs::path& path, const fs::path& root) {
  // Works on the text of the paths alone and doesn't look at the disk. With root /d, the path
  // /d/x/../logs/a.log gives logs/a.log, while /other/a.log would need ".." and gives none.
  if (root.empty() || !path.is_absolute()) return std::nullopt;
  const fs::path relative = path.lexically_normal().lexically_relative(root.lexically_normal());
  // A first part of "." means that the path is the root itself, which names no file below it.
  if (relative.empty() || relative.is_absolute() || *relative.begin() == ".." || *relative.begin() == ".") {
    return std::nullopt;
  }
  return relative;
}

// Opens the log for reading: below a data folder without following a link
// there, else with neither the file nor its folder a link.
dori::Result<folder_io::RegularFile> open_log(const fs::path& path, const dori_core::Env& env) {
  // Any answer of open_below_data is final, an error included: a file refused below a data folder
  // is not tried again with the other way of opening.
  if (auto below_data = open_below_data(path, env)) return std::move(*below_data);
  return folder_io::open_regular_in_last_step(path);
}

}  // namespace

// An empty optional means only that the path is below neither data folder. Once a root matches,
// the result is returned as it is, success or error, and the second root is not tried.
std::optional<dori::Result<folder_io::RegularFile>> open_below_data(const fs::path& path, const dori_core::Env& env) {
  for (const fs::path& root : {dori_core::files::data_dir(env), env.data_dir}) {
    const std::optional<fs::path> relative = below(path, root);
    if (!relative) continue;
    auto folder = folder_io::open(root);
    if (!folder) return dori::Result<folder_io::RegularFile>(folder.error());
    return folder_io::open_regular_beneath(folder->get(), *relative);
  }
  return std::nullopt;
}

fs::path launcher_log_path(const dori_core::Env& env) {
  return dori_core::files::data_dir(env) / "logs" / "launcher.log";
}

// The time in nanoseconds, so that two logs written within the same second can still be told
// apart. None for a missing file and for anything that is no regular file.
std::optional<std::int64_t> modified_time(int dir, const std::string& name) {
  const std::optional<struct stat> st = folder_io::stat_at(dir, name, false);
  if (!st || !S_ISREG(st->st_mode) || st->st_mtim.tv_nsec < 0) return std::nullopt;
  // The seconds are widened to 64 bits before they are multiplied: 5 s and 250 ns give 5000000250.
  return static_cast<std::int64_t>(st->st_mtim.tv_sec) * 1'000'000'000 + st->st_mtim.tv_nsec;
}

// The latest.log with the newest modification time among the profiles, or none when no profile has
// one that can be looked at.
std::optional<fs::path> newest_game_log(const fs::path& data_dir) {
  std::optional<fs::path> best;
  std::int64_t best_time = 0;
  for (const dori_core::instance::Instance& profile : dori_core::instance::load_all(data_dir)) {
    const std::string id = profile.id.value_or("");
    // With an empty id the path below would name a logs folder directly in "instances", not that
    // of a profile.
    if (id.empty()) continue;
    // The profile's folder and its logs folder are the game's: no link is
    // followed on the way.
    auto logs = folder_io::open_folder_beneath(data_dir / "instances", fs::path(id) / "logs", false);
    if (!logs) continue;
    const std::optional<std::int64_t> time = modified_time(logs->get(), "latest.log");
    // Only a strictly older file is passed over, so of two with the same time the later profile
    // wins. `best` is tested first because best_time means nothing until a file was found.
    if (!time || (best && *time < best_time)) continue;
    best = dori_core::instance::logs_dir(data_dir, id) / "latest.log";
    best_time = *time;
  }
  return best;
}

// Keeps the answer for kKeepMillis, as each lookup loads the profiles and looks into their
// folders. "No log" is kept as well. The lock is held during the lookup, so a second caller waits
// and then gets the new answer instead of searching too.
std::optional<fs::path> GameLogLookup::get() {
  std::lock_guard lock(mutex_);
  const std::int64_t now = dori::clock::now_millis();
  // A time before the last lookup means that the clock was set back; without that test the old
  // answer would stay until the clock had caught up.
  if (!asked_at_ || now - *asked_at_ >= kKeepMillis || now < *asked_at_) {
    answer_ = newest_game_log(data_dir_);
    asked_at_ = now;
  }
  return answer_;
}

// Makes the function that the viewer and the export ask for the current path. It reads the source
// on each call, so a switch takes effect without a new function. The launcher's and updater's
// paths are worked out once, here, and kept by value, so `env` need not outlive it.
running_instance::PathSource log_path(std::shared_ptr<const LogSource> source, const dori_core::Env& env) {
  auto game = std::make_shared<GameLogLookup>(env.data_dir);
  return std::make_shared<const std::function<std::optional<fs::path>()>>(
      [source = std::move(source), game, launcher = launcher_log_path(env),
       update = dori_system::update_service::update_log_path(env)]() -> std::optional<fs::path> {
        const std::string id = source->get();
        if (id == "game") return game->get();
        if (id == "update") return update;
        return launcher;
      });
}

// The end of the log as valid UTF-8. It has no separate error: no path or no file gives an empty
// text, and other failures give a line that says so.
std::string read_log_tail(const std::optional<fs::path>& path, const dori_core::Env& env) {
  if (!path) return {};
  auto file = open_log(*path, env);
  if (!file) {
    // A missing file, or something that is no regular file: nothing to
    // read. A link on the way is refused and said so.
    const std::error_code code = file.error().code;
    // An error without a system code counts as nothing to read as well.
    if (!code || code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory) return {};
    return couldnt_read(*path, file.error());
  }
  const std::uint64_t size = file->size();
  // A file 10 bytes larger than kTailBytes is read from byte 10 on. The size is the one the opened
  // file reported, so lines added after that are not asked for.
  const std::uint64_t from = size >= kTailBytes ? size - kTailBytes : 0;
  auto bytes = folder_io::read_range(file->fd.get(), from, size - from);
  if (!bytes) return couldnt_read(*path, bytes.error());
  // The cut goes by bytes and can split a character at the start; the text is then no valid UTF-8
  // and takes the lossy way.
  std::string text = dori::utf8::valid(*bytes) ? std::move(*bytes) : dori::utf8::lossy(*bytes);
  // A file of exactly kTailBytes is read from 0 and has lost nothing, so it gets no marker.
  if (size > kTailBytes) return kCutMarker + text;
  return text;
}

// The name offered for an export: source "game" and version 1.4.2 give dori-game-1.4.2.log.
std::string export_file_name(std::string_view source, std::string_view version) {
  return "dori-" + std::string(source) + "-" + std::string(version) + ".log";
}

void write_export(Ui& ui, running_instance::PathSource provider, const dori_core::Env& env,
                  const std::vector<fs::path>& chosen) {
  // Only the first chosen path is used; with none there is nothing to write.
  if (chosen.empty() || !provider || !*provider) return;
  const fs::path target = chosen.front();
  // The file of the source selected now, read, masked and written off the
  // UI thread.
  widgets::background(
      ui,
      [provider, env, target]() -> std::optional<std::string> {
        // The provider is called here, in the background, because the game's path may need a
        // search through the profiles. The text is masked before it reaches the disk.
        const std::string masked = dori_system::redact_for_report(read_log_tail((*provider)(), env));
        const dori::Status written = dori_core::files::write_via_sibling_temp(target, masked);
        if (!written) return written.error().text();
        return std::nullopt;
      },
      [target](Ui&, std::optional<std::string> failure) {
        if (failure) {
          log_warn("[tester] export failed", *failure);
        } else {
          log_info("[tester] logs exported to " + target.string());
        }
      });
}

NodeId logs_page(Ui& ui) {
  const app::AppPtr app = app::app();
  const dori_core::Env env = app->env();
  // Shared by the buttons, which set it, and by the provider and the export, which read it.
  auto source = std::make_shared<LogSource>();
  const running_instance::PathSource provider = log_path(source, env);

  const NodeId title = ui.label(node::kLabel, "Label", {"label", "tw-title"}, "Logs");
  // Shared because each button's handler has to clear the highlight of all of them; the list is
  // complete before the first handler is installed.
  auto buttons = std::make_shared<std::vector<NodeId>>();
  for (const SourceButton& s : kSources) {
    const NodeId b = ui.button(s.label);
    ui.add_class(b, "segmented-button");
    ui.add_class(b, "run-seg-button");
    buttons->push_back(b);
  }
  for (std::size_t i = 0; i < buttons->size(); ++i) {
    const NodeId clicked = (*buttons)[i];
    const std::string id = kSources[i].id;
    widgets::on_action(ui, clicked, [source, buttons, clicked, id](Ui& u) {
      source->set(id);
      for (const NodeId b : *buttons) u.remove_class(b, "segmented-button-active");
      u.add_class(clicked, "segmented-button-active");
      log_info("[tester] logs: " + id);
    });
  }
  // Nothing here sets the source at the start, so this highlight has to agree with the value a new
  // LogSource holds.
  ui.add_class(buttons->front(), "segmented-button-active");
  const NodeId switcher = ui.hbox(*buttons, 4);
  ui.add_class(switcher, "run-seg");
  ui.set_max_width(switcher, kUsePref);

  const NodeId export_button = ui.button("Export...");
  ui.set_classes(export_button, {"button", "log-action"});
  widgets::on_action(ui, export_button, [source, provider, env](Ui& u) {
    dori_ui::filechooser::ChooserSpec spec("");
    // The source is read at the click, so the offered name follows the button selected at that
    // moment.
    spec.file_name(export_file_name(source->get(), env.launcher_version));
    dori_ui::filechooser::show_save_dialog(u, spec, [provider, env](Ui& done, std::string path) {
      if (!path.empty()) write_export(done, provider, env, {fs::path(path)});
    });
  });
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kGrowAlways);
  const NodeId toolbar = ui.hbox({switcher, spacer, export_button}, 8);
  ui.set_alignment(toolbar, dori_ui::css::Pos::CenterLeft);

  // The card gets the same provider as the export and so follows the switcher without being
  // rebuilt.
  const NodeId card = running_instance::log_card(ui, provider, std::make_shared<running_instance::LogCounts>());
  ui.set_vgrow(card, kGrowAlways);
  return ui.vbox({title, toolbar, card}, 12);
}

}  // namespace dori_launcher::screens::tester::window
