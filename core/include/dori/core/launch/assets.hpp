#pragma once
// The game's assets: the index a version names and the objects it lists,
// stored once for all profiles under {game_data_dir}/gamedata/assets.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::launch {

class DownloadProgress;

struct AssetObject {
  std::string hash;
  std::int64_t size = 0;
};

// Downloads the version's asset index into assets/indexes/{id}.json and
// lists its objects in file order (one hash under two names is listed twice).
dori::Result<std::vector<AssetObject>> asset_index(const Env& env, const Json& version_json);

// The next usable member of an index's "objects" at or after `cursor`, which
// moves past it; nothing at the end. Members without a text hash of 40
// lower-case hexadecimal digits or an integer size are passed over.
std::optional<AssetObject> next_asset_object(const Json& objects, std::size_t& cursor);

// Downloads every object to assets/objects/{first two}/{hash} on up to 24
// workers; one failure does not stop the others, the first is returned.
dori::Status download_assets(const Env& env, const std::vector<AssetObject>& objects, DownloadProgress& progress);

}  // namespace dori_core::launch
