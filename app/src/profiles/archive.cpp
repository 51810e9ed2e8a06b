/*
 * Moves profiles out to zip archives and back in, driven by file dialogs. Export goes from the
 * save dialog to export_to. Import goes from the open dialog through the name dialog to a worker,
 * whose result ends in imported. The archive work runs in the first function given to
 * widgets::background, and the second one, which gets the Ui, shows the outcome. Those functions
 * capture copies of paths, names and records, because the caller's references may be gone by the
 * time they run. An empty path from either dialog ends the flow.
 */
#include "dori/launcher/profiles/archive.hpp"

#include <optional>
#include <string>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/profile_archive.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/profiles/loader_jars.hpp"
#include "dori/launcher/profiles/name_dialog.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::profiles {

using dori_core::instance::Instance;
using dori_ui::ui::Ui;
namespace fs = std::filesystem;
namespace chooser = dori_ui::filechooser;

namespace {

// The ranges are plain ASCII, so each byte of a multi-byte UTF-8 character fails the test, as do
// spaces and slashes.
bool kept_in_file_name(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

using ImportResult = dori::Result<Instance>;

void imported(Ui& ui, ImportResult result) {
  const app::AppPtr a = app::app();
  if (!result) {
    a->show_message(ui, "Import failed", result.error().text());
    return;
  }
  // False means the profile's version has no supported row, and no install was started. True says
  // only that the install was handed to a worker, which reports its own failure later. The profile
  // is already imported in both cases, so the refresh and the move to the home page follow the
  // warning too.
  if (!install_mod_loader_jars(a, ui, *result)) {
    a->show_message(ui, "Imported with a warning",
                    "\"" + result->mc_version.value_or("") +
                        "\" isn't a supported Minecraft version, so Dori Client/Fabric API weren't installed "
                        "automatically. Edit the profile to set a supported version and they'll install then.");
  }
  a->refresh_play_data(ui);
  a->navigate(ui, "home");
}

}  // namespace

// Turns each run of unkept characters into one dash: "My  Pack!" gives "My-Pack-.zip", since the
// second space adds nothing and the "!" starts a new run.
std::string export_file_name(std::string_view profile_name) {
  std::string out;
  bool replaced = false;
  for (const char c : profile_name) {
    if (kept_in_file_name(c)) {
      out += c;
      // A dash from the name itself also clears the flag, so "a -b" becomes "a--b": only replaced
      // characters are merged.
      replaced = false;
    } else if (!replaced) {
      out += '-';
      replaced = true;
    }
  }
  return out + ".zip";
}

std::string import_name(const fs::path& archive) {
  std::string name = dori_core::files::file_name_string(archive);
  // Lower case serves the comparison alone, so "Skyblock.ZIP" is offered as "Skyblock" with its
  // capitals intact.
  if (dori::ascii::lower(name).ends_with(".zip")) name.resize(name.size() - 4);
  // Covers a file called ".zip" or " .zip", which leaves nothing visible to offer. The trimmed
  // text is used just for this test; the name dialog trims what it finally hands on.
  if (dori::unicode_space::trim(name).empty()) return "Imported Profile";
  return name;
}

// Runs the export in the background and speaks up only on failure: an empty optional from the
// worker means the archive was written, and nothing is shown.
void export_to(Ui& ui, const Instance& profile, const fs::path& target) {
  widgets::background(
      ui,
      [data = app::app()->env().data_dir, id = profile.id.value_or(""), given = profile, target]()
          -> std::optional<std::string> {
        // The record as it is now: a save made since the caller took its copy counts.
        const Instance fresh = app::find_profile(data, id).value_or(given);
        if (auto written = dori_core::instance::archive::write(data, fresh, target); !written) {
          return written.error().text();
        }
        return std::nullopt;
      },
      [](Ui& u, std::optional<std::string> failure) {
        if (failure) app::app()->show_message(u, "Export failed", *failure);
      });
}

void export_profile(Ui& ui, const Instance& profile) {
  const std::string name = profile.name.value_or("");
  chooser::ChooserSpec spec("Export \"" + name + "\"");
  spec.filter("Dori profile archive (*.zip)", {"*.zip", "*.ZIP"});
  spec.file_name(export_file_name(name));
  // The lambda holds its own copy of the profile, as the user may take any time to choose a file.
  chooser::show_save_dialog(ui, spec, [profile](Ui& u, std::string path) {
    if (!path.empty()) export_to(u, profile, path);
  });
}

// The import starts from the name dialog's callback, which runs only after OK with a name that
// isn't blank. Until then nothing has been imported.
void import_from(Ui& ui, const fs::path& archive) {
  show_name_dialog(ui, "Import Profile", "Name this imported profile", "Profile name:", import_name(archive),
                   [archive](Ui& u, std::string name) {
                     widgets::background(
                         u,
                         [data = app::app()->env().data_dir, archive, name]() -> ImportResult {
                           auto made = dori_core::instance::archive::import(data, archive, name);
                           // Builds a new error from the text alone, which is the part imported
                           // shows.
                           if (!made) return dori::Error(made.error().text());
                           return made;
                         },
                         imported);
                   });
}

void import(Ui& ui) {
  chooser::ChooserSpec spec("Import Profile");
  spec.filter("Profile/mods archive (*.zip)", {"*.zip", "*.ZIP"});
  chooser::show_open_dialog(ui, spec, [](Ui& u, std::string path) {
    if (!path.empty()) import_from(u, path);
  });
}

}  // namespace dori_launcher::profiles
