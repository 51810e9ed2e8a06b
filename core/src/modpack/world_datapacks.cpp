#include "dori/core/modpack/world_datapacks.hpp"

#include <fcntl.h>

#include "dori/core/folder_io.hpp"
#include "record_io.hpp"

namespace dori_core::modpack {
namespace {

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

std::filesystem::path list_file(const std::filesystem::path& world_dir) { return world_dir / ".dori-datapacks.json"; }

}  // namespace

std::vector<DatapackAsset> read_world_datapacks(const std::filesystem::path& world_dir) {
  auto bytes = folder_io::read_regular(AT_FDCWD, list_file(world_dir), kMaxListBytes);
  if (!bytes) return {};
  return record_io::parse_record<std::vector<DatapackAsset>>(*bytes, read_assets)
      .value_or(std::vector<DatapackAsset>{});
}

dori::Status write_world_datapacks(const std::filesystem::path& world_dir, const std::vector<DatapackAsset>& assets) {
  return record_io::save_record<std::vector<DatapackAsset>>(list_file(world_dir),
                                                            record_io::write_array(assets, kDatapackFields), 0666,
                                                            read_assets);
}

}  // namespace dori_core::modpack
