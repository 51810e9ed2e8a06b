/*
 * Notices changes in a profile's folders and keeps the counts shown for them current. scan_folders
 * compares a fresh stamp of each folder with the one remembered and counts only where they differ;
 * it takes no Ui. apply_scans then stores the new stamps, updates the labels and reloads open
 * lists. Its scans must come from the same watch list in the same order, as the two are matched by
 * index.
 */
#include "dori/launcher/screens/profile/folder_watch.hpp"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>

#include "dori/core/folder_io.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/settings/sip_hash.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance {
namespace {

namespace fs = std::filesystem;

std::uint64_t entry_hash(const std::string& name, const std::optional<struct stat>& st) {
  dori_core::settings::SipHasher13 h;
  // The length goes in front of the name, so the name's end can't be confused with the data after
  // it.
  h.write_u64(name.size());
  h.write(name);
  // An entry whose status can't be read still counts by its name.
  if (st) {
    h.write_u64(static_cast<std::uint64_t>(st->st_size));
    h.write_u64(1);
    h.write_u64(static_cast<std::uint64_t>(static_cast<std::int64_t>(st->st_mtim.tv_sec)));
    const auto nanos = static_cast<std::uint32_t>(st->st_mtim.tv_nsec);
    // The nanoseconds are split by hand, lowest byte first, so the hash doesn't depend on the
    // machine's byte order.
    const unsigned char bytes[4] = {static_cast<unsigned char>(nanos), static_cast<unsigned char>(nanos >> 8),
                                    static_cast<unsigned char>(nanos >> 16), static_cast<unsigned char>(nanos >> 24)};
    h.write(bytes, sizeof bytes);
  }
  return h.finish();
}

// Calls `each(name, status)` for the entries of the game's folder, which is
// opened never through a link; each status is the entry's own (a link's,
// not its target's). False for a folder that can't be opened.
template <class Each>
bool each_entry(const fs::path& folder, Each each) {
  auto opened = dori_core::folder_io::open_last_step(folder, false);
  if (!opened) return false;
  for (const std::string& name : dori_core::folder_io::names(opened->get())) {
    each(name, dori_core::folder_io::stat_at(opened->get(), name, false));
  }
  return true;
}

// Entries of that type; 0 for a folder that can't be opened.
std::size_t count_entries(const fs::path& folder, mode_t type) {
  std::size_t count = 0;
  each_entry(folder, [&](const std::string&, const std::optional<struct stat>& st) {
    if (st && (st->st_mode & S_IFMT) == type) ++count;
  });
  return count;
}

}  // namespace

std::uint64_t folder_stamp(const fs::path& folder) {
  std::uint64_t sum = 0;
  // Adding the hashes makes the order of listing irrelevant, and unsigned overflow simply wraps.
  const bool listed = each_entry(
      folder, [&](const std::string& name, const std::optional<struct stat>& st) { sum += entry_hash(name, st); });
  // An empty folder gives 1, which sets it apart from the 0 of one that can't be opened.
  return listed ? 1 + sum : 0;
}

std::size_t count_files(const fs::path& folder) { return count_entries(folder, S_IFREG); }

std::size_t count_dirs(const fs::path& folder) { return count_entries(folder, S_IFDIR); }

void set_count_text(dori_ui::ui::Ui& ui, dori_ui::node::NodeId label, std::size_t count) {
  ui.set_text(label, std::to_string(count));
}

// Each thread has its own map, so an entry added on one thread isn't seen on another.
std::map<fs::path, packs::UiAction>& folder_counters() {
  thread_local std::map<fs::path, packs::UiAction> counters;
  return counters;
}

// The mods flag matters only when files is set; otherwise folders are counted.
std::size_t count_watched(const FolderWatch& entry) {
  if (!entry.files) return count_dirs(entry.folder);
  return entry.mods ? dori_core::mods::player_mod_count(entry.folder) : count_files(entry.folder);
}

// Holds its own copy of the entry. Each call counts in the background and sets the label
// afterwards.
packs::UiAction count_refresher(FolderWatch entry) {
  return std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([entry = std::move(entry)](dori_ui::ui::Ui& ui) {
    widgets::background(
        ui, [entry] { return count_watched(entry); },
        [label = entry.label](dori_ui::ui::Ui& u, std::size_t count) { set_count_text(u, label, count); });
  });
}

std::vector<FolderScan> scan_folders(const std::vector<FolderWatch>& watch) {
  std::vector<FolderScan> scans;
  for (const FolderWatch& entry : watch) {
    const std::uint64_t stamp = folder_stamp(entry.folder);
    if (stamp == entry.stamp) {
      scans.push_back({stamp, 0});  // unchanged: not counted
      continue;
    }
    scans.push_back({stamp, count_watched(entry)});
  }
  return scans;
}

void apply_scans(dori_ui::ui::Ui& ui, std::vector<FolderWatch>& watch, const std::vector<FolderScan>& scans) {
  for (std::size_t i = 0; i < watch.size() && i < scans.size(); ++i) {
    FolderWatch& entry = watch[i];
    const std::uint64_t stamp = scans[i].stamp;
    if (stamp == entry.stamp) continue;
    entry.stamp = stamp;
    set_count_text(ui, entry.label, scans[i].count);
    if (!entry.files) continue;
    packs::UiAction reload;
    {
      // The shared action is copied out before it is called, so the call doesn't rely on the map
      // entry still being there. A list that already has this stamp, or whose host is gone, isn't
      // reloaded.
      const auto& stamps = packs::folder_stamps();
      const auto found = stamps.find(entry.folder);
      if (found != stamps.end() && found->second.stamp != stamp && ui.live(found->second.host)) {
        reload = found->second.reload;
      }
    }
    if (reload && *reload) (*reload)(ui);
  }
}

}  // namespace dori_launcher::screens::instance
