// One catalogue version into a profile folder: the attempts, the backups and
// the record.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <string_view>

#include "dori/clock.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/core/pack_refs.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::install {
namespace {

namespace fs = std::filesystem;
using dori_core::modrinth::ProjectVersion;
using dori_core::modrinth::VersionFile;

// Upper bound on how many nested causes is_access_failure() follows, so a very long chain can't
// hold it up.
constexpr int kMostErrorLevels = 32;
constexpr auto kRetryWait = std::chrono::milliseconds(1500);

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// The three codes that mean the system refused the write, as opposed to failures that waiting may
// cure.
bool is_refusal(const std::error_code& code) {
  return code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
         code == std::errc::read_only_file_system;
}

std::string folder_text(const fs::path& folder) { return dori::utf8::lossy(folder.native()); }

// Moves the replaced file into backups/{folder name} of the profile, keeping
// an older backup of that name; a file already gone moves nothing.
dori::Status back_up(const fs::path& profile_dir, const fs::path& folder, const std::string& name) {
  auto from = dori_core::folder_io::open_last_step(folder, false);
  if (!from) return from.error();
  // Nothing to back up counts as success. The check comes before the backups folder is opened, so
  // a missing file doesn't lead that far.
  if (!dori_core::folder_io::stat_at(from->get(), name, false)) return dori::ok();
  // The target is named after the content folder: a file replaced in a folder called mods goes to
  // backups/mods in the profile, apart from replaced files of other kinds.
  auto to = dori_core::folder_io::open_folder_beneath(profile_dir, fs::path("backups") / folder.filename(), true);
  if (!to) return to.error();
  const auto [stem, ext] = dori_core::mods::backup_name_parts(name);
  auto moved = dori_core::folder_io::move_keeping_both(from->get(), name, to->get(), stem, ext);
  // The file can disappear between the check above and the move. That is treated like a file that
  // was already gone, so only other errors are passed on.
  if (!moved && moved.error().code != std::errc::no_such_file_or_directory) return moved.error();
  return dori::ok();
}

// Makes one complete try: download, record, then retire the replaced file. The order matters,
// because a failed download returns before the old file or its record is touched, so the profile
// keeps what it had.
dori::Status attempt(const dori_core::Env& env, const std::string& profile_id, dori_core::instance::ContentKind kind,
                     const fs::path& folder, const ProjectVersion& version, const VersionFile& file,
                     const std::optional<std::string>& replaced, const Progress& progress) {
  // The game's folder: opened once, never through a link.
  auto into = dori_core::folder_io::open_last_step(folder, true);
  if (!into) return into.error();
  std::atomic<std::uint64_t> received{0};
  // The size is raised to at least 1 so the division below is never by zero. With a size of 1000,
  // two reports of 250 bytes give 0.25 and then 0.5. With a size of 0, the first byte already
  // gives 1.0, and the cap keeps later reports there.
  const double total = double(std::max<std::uint64_t>(file.size, 1));
  const auto counted = [&](std::uint64_t bytes) {
    // The atomic addition returns the new sum, so each report works with its own total even if
    // reports overlap. The counter belongs to this attempt, so a retry counts from zero again.
    const std::uint64_t now = received += bytes;
    if (progress) progress(std::min(1.0, double(now) / total));
  };
  const std::optional<std::string> sha1 = file.hashes ? file.hashes->sha1 : std::nullopt;
  if (auto got = dori_core::download::download_verified_at(env, file.url, into->get(), file.filename, sha1,
                                                           std::int64_t(file.size), counted);
      !got) {
    return got;
  }
  // The record needs the project's title, description and icon, which the version doesn't carry.
  // If the project can't be fetched the record is skipped, but the file stays and the attempt goes
  // on.
  if (auto project = dori_core::modrinth::get_project(version.project_id)) {
    dori_core::instance::InstalledAsset asset;
    asset.project_id = project->id;
    asset.version_id = version.id;
    asset.filename = file.filename;
    asset.title = project->title;
    asset.description = project->description;
    asset.icon_url = project->icon_url;
    asset.version_number = version.version_number;
    asset.project_type = project_type(kind);
    (void)dori_core::instance::record_installed_asset(env, profile_id, kind, std::move(asset));
  }
  // When the new file has the same name, the download already stands in the old one's place.
  // Moving that name to the backups would take away the file just installed, so the whole step is
  // left out.
  if (replaced && *replaced != file.filename) {
    const fs::path profile_dir = dori_core::instance::dir(env.data_dir, profile_id);
    // A failed move fails the attempt, so the old file's record is kept and the caller decides
    // about another try. Only after the move is the old record dropped and the pack references
    // carried over to the new name.
    if (auto moved = back_up(profile_dir, folder, *replaced); !moved) return moved;
    (void)dori_core::instance::forget_installed_asset(env, profile_id, kind, *replaced);
    dori_core::pack_refs::carry_over(profile_dir, kind, *replaced, file.filename);
  }
  return dori::ok();
}

}  // namespace

