/*
 * Notices changes in folders by comparing stamps and keeps the shown entry counts up to date.
 * scan_folders reads the disk without a Ui and returns one result per watched folder; apply_scans
 * then takes those results, updates the labels and stored stamps, and runs a reload where the
 * list's own stamp differs too.
 */
#include "dori/launcher/screens/instance/folder_watch.hpp"

#include <sys/stat.h>

#include <string>
#include <system_error>
#include <utility>

#include "dori/core/settings/sip_hash.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance {
namespace {

namespace fs = std::filesystem;

std::uint64_t entry_hash(const fs::directory_entry& entry) {
  dori_core::settings::SipHasher13 h;
  const std::string name = entry.path().filename().string();
  // The length goes in before the name, which keeps the name's bytes apart from the size and time
  // that follow.
  h.write_u64(name.size());
  h.write(name);
  struct stat st{};
  // lstat describes a link itself, not its target. If it fails, the entry still counts by its name
  // alone.
  if (::lstat(entry.path().c_str(), &st) == 0) {
    h.write_u64(static_cast<std::uint64_t>(st.st_size));
    h.write_u64(1);
    h.write_u64(static_cast<std::uint64_t>(static_cast<std::int64_t>(st.st_mtim.tv_sec)));
    const auto nanos = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    const unsigned char bytes[4] = {static_cast<unsigned char>(nanos), static_cast<unsigned char>(nanos >> 8),
                                    static_cast<unsigned char>(nanos >> 16), static_cast<unsigned char>(nanos >> 24)};
    h.write(bytes, sizeof bytes);
  }
  return h.finish();
}

// Entries whose (followed) status passes the test; 0 for an unlistable folder.
template <class Test>
std::size_t count_entries(const fs::path& folder, Test test) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  std::size_t count = 0;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code status_error;
    const fs::file_status status = it->status(status_error);
    if (!status_error && test(status)) ++count;
  }
  // An error part way through drops the partial count and gives 0.
  return ec ? 0 : count;
}

}  // namespace

std::uint64_t folder_stamp(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  std::uint64_t sum = 0;
  // Adding the hashes makes the stamp independent of the order in which the folder is listed.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) sum += entry_hash(*it);
  // The added 1 sets an empty folder, stamp 1, apart from one that cannot be listed, stamp 0.
  return ec ? 0 : 1 + sum;
}

std::size_t count_files(const fs::path& folder) {
  return count_entries(folder, [](const fs::file_status& s) { return fs::is_regular_file(s); });
}

std::size_t count_dirs(const fs::path& folder) {
  return count_entries(folder, [](const fs::file_status& s) { return fs::is_directory(s); });
}

void set_count_text(dori_ui::ui::Ui& ui, dori_ui::node::NodeId label, std::size_t count) {
  ui.set_text(label, std::to_string(count));
}

std::map<fs::path, packs::UiAction>& folder_counters() {
  thread_local std::map<fs::path, packs::UiAction> counters;
  return counters;
}

// The listing lambda holds only the folder, and the one that gets the Ui holds only the label.
packs::UiAction count_refresher(fs::path folder, dori_ui::node::NodeId label) {
  return std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>(
      [folder = std::move(folder), label](dori_ui::ui::Ui& ui) {
        widgets::background(
            ui, [folder] { return count_files(folder); },
            [label](dori_ui::ui::Ui& u, std::size_t count) { set_count_text(u, label, count); });
      });
}

std::vector<FolderScan> scan_folders(const std::vector<FolderWatch>& watch) {
  std::vector<FolderScan> scans;
  for (const FolderWatch& entry : watch) {
    // The stamp is taken before the count: a file added in between is counted under the old stamp,
    // so the next scan sees a difference and counts again.
    const std::uint64_t stamp = folder_stamp(entry.folder);
    if (stamp == entry.stamp) {
      scans.push_back({stamp, 0});  // unchanged: not counted
      continue;
    }
    scans.push_back({stamp, entry.files ? count_files(entry.folder) : count_dirs(entry.folder)});
  }
  return scans;
}

void apply_scans(dori_ui::ui::Ui& ui, std::vector<FolderWatch>& watch, const std::vector<FolderScan>& scans) {
  // Results are matched by index, so scans must come from this same list in the same order.
  for (std::size_t i = 0; i < watch.size() && i < scans.size(); ++i) {
    FolderWatch& entry = watch[i];
    const std::uint64_t stamp = scans[i].stamp;
    // Also keeps the placeholder 0 of an unchanged folder off its label.
    if (stamp == entry.stamp) continue;
    entry.stamp = stamp;
    set_count_text(ui, entry.label, scans[i].count);
    if (!entry.files) continue;
    packs::UiAction reload;
    {
      const auto& stamps = packs::folder_stamps();
      const auto found = stamps.find(entry.folder);
      if (found != stamps.end() && found->second.stamp != stamp && ui.live(found->second.host)) {
        // Copied out so that the action outlives the lookup, even if running it changes the map.
        reload = found->second.reload;
      }
    }
    if (reload && *reload) (*reload)(ui);
  }
}

}  // namespace dori_launcher::screens::instance
