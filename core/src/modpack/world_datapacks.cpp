/*
 * Stores a list of datapack records in a file inside a datapacks folder, and can open that folder.
 * Each path is first split into a root and the steps below it, and reads and writes then go
 * through helpers that work beneath that root. Adding and removing follow one cycle under a lock:
 * read the whole list, change it in memory, write it all back. Plain reads take no lock.
 */
#include "dori/core/modpack/world_datapacks.hpp"

#include <algorithm>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/record_io.hpp"

namespace dori_core::modpack {
namespace {

namespace fs = std::filesystem;

// Far above any real world's list; larger files are not read.
constexpr std::size_t kMaxListBytes = 16u << 20;

using DatapackField = record_io::Field<DatapackAsset, std::optional<std::string>>;
const DatapackField kDatapackFields[] = {
    {"projectId", &DatapackAsset::project_id},       {"versionId", &DatapackAsset::version_id},
    {"filename", &DatapackAsset::filename},          {"title", &DatapackAsset::title},
    {"description", &DatapackAsset::description},    {"iconUrl", &DatapackAsset::icon_url},
    {"versionNumber", &DatapackAsset::version_number},
};

bool read_assets(const Json& v, std::vector<DatapackAsset>& out) {
  return record_io::read_array_dropping_nulls(v, out, kDatapackFields);
}

// Where a folder is reached from: the profile folder and the steps below it
// for {profile}/saves/{world}/datapacks, else the folder itself.
struct Place {
  fs::path root;
  fs::path relative;
};

// Splits by the shape of the path alone, without touching the disk. "/p/saves/w/datapacks/" gives
// root "/p" and relative "saves/w/datapacks", while "/p/datapacks" stays whole as the root with an
// empty relative part.
Place place_of(const fs::path& datapacks_dir) {
  fs::path folder = datapacks_dir.lexically_normal();
  // Normalising keeps a trailing slash, which leaves the filename empty. Taking the parent drops
  // the slash so that the name checks below see "datapacks".
  if (!folder.has_filename()) folder = folder.parent_path();
  const fs::path world = folder.parent_path();
  const fs::path saves = world.parent_path();
  // A bare "saves/w/datapacks" has nothing above "saves" to serve as the root, so it falls through
  // to the plain case, as does a world that is itself called "saves".
  if (folder.filename() == "datapacks" && saves.filename() == "saves" &&
      files::is_plain_name(world.filename().native()) && world.filename() != "saves" &&
      !saves.parent_path().empty()) {
    return {saves.parent_path(), fs::path("saves") / world.filename() / "datapacks"};
  }
  return {folder, fs::path()};
}

fs::path list_path(const fs::path& datapacks_dir) { return datapacks_dir / kWorldDatapacksFile; }

}  // namespace

dori::Result<dori::UniqueFd> open_world_datapacks(const fs::path& datapacks_dir, bool create) {
  const Place place = place_of(datapacks_dir);
  return folder_io::open_folder_beneath(place.root, place.relative, create);
}

std::vector<DatapackAsset> read_world_datapacks(const fs::path& datapacks_dir) {
  const Place place = place_of(datapacks_dir);
  // When the relative part is empty, the join gives just the file name, so one call serves both
  // kinds of place.
  auto bytes = folder_io::read_beneath(place.root, place.relative / kWorldDatapacksFile, kMaxListBytes);
  if (!bytes) return {};
  return record_io::parse_record<std::vector<DatapackAsset>>(*bytes, read_assets)
      .value_or(std::vector<DatapackAsset>{});
}

dori::Status write_world_datapacks(const fs::path& datapacks_dir, const std::vector<DatapackAsset>& assets) {
  const Place place = place_of(datapacks_dir);
  return record_io::save_record_beneath<std::vector<DatapackAsset>>(
      place.root, place.relative / kWorldDatapacksFile, record_io::write_array(assets, kDatapackFields), 0666,
      read_assets, kMaxListBytes);
}

dori::Status record_world_datapack(const fs::path& datapacks_dir, DatapackAsset asset) {
  files::PathLock lock(list_path(datapacks_dir));
  std::vector<DatapackAsset> list = read_world_datapacks(datapacks_dir);
  // Two absent filenames compare equal, so without this test an asset with no filename would
  // remove every other nameless entry.
  if (asset.filename) {
    // A record with the same filename is replaced, and the new one goes to the end of the list.
    std::erase_if(list, [&](const DatapackAsset& a) { return a.filename == asset.filename; });
  }
  list.push_back(std::move(asset));
  return write_world_datapacks(datapacks_dir, list);
}

dori::Status forget_world_datapack(const fs::path& datapacks_dir, const std::string& filename) {
  files::PathLock lock(list_path(datapacks_dir));
  std::vector<DatapackAsset> list = read_world_datapacks(datapacks_dir);
  // Entries without a filename never equal the given text, so they stay. When nothing matched, the
  // file is not rewritten.
  if (std::erase_if(list, [&](const DatapackAsset& a) { return a.filename == filename; }) == 0) return dori::ok();
  return write_world_datapacks(datapacks_dir, list);
}

}  // namespace dori_core::modpack
