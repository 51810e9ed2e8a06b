#include "dori/core/modpack/world_datapacks.hpp"

#include "dori/core/files/files.hpp"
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

// The list below the profile folder; nothing for a world name that is not
// one plain folder name.
std::optional<std::filesystem::path> list_file(const std::string& world) {
  if (!files::is_plain_name(world)) return std::nullopt;
  return std::filesystem::path("saves") / world / ".dori-datapacks.json";
}

}  // namespace

std::vector<DatapackAsset> read_world_datapacks(const std::filesystem::path& profile_dir, const std::string& world) {
  const auto file = list_file(world);
  if (!file) return {};
  auto bytes = folder_io::read_beneath(profile_dir, *file, kMaxListBytes);
  if (!bytes) return {};
  return record_io::parse_record<std::vector<DatapackAsset>>(*bytes, read_assets)
      .value_or(std::vector<DatapackAsset>{});
}

dori::Status write_world_datapacks(const std::filesystem::path& profile_dir, const std::string& world,
                                   const std::vector<DatapackAsset>& assets) {
  const auto file = list_file(world);
  if (!file) return dori::Error("\"" + world + "\" is not a world folder name");
  return record_io::save_record_beneath<std::vector<DatapackAsset>>(
      profile_dir, *file, record_io::write_array(assets, kDatapackFields), 0666, read_assets);
}

}  // namespace dori_core::modpack