const char* project_type(dori_core::instance::ContentKind kind) {
  switch (kind) {
    case dori_core::instance::ContentKind::Mod:
      return "mod";
    case dori_core::instance::ContentKind::ResourcePack:
      return "resourcepack";
    case dori_core::instance::ContentKind::ShaderPack:
      return "shader";
  }
  return "mod";
}

// Picks the first file marked primary, else the first file listed, and null when there are none.
// The pointer leads into the version's own list, so it is valid only while that version lives
// unchanged.
const VersionFile* chosen_file(const ProjectVersion& version) {
  if (version.files.empty()) return nullptr;
  const auto primary = std::find_if(version.files.begin(), version.files.end(), [](const auto& f) { return f.primary; });
  return primary != version.files.end() ? &*primary : &version.files.front();
}

// Looks for a refusal at each level of the error's cause chain, by error code first and by message
// text second. An outer "download failed" whose cause reads "Access is denied" therefore still
// counts. The message is lowered before the search because the phrases are written in lower case.
bool is_access_failure(const dori::Error& error) {
  const dori::Error* level = &error;
  for (int depth = 0; level && depth < kMostErrorLevels; ++depth, level = level->cause.get()) {
    if (level->code && is_refusal(level->code)) return true;
    const std::string text = lower(level->message);
    for (const char* phrase :
         {"access is denied", "permission denied", "operation not permitted", "being used by another process"}) {
      if (text.find(phrase) != std::string::npos) return true;
    }
  }
  return false;
}

bool ask_for_access(const std::string&, const fs::path&) { return false; }

// Runs at most two attempts and blocks its thread meanwhile, so callers that have a Ui put it on a
// worker. A version without files succeeds without doing anything. Names are checked before the
// first attempt, so a bad one ends the call with nothing written.
dori::Status download_and_record(const dori_core::Env& env, const std::string& profile_id,
                                 dori_core::instance::ContentKind kind, const fs::path& folder,
                                 const ProjectVersion& version, const std::optional<std::string>& replaced,
                                 const Progress& progress) {
  const VersionFile* file = chosen_file(version);
  if (!file) return dori::ok();
  // Names from the catalogue or a row stay inside the folder.
  if (!dori_core::files::is_plain_name(file->filename) ||
      (replaced && !dori_core::files::is_plain_name(*replaced))) {
    return dori::Error("bad file name");
  }
  const std::string refused = "Dori isn't allowed to write to " + folder_text(folder) + ".";
  for (int number = 1;; ++number) {
    auto done = attempt(env, profile_id, kind, folder, version, *file, replaced, progress);
    if (done) return done;
    const bool access = is_access_failure(done.error());
    log_warn("Installing " + file->filename + " into " + folder_text(folder) + " failed (attempt " +
                 std::to_string(number) + ")",
             done.error());
    // The second failure is final. A refusal is reported with the sentence that names the folder,
    // anything else with the error of the last attempt.
    if (number == 2) return access ? dori::Error(refused) : done.error();
    // Other failures, such as a dropped connection, get a short wait before the second try.
    // Waiting wouldn't lift a refusal, so that goes on only if ask_for_access() grants it, and
    // otherwise ends here.
    if (!access) {
      dori::clock::sleep(kRetryWait);
    } else if (!ask_for_access(file->filename, folder)) {
      return dori::Error(refused);
    }
  }
}

// For workers that install several files and have no completion to report each one. It waits for
// the install, then posts a failure to the interface, so the caller can go straight on to the next
// file. Success is silent.
void download_and_record_alert(const dori_core::Env& env, const std::string& profile_id,
                               dori_core::instance::ContentKind kind, const fs::path& folder,
                               const ProjectVersion& version, const std::optional<std::string>& replaced,
                               const Progress& progress) {
  auto done = download_and_record(env, profile_id, kind, folder, version, replaced, progress);
  if (done) return;
  const auto wake = dori_ui::app::process_wake();
  if (!wake) return;
  // A version without files names itself: its number, else its id.
  const VersionFile* file = chosen_file(version);
  std::string name = file != nullptr ? file->filename : version.version_number.value_or(version.id);
  // The name and the error are copied into the posted function, which may run after this call has
  // returned and its locals are gone.
  wake->post([name = std::move(name), error = done.error()](dori_ui::ui::Ui& ui) {
    show_install_failure(ui, name, error);
  });
}

}  // namespace dori_launcher::screens::instance::install
