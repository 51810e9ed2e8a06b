/*
 * Decides by name which files count as datapack archives and copies chosen ones into a world's
 * datapacks folder. The picker's count, the world's listing and the drop handler share one suffix
 * test, so they agree on which names are archives. Copying takes a whole batch and returns its
 * failures as data, which lets it run on a worker while the alerts are shown later on the ui side.
 */
#include "dori/launcher/screens/profile/datapacks_tab/zip_files.hpp"

#include <algorithm>
#include <cctype>

#include "dori/core/folder_io.hpp"
#include "dori/core/modpack/world_datapacks.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {
namespace {

namespace fs = std::filesystem;

dori::Status copy_archive(const fs::path& folder, const fs::path& source, const std::string& shown) {
  const std::string name = source.filename().native();
  // A path ending in a slash has an empty file name, and the dot names stand for folders; none of
  // them can name the copy.
  if (name.empty() || name == "." || name == "..") return dori::Error("It names no file.");
  auto dir = dori_core::modpack::open_world_datapacks(folder, true);
  if (!dir) return dir.error();
  dori::Status copied = dori_core::folder_io::copy_file_at(source, dir->get(), name, false);
  // An existing archive of the same name is reported, not replaced. Other errors pass through
  // unchanged.
  if (!copied && copied.error().code == std::errc::file_exists) {
    return dori::Error("This world already has a datapack named " + shown + ". Remove it first to add this one.");
  }
  return copied;
}

}  // namespace

dori_ui::filechooser::ChooserSpec zip_chooser() {
  dori_ui::filechooser::ChooserSpec spec("Choose datapack .zip files to add");
  spec.filter("Datapack zip files", {"*.zip", "*.ZIP"});
  return spec;
}

bool is_zip_name(std::string_view name) {
  constexpr std::string_view kSuffix = ".zip";
  // Without this check the subtraction below would wrap for a short name such as "zip", and substr
  // would throw.
  if (name.size() < kSuffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - kSuffix.size());
  // Only the name's side is lowered, as the suffix is already lower case: "Pack.Zip" matches. The
  // cast is needed because tolower is undefined for negative char values, which bytes of non-ASCII
  // names can be.
  return std::equal(tail.begin(), tail.end(), kSuffix.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::vector<fs::path> dropped_archives(const std::vector<fs::path>& paths) {
  std::vector<fs::path> out;
  for (const fs::path& path : paths) {
    if (is_zip_name(path.native())) out.push_back(path);
  }
  return out;
}

// One failure doesn't stop the rest, and an empty result means that every file was copied.
std::vector<AddFailure> copy_archives(const fs::path& folder, const std::vector<fs::path>& paths) {
  std::vector<AddFailure> failures;
  for (const fs::path& path : paths) {
    const std::string shown = dori::utf8::lossy(path.filename().native());
    if (auto copied = copy_archive(folder, path, shown); !copied) failures.push_back({shown, copied.error().text()});
  }
  return failures;
}

}  // namespace dori_launcher::screens::instance::datapacks_tab
