#pragma once
// Tester builds: the newest build the service offers, downloaded through the
// service and unpacked as an installer-free build that the next start runs.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/result.hpp"
#include "dori/system/app_update/native.hpp"

namespace dori_system::update_service {
class UpdateService;
}

namespace dori_system::tester {

// The build unpacked in this run, if any.
std::optional<std::string> last_unpacked();
// Write access to that slot while the returned lock lives.
struct LastUnpacked {
  std::unique_lock<std::mutex> lock;
  std::optional<std::string>& version;
};
LastUnpacked lock_last_unpacked();

// What the tester page's update check found.
struct CheckResult {
  CheckResult(std::string text, const dori_core::Json& build_record, bool newer, bool unpacked)
      : message(std::move(text)), build(build_record), available(newer), ready(unpacked) {}
  std::string message;
  dori_core::Json build;
  bool available = false;  // a newer build exists
  bool ready = false;      // it is unpacked and starts with the next launch
};

// One file of a build: "name", "size" and the "sha256" it must have.
struct BuildFile {
  std::string name;
  std::int64_t size = 0;  // 0 when missing or not a whole number
  std::optional<std::string> sha256;
};

// The last file entry whose name ends with `suffix` (case-sensitive).
std::optional<BuildFile> find_asset(const dori_core::Json& files, std::string_view suffix);

// Downloads the file through the service into updates/ and unpacks it as the
// build of `version`. A file without a 64-hex SHA-256 is never fetched, and
// one that does not match it is deleted.
dori::Status download_build(const std::string& version, const update_service::UpdateService& us,
                            const app_update::TextFn& progress, const BuildFile& file,
                            const std::function<void(double)>& listener);

}  // namespace dori_system::tester
