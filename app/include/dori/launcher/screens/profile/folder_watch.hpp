#pragma once
// The profile page's watch of its content folders: fingerprints, counts and
// the one-second poll that writes the tab counts and reloads a shown list
// whose folder changed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::instance {

// The folder's fingerprint: 0 when it cannot be listed or is a link, else 1 plus the
// wrapping sum over its entries of a SipHash-1-3 of the name, size and
// modification time (the entry's own metadata; links not followed). Any
// change of a name, size or time changes it; listing order does not.
std::uint64_t folder_stamp(const std::filesystem::path& folder);

// The folder's regular files (hidden and disabled files count) and its
// sub-folders, never through a link: a link is neither, and a linked
// folder, like one that cannot be listed, counts 0.
std::size_t count_files(const std::filesystem::path& folder);
std::size_t count_dirs(const std::filesystem::path& folder);

// The count in decimal digits on the label; a stale label is ignored.
void set_count_text(dori_ui::ui::Ui& ui, dori_ui::node::NodeId label, std::size_t count);

// One watched folder: its tab's count label, whether files (else
// sub-folders) are counted, and the stamp seen last (none before the first
// scan, which counts it whatever its stamp); the mods folder's files are
// counted as Home counts them (`player_mod_count`).
struct FolderWatch {
  std::filesystem::path folder;
  dori_ui::node::NodeId label;
  bool files = true;
  std::optional<std::uint64_t> stamp;
  bool mods = false;
};

// The watched folder's count. Reads the folder.
std::size_t count_watched(const FolderWatch& entry);

// Content folder -> the count refresher of the page built last for it
// (FOLDER_COUNTERS); UI thread only.
std::map<std::filesystem::path, packs::UiAction>& folder_counters();

// A refresher writing the folder's file count, counted on a worker, into the
// label.
packs::UiAction count_refresher(FolderWatch entry);

// What a poll step reads of one watched folder, off the UI thread: its
// stamp, and its count when the stamp is not the one seen last.
struct FolderScan {
  std::uint64_t stamp = 0;
  std::size_t count = 0;
};
std::vector<FolderScan> scan_folders(const std::vector<FolderWatch>& watch);

// One poll step with the scans of `watch`, in its order: every folder whose
// stamp changed gets its count, and the installed list of a changed files
// folder, when one is shown and has not already seen that stamp, reloads.
void apply_scans(dori_ui::ui::Ui& ui, std::vector<FolderWatch>& watch, const std::vector<FolderScan>& scans);

}  // namespace dori_launcher::screens::instance
