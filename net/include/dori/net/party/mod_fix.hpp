#pragma once
// The party mod fix: a game leaves config/pending-mod-fix.json and ends; the
// "dori-mod-fix" thread then switches the listed mods of the profile the
// game ran from off (into dori-disabled-mods), adds the listed catalogue
// projects (only from the catalogue's file host, only with a SHA-1 to check)
// and has the UI start the profile again. Paths stay beneath the mods
// folder: compared textually and never through a link.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/http.hpp"

namespace dori_net::modrinth {
class Lookup;
}

namespace dori_net::party::mod_fix {

using Notice = std::function<void(const std::string& title, const std::string& text)>;
using Relaunch = std::function<void(const dori_core::instance::Instance&, const std::optional<std::string>& server)>;

struct Context {
  std::shared_ptr<const core::SharedCore> core;
  std::shared_ptr<const modrinth::Lookup> catalogue;
  dori_net::http::Agent agent;
  std::shared_ptr<const Notice> notice;      // called on the UI thread
  std::shared_ptr<const Relaunch> relaunch;  // called on the UI thread
  std::atomic<bool> started{false};          // the thread runs
};

// Starts "dori-mod-fix" once per context; false when it already runs or
// could not start.
bool start(const std::shared_ptr<Context>& context);
// The thread's body: a cycle every 3 s, forever.
[[noreturn]] void run(const std::shared_ptr<Context>& context);
// One cycle: the note, if any.
void cycle(const Context& context);

// "." dropped, ".." removing the component before it (nothing at the root
// or the start); the file system is not asked.
std::filesystem::path normalize(const std::filesystem::path& path);

}  // namespace dori_net::party::mod_fix
