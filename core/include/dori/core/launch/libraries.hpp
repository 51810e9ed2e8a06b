#pragma once
// The game's libraries: rules deciding which entries apply to this system,
// one ordered list of jars from the loader profile and the version JSON, the
// LWJGL override, and the parallel download.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::launch {

class Listener;

// Switched-on rule features (none in a launch).
using Features = std::set<std::string, std::less<>>;

struct Library {
  std::filesystem::path path;      // {game_data_dir}/gamedata/libraries/...
  std::string url;
  std::optional<std::string> sha1; // when the metadata gives one
  std::int64_t size = -1;          // -1 when the metadata gives none
};

// Whether an entry with these "rules" (null when it has none) applies to
// Linux on x86-64 with the given features. The last matching rule wins.
bool rules_allow(const Json& rules, const Features& features = {});

// The loader profile's entries first, then the version JSON's; the first
// entry of a group and artifact (and classifier) wins. Entries that are
// malformed, native-only or whose path would leave the libraries folder are
// left out.
std::vector<Library> resolve_libraries(const std::filesystem::path& game_data_dir, const Json& loader_libraries,
                                       const Json& version_libraries);

// Swaps LWJGL 3.4.1's jar for its "-unsafe" build, in place.
void apply_lwjgl_override(std::vector<Library>& libraries, const std::filesystem::path& game_data_dir);

// Bytes of one download step, shared by its workers. Each addition reports
// progress (done against the total, a total of 0 counting as 1, never above
// it) and the bytes done so far to the listener, when there is one.
class DownloadProgress {
 public:
  DownloadProgress(Listener* listener, std::uint64_t total) : listener_(listener), total_(total) {}
  DownloadProgress(const DownloadProgress&) = delete;
  DownloadProgress& operator=(const DownloadProgress&) = delete;

  void add(std::uint64_t bytes);
  std::uint64_t done() const { return done_.load(); }
  std::uint64_t total() const { return total_; }

 private:
  Listener* listener_;
  std::uint64_t total_;
  std::atomic<std::uint64_t> done_{0};
};

// Downloads every library on up to 24 workers; one failure does not stop the
// others, and the first failure recorded is returned. A library without a
// checksum is checked against the one its repository publishes beside it.
dori::Status download_libraries(const std::vector<Library>& libraries, const Env& env, DownloadProgress& progress);

}  // namespace dori_core::launch
