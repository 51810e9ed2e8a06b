/*
 * Switches, removes and reports on single content files of a profile. Switching and removing share
 * one shape: the disk work runs in the background from values captured beforehand, then a second
 * step back with the Ui reports a failure and refills the list. Removal also clears the stored
 * shader choice when it named the removed file. Failures from both paths meet in one report, which
 * logs the raw error and shows the player an explanation.
 */
#include "dori/launcher/screens/profile/packs/file_ops.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/json.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kShaderChoice = "config/dori-shaderpack.json";
constexpr std::size_t kChoiceLimit = 1024 * 1024;

std::string shown_name(const fs::path& path) { return dori::utf8::lossy(path.filename().native()); }

// Removes the entry `path` names in its content folder, which is opened
// never through a link: a file or link itself, or an empty folder. A missing
// entry or folder is no failure.
dori::Status remove_entry(const fs::path& path) {
  // The entry is deleted relative to this open folder, so swapping the folder's path for a link
  // afterwards cannot redirect the deletion.
  auto folder = dori_core::folder_io::open_last_step(path.parent_path(), false);
  if (!folder) return folder.error().code == std::errc::no_such_file_or_directory ? dori::ok() : folder.error();
  const std::string name = path.filename().native();
  int rc = ::unlinkat(folder->get(), name.c_str(), 0);
  // Plain unlinkat refuses a directory with EISDIR; the second call removes it only if empty. A
  // folder with contents fails with ENOTEMPTY, which is returned, so nothing is deleted
  // recursively.
  if (rc != 0 && errno == EISDIR) rc = ::unlinkat(folder->get(), name.c_str(), AT_REMOVEDIR);
  if (rc != 0 && errno != ENOENT) return dori::Error::from_errno();
  return dori::ok();
}

}  // namespace

std::string file_error_explanation(bool game_running, const dori::Error& error) {
  // A running game outranks the error code: even an unrelated failure gets this text.
  if (game_running) {
    return "The game is still running with this profile and has the file open - close Minecraft and try again.";
  }
  const std::string& text = error.text();
  if (error.code == std::errc::permission_denied || error.code == std::errc::operation_not_permitted ||
      text.find("used by another process") != std::string::npos) {
    return "Another program has the file open (often a running game or an antivirus scan) - close Minecraft and "
           "try again.";
  }
  return "The system refused it: " + text;
}

void set_file_enabled(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, const fs::path& path,
                      dori_ui::node::NodeId check_box, const ListRefresh& refresh) {
  // Read here, while the Ui is at hand; the worker gets only the resulting bool.
  const bool on = widgets::is_selected(ui, check_box);
  // The box waits for the rename: a second click on it cannot start another.
  if (ui.live(check_box)) ui.set_disable(check_box, true);
  widgets::background(
      ui,
      [path, on]() -> dori::Status {
        const std::string raw = path.filename().native();
        // A name already in the wanted state succeeds without taking the lock or renaming
        // anything.
        if (dori_core::mods::switched_name(raw, on) == raw) return dori::ok();
        // One switch of a content folder at a time.
        dori_core::files::PathLock lock(path.parent_path());
        auto switched = dori_core::mods::switch_file(path.parent_path(), raw, on);
        if (!switched) return switched.error();
        return dori::ok();
      },
      [profile, path, on, check_box, refresh](dori_ui::ui::Ui& u, const dori::Status& switched) {
        // The list may have been refilled while the worker ran, so the box can be gone by now.
        if (u.live(check_box)) u.set_disable(check_box, false);
        if (!switched) report_file_error(u, profile, path, on ? "turn on" : "turn off", switched.error());
        // Runs after a failure too, so the list shows what is really on disk.
        if (refresh && *refresh) (*refresh)(u);
      });
}

void remove_file(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, const fs::path& path,
                 const ListRefresh& refresh, std::function<void()> after_removed) {
  widgets::background(
      ui,
      [path, after = std::move(after_removed)]() -> dori::Status {
        if (auto removed = remove_entry(path); !removed) return removed;
        // Reached also when the entry was already missing, since that counts as removed. The
        // caller's callback follows on the same worker, so it must not touch the Ui; a failed
        // removal skips both.
        forget_shader_choice(path);
        if (after) after();
        return dori::ok();
      },
      [profile, path, refresh](dori_ui::ui::Ui& u, const dori::Status& removed) {
        if (!removed) report_file_error(u, profile, path, "remove", removed.error());
        if (refresh && *refresh) (*refresh)(u);
      });
}

void report_file_error(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, const fs::path& path,
                       std::string_view verb, const dori::Error& error) {
  const std::string verb_text(verb);
  log_warn("Couldn't " + verb_text + " " + dori::utf8::lossy(path.native()), error.text());
  const bool running = dori_system::game::is_running(profile.id.value_or("")) > 0;
  const std::string title = "Couldn't " + verb_text + " " + shown_name(path);
  app::show_alert(ui, 2, title, title, file_error_explanation(running, error));
}

// Works from the path alone: for p/shaderpacks/X.zip the profile is p and the choice is read from
// p/config/dori-shaderpack.json. Paths outside a shaderpacks folder are ignored.
void forget_shader_choice(const fs::path& path) {
  if (!path.has_filename() || path.parent_path().filename() != "shaderpacks") return;
  const fs::path profile = path.parent_path().parent_path();
  // Held from the read to the write, so another holder of this lock cannot change the choice
  // between the comparison and the overwrite.
  dori_core::files::PathLock lock(profile / kShaderChoice);
  auto bytes = dori_core::folder_io::read_beneath(profile, kShaderChoice, kChoiceLimit);
  if (!bytes) return;
  const auto choice = dori_core::parse_json(*bytes);
  if (!choice || !choice->is_object()) return;
  const auto pack = choice->find("pack");
  if (pack == choice->end() || !pack->is_string()) return;
  const std::string name = shown_name(path);
  const std::string chosen = pack->get<std::string>();
  // The choice may hold the switched-on name while the removed file was switched off: removing
  // X.zip.disabled also clears a choice of X.zip. Any other pack's choice stays.
  if (chosen != name && chosen != dori_core::mods::switched_name(name, true)) return;
  (void)dori_core::folder_io::write_beneath(profile, kShaderChoice, R"({"pack":""})");
}

}  // namespace dori_launcher::screens::instance::packs
