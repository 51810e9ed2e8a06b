/*
 * Keeps rendered card pictures in two places: a bounded map in memory and PNG files in a folder
 * trimmed to the newest ones. It also picks the frame size a pet is rendered at and builds the key
 * that joins pet and frame.
 */
#include "dori/launcher/screens/store/art.hpp"


#include <algorithm>
#include <utility>
#include <vector>
#include <cmath>
#include <system_error>

#include "dori/core/files/files.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::art {

void CardCache::insert(const std::string& key, dori_ui::image::Image picture) {
  // A full cache is emptied as a whole, but only for a new key; replacing a picture already held
  // leaves the others alone.
  if (pictures_.size() >= kLimit && !pictures_.contains(key)) pictures_.clear();
  pictures_.insert_or_assign(key, std::move(picture));
}

const dori_ui::image::Image* CardCache::find(const std::string& key) const {
  // The pointer leads into the map, so use it before the next insert or forget_prefixed, which may
  // drop or replace the picture.
  const auto it = pictures_.find(key);
  return it == pictures_.end() ? nullptr : &it->second;
}

void CardCache::forget_prefixed(const std::string& prefix) {
  // Keys sharing a prefix lie side by side in the sorted map, so the walk starts at the first
  // candidate and stops at the first mismatch. The prefix "fox@" drops the frames of fox, while
  // "fox" would also drop "foxy@176".
  for (auto it = pictures_.lower_bound(prefix); it != pictures_.end() && it->first.starts_with(prefix);) {
    it = pictures_.erase(it);
  }
}

namespace {

// Removes the oldest files of the folder beyond the newest `keep`.
void keep_newest(const std::filesystem::path& folder, std::size_t keep) {
  std::error_code ec;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code item;
    // A file that can't be read is passed over with its own error code, so it doesn't end the
    // walk.
    if (!it->is_regular_file(item)) continue;
    const auto when = it->last_write_time(item);
    if (!item) files.emplace_back(when, it->path());
  }
  if (files.size() <= keep) return;
  const auto cut = files.begin() + static_cast<std::ptrdiff_t>(files.size() - keep);
  // A full sort isn't needed: with 10 files and 8 to keep, the cut is at 2 and the two oldest land
  // before it. Equal times are ordered by path.
  std::nth_element(files.begin(), cut, files.end());
  for (auto it = files.begin(); it != cut; ++it) std::filesystem::remove(it->second, ec);
}

}  // namespace

bool write_card_png(const dori_ui::image::Image& picture, const std::filesystem::path& target, std::size_t keep) {
  const std::optional<std::vector<std::uint8_t>> png = picture.encode_png();
  if (!png) return false;
  // A unique temporary beside the target and a rename: two renders of one
  // card never share a file.
  if (!dori_core::files::write_atomic(target, std::string(png->begin(), png->end()))) return false;
  // Trimming comes after the write, so the new file is counted among those kept.
  keep_newest(target.parent_path(), keep);
  return true;
}

int pet_frame_size(double size) {
  if (size >= 300) return 352;
  if (size >= 150) return 176;
  // Small sizes get half as much again, capped at the middle frame: 100 gives 150, and 120 gives
  // 176 instead of 180.
  return std::min(176, static_cast<int>(std::ceil(size * 1.5)));
}

std::string pet_key(const std::string& pet, int frame) { return pet + "@" + std::to_string(frame); }

}  // namespace dori_launcher::screens::store::art
