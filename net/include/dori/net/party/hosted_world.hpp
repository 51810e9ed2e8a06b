#pragma once
// Joining a world another player hosts: the game's client mod leaves
// config/pending-world-join.json; once its game has ended, a temporary
// profile named after the host takes the host's version and mods, the note
// is rewritten for the relaunched game and the UI starts the profile. The
// same round removes temporary profiles no game runs from. Only profiles
// the launcher itself made (listed in config/temporary-world-profiles.json)
// are ever reused or removed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "dori/result.hpp"

namespace dori_net::modrinth {
class Lookup;
}

namespace dori_net::party {

// Kept by the "dori-world-relaunch" thread across its rounds.
struct WorldWorker {
  std::shared_ptr<const core::SharedCore> core;
  std::shared_ptr<mod_sync::Context> mod_sync;
  std::shared_ptr<const modrinth::Lookup> catalogue;
  std::mutex temporary_mutex;
  std::map<std::string, std::int64_t> temporary;  // profile id -> last relaunch (ms), 0 when unknown
};

struct WorldHooks {
  std::function<void(const dori_core::instance::Instance&)> relaunch;            // UI thread
  std::function<void(const std::string& title, const std::string& text)> notice;  // UI thread
};

// One round: the janitor, then the note.
void join_hosted_world(WorldWorker& worker, const WorldHooks& hooks);

// The host's temporary profile, made when the launcher has none.
dori::Result<dori_core::instance::Instance> temporary_world_profile(WorldWorker& worker, const std::string& host,
                                                                    const std::string& version);

// A live process (neither zombie nor dead) of this id.
bool is_process_running(std::int64_t pid);

// The ids in the launcher's list of temporary profiles.
std::vector<std::string> recorded_temporary_profiles(const std::filesystem::path& data_dir);

}  // namespace dori_net::party
