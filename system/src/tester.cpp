/*
 * Takes a tester build from a JSON file list to an unpacked update. A file entry is chosen by its
 * name's ending, then downloaded into the updates folder, checked against its SHA-256 and passed
 * to the unpacker. Apart from that, one process-wide version string sits behind a mutex and can be
 * read as a copy or together with the held lock.
 */
#include "dori/system/tester.hpp"

#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/system/service.hpp"
#include "dori/system/update_service/download.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/system/update_service/update_service.hpp"

namespace dori_system::tester {

namespace fs = std::filesystem;
using dori_core::Json;

namespace {

struct Slot {
  std::mutex mutex;
  std::optional<std::string> version;
};

// A function-local static is built on first use, and C++ makes that first use thread-safe.
Slot& slot() {
  static Slot s;
  return s;
}

}  // namespace

std::optional<std::string> last_unpacked() {
  std::lock_guard lock(slot().mutex);
  return slot().version;
}

// Braced initialisers run left to right, so the mutex is locked before the version is touched. The
// lock travels in the result: calling last_unpacked() on the same thread while holding it would
// deadlock, as std::mutex isn't recursive.
LastUnpacked lock_last_unpacked() { return LastUnpacked{std::unique_lock(slot().mutex), slot().version}; }

std::optional<BuildFile> find_asset(const Json& files, std::string_view suffix) {
  if (!files.is_array()) return std::nullopt;
  // Walking from the end makes the last matching entry win when several names share the suffix.
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    if (!it->is_object()) continue;
    const auto name = it->find("name");
    if (name == it->end() || !name->is_string() || !name->get<std::string>().ends_with(suffix)) continue;
    BuildFile file;
    file.name = name->get<std::string>();
    // An unsigned value above INT64_MAX would not fit the signed field, so such a size is skipped
    // like a missing one and the file keeps its default.
    if (const auto size = it->find("size"); size != it->end() && size->is_number_integer() &&
                                            (!size->is_number_unsigned() || *size <= Json(INT64_MAX))) {
      file.size = size->get<std::int64_t>();
    }
    if (const auto sha = it->find("sha256"); sha != it->end() && sha->is_string()) file.sha256 = sha->get<std::string>();
    return file;
  }
  return std::nullopt;
}

dori::Status download_build(const std::string& version, const update_service::UpdateService& us,
                            const app_update::TextFn& progress, const BuildFile& file,
                            const std::function<void(double)>& listener) {
  if (auto st = app_update::check_plain_file_name(file.name); !st) return st;
  if (!file.sha256 || !update_service::is_sha256_hex(*file.sha256)) {
    return dori::Error("The tester build " + file.name + " comes without a SHA-256, so it can't be checked");
  }
  const fs::path updates = update_service::updates_dir(us.env);
  if (auto st = dori_core::files::create_dirs(updates); !st) return st;
  const fs::path target = updates / file.name;
  if (progress) progress("Downloading tester build " + version + "...");
  if (!us.service) return dori::Error("the Dori Network is off");
  if (auto st = us.service->tester_file(version, file.name, file.size, target, listener); !st) return st;
  auto actual = update_service::sha256_file(target);
  if (!actual) return actual.error();
  // The hex digits may differ in case. On a real mismatch the file is deleted before returning, so
  // a damaged download never reaches unpack.
  if (!dori::ascii::equal_ignoring_case(*actual, *file.sha256)) {
    std::error_code ec;
    fs::remove(target, ec);
    update_service::log(us.env, "Checksum mismatch for " + file.name + " (expected " + *file.sha256 + ", got " +
                                    *actual + ")");
    return dori::Error("The tester build " + file.name + " was damaged on the way - try again");
  }
  return app_update::unpack(us, target, version, progress);
}

}  // namespace dori_system::tester
