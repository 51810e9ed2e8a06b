#pragma once
// Loader builds offered by the Fabric meta service, or by the Ornithe meta
// service for the legacy versions, and the JSON fetch of metadata.

#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::launch {

// GET with the 20-second agent of the verified downloads and a JSON parse of
// the body. Statuses of 300 and up fail with "HTTP {status} fetching {url}",
// transport failures with "fetching {url}" and the cause; a body that is not
// JSON fails with the JSON reader's message.
dori::Result<Json> fetch_json(const std::string& url);

}  // namespace dori_core::launch

namespace dori_core::meta {

struct Build {
  std::string version;
  bool stable = false;
};

// The loader builds for a Minecraft version, in the order of the reply,
// without those below launch::kLowestPinnedLoader. A legacy row of the
// supported-version table asks Ornithe ("/v3/versions/fabric-loader/{mc}"),
// every other version Fabric ("/v2/versions/loader/{mc}"). A reply that is
// not an array gives no builds; malformed elements are skipped.
dori::Result<std::vector<Build>> loader_builds(const std::string& mc_version);

}  // namespace dori_core::meta
