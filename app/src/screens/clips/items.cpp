// The clips and screenshots found on disk: each profile's "dori-clips" and
// "screenshots" folders and the game's own screenshot folder. They are the
// game's files: every folder is opened without following a link in its
// last step and every side file is read as a regular file under a cap.

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "dori/ascii.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/settings/interface_prefs.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::media::view {
namespace {

namespace folder_io = dori_core::folder_io;

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The name is lowered first, so "A.MP4" counts too. An ".mp4" that ends in ".tmp.mp4" is left out:
// "fight.mp4" is listed and "fight.tmp.mp4" is not.
bool accepted(const std::string& name, bool clips) {
  const std::string lowered = dori::ascii::lower(name);
  if (clips) return ends_with(lowered, ".avi") || (ends_with(lowered, ".mp4") && !ends_with(lowered, ".tmp.mp4"));
  return ends_with(lowered, ".png") || ends_with(lowered, ".jpg");
}

// Whole seconds x 1000 plus the milliseconds of the rest; 0 before 1970.
std::int64_t millis_of(const struct stat& st) {
  if (st.st_mtim.tv_sec < 0) return 0;
  // For example, 12 s and 345,678,901 ns give 12,345.
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

// A side file that can't be read, doesn't parse or holds something other than an object gives
// nullopt, so the clip is still listed, just without its meta.
std::optional<dori_core::Json> side_object(int dir, const std::string& name) {
  const dori::Result<std::string> text = folder_io::read_regular(dir, name, kMaxSideJsonBytes);
  if (!text) return std::nullopt;
  dori::Result<dori_core::Json> parsed = dori_core::parse_json(*text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace

// Swaps a clip's ending for another in the same folder: "a.mp4" with ".jpg" gives "a.jpg". "a.avi"
// and "a.mp4" therefore share their side files.
fs::path side_file(const fs::path& path, std::string_view ending) {
  std::string name = dori::utf8::lossy(path.filename().native());
  if (ends_with(name, ".avi") || ends_with(name, ".mp4")) name.resize(name.size() - 4);
  name += ending;
  return path.parent_path() / name;
}

std::vector<Item> collect_folder(const fs::path& folder, bool clips, const std::string& label) {
  std::vector<Item> out;
  const dori::Result<dori::UniqueFd> dir = folder_io::open_last_step(folder, false);
  // A folder that can't be opened gives the same empty list as an empty one, so a profile without
  // clips needs no special case.
  if (!dir) return out;
  for (const std::string& name : folder_io::names(dir->get())) {
    if (!accepted(dori::utf8::lossy(name), clips)) continue;
    Item item;
    item.path = folder / name;
    // A failed stat doesn't drop the item; it keeps the time that Item starts with.
    if (const auto st = folder_io::stat_at(dir->get(), name, false)) item.modified_ms = millis_of(*st);
    item.profile = label;
    item.is_clip = clips;
    if (clips) {
      item.thumbnail = side_file(item.path, ".jpg");
      // Only the file name is passed on, because the read goes through the folder that is already
      // open.
      item.meta = side_object(dir->get(), side_file(item.path, ".json").filename().native());
    } else {
      item.thumbnail = item.path;
    }
    out.push_back(std::move(item));
  }
  return out;
}

std::vector<Item> collect(const fs::path& data_dir) {
  std::vector<Item> out;
  const auto add = [&out](std::vector<Item> more) {
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  for (const dori_core::instance::Instance& profile : dori_core::instance::load_all(data_dir)) {
    const fs::path dir = dori_core::instance::dir(data_dir, profile.id.value_or(""));
    const std::string label = profile.name.value_or("");
    add(collect_folder(dir / "dori-clips", true, label));
    add(collect_folder(dir / "screenshots", false, label));
  }
  if (dori_core::settings::uses_minecraft_screenshots_folder(data_dir)) {
    // With HOME unset or empty the folder is skipped; an empty one would make the path relative to
    // the working directory.
    if (const char* home = std::getenv("HOME"); home && *home) {
      add(collect_folder(fs::path(home) / ".minecraft" / "screenshots", false, std::string(kMinecraftFolder)));
    }
  }
  // Newest first. Items with the same time keep the order they were added in: by profile, clips
  // before screenshots, the game's own folder last.
  std::stable_sort(out.begin(), out.end(), [](const Item& a, const Item& b) { return a.modified_ms > b.modified_ms; });
  return out;
}

}  // namespace dori_launcher::screens::media::view
