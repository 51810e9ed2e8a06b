/*
 * Moves the jars named in a profile's text list out of its mods folder and into backups/mods.
 * remove_listed_mods opens the profile, reads the list from the state folder, has one Remover work
 * through the names, and then deletes the list so that later calls find nothing to do. A file that
 * cannot be moved is logged and does not stop the others.
 */
#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "dori/core/files/files.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/mods.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/utf8.hpp"
#include "dori/core/folder_io.hpp"
#include "mods/profile_config.hpp"

namespace dori_core::mods {
namespace {

using detail::kStateFolder;

constexpr std::string_view kListName = "remove-mods.txt";
constexpr std::size_t kMaxListBytes = 1 << 20;
const std::string kBackupFolder[] = {"backups", "mods"};

// The jar names of the list's lines: bare names ending in ".jar".
std::vector<std::string> listed_jars(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = unicode_space::trim(text.substr(0, end));
    // A last line without a newline leaves the text empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.size() > 3 && line.ends_with(".jar") && files::is_plain_name(line)) names.emplace_back(line);
  }
  return names;
}

// Moves the listed files into backups/mods, opened on first use.
class Remover {
 public:
  Remover(int profile, const fs::path& mods_dir) : profile_(profile), mods_dir_(mods_dir) {
    if (auto fd = folder_io::open_last_step(mods_dir, false)) mods_ = std::move(*fd);
  }

  void remove(const std::string& jar) {
    if (!mods_) return;
    // listed_jars lets through only names ending in ".jar", so the subtraction cannot wrap:
    // "a.jar" gives the stem "a". The switched-off copy "a.jar.disabled" is moved with this same
    // stem.
    const std::string_view stem = std::string_view(jar).substr(0, jar.size() - 4);
    for (const std::string& name : {jar, jar + ".disabled"}) {
      const auto st = folder_io::stat_at(mods_.get(), name, true);
      if (!st || !S_ISREG(st->st_mode)) continue;
      if (auto moved = move(name, stem); !moved) {
        log_warn("Couldn't move " + (mods_dir_ / name).string() + " out of the profile: " + moved.error().full());
      }
    }
  }

 private:
  dori::Status move(const std::string& name, std::string_view stem) {
    if (!backup_) {
      auto fd = folder_io::open_below(profile_, kBackupFolder, true);
      if (!fd) return fd.error();
      backup_ = std::move(*fd);
    }
    // A file of the same name already in the backups keeps its place.
    auto moved = folder_io::move_keeping_both(mods_.get(), name, backup_.get(), stem, ".jar");
    if (!moved) return moved.error();
    return dori::ok();
  }

  int profile_;
  // Held by reference: the path passed to the constructor must outlive the Remover.
  const fs::path& mods_dir_;
  dori::UniqueFd mods_;
  dori::UniqueFd backup_;
};

}  // namespace

void remove_listed_mods(const fs::path& profile_dir, const fs::path& mods_dir) {
  auto profile = folder_io::open(profile_dir);
  if (!profile) return;
  auto config = folder_io::open_below(profile->get(), kStateFolder, false);
  if (!config) return;
  auto text = folder_io::read_regular(config->get(), kListName, kMaxListBytes);
  // Text that is not valid UTF-8 ends the call before the deletion below, so the list stays and no
  // mod is moved.
  if (!text || !dori::utf8::valid(*text)) return;
  Remover remover(profile->get(), mods_dir);
  for (const std::string& jar : listed_jars(*text)) remover.remove(jar);
  (void)::unlinkat(config->get(), std::string(kListName).c_str(), 0);
}

}  // namespace dori_core::mods
