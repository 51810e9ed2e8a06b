// What the social service sends, as the presence loop takes it: the state
// reply with its friend, request and player records, a poll reply whose
// events are read by their type (messages, friend and request records,
// party events), the party record's accessors, then the party mod sync's
// decision for the selected profile and the syncs and restores it asks for,
// which must keep to the profile's folder and the launcher's cache.
//
// The input is four parts (see dori_fuzz::parts): the state reply, the poll
// reply, the profile's party-sync.json (none when empty) and a layout line
// whose letters make links out of the profile: "m" its mods folder, "b"
// party-backup, "a" party-aside, "s" party-sync.json.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/core/hooks.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/records.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace social = dori_net::social;
namespace mod_sync = dori_net::party::mod_sync;
using dori_core::Json;

enum Part { kState, kPoll, kSyncRecord, kLayout, kParts };

// The UI thread's queue, run after each input.
class QueueHooks : public dori_net::core::Hooks {
 public:
  void run_later(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  void run_all() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

struct World {
  fs::path data = dori_fuzz::scratch_dir() / "data";
  fs::path outside = dori_fuzz::scratch_dir() / "outside";
  std::shared_ptr<QueueHooks> hooks = std::make_shared<QueueHooks>();
  std::shared_ptr<dori_net::core::SharedCore> core = std::make_shared<dori_net::core::SharedCore>();
  mod_sync::Context context;
  dori_core::instance::Instance profile;

  World() {
    // Nothing leaves the machine: the file host is none, so shared mods come
    // only from the cache, and the service is a closed loopback port.
    auto endpoints = dori_core::endpoints::current();
    endpoints.modrinth_cdn.clear();
    endpoints.session_server = "http://127.0.0.1:1";
    endpoints.service_api = "http://127.0.0.1:1";
    dori_core::endpoints::install(endpoints);
    core->env.data_dir = data;
    core->hooks = hooks;
    core->token->set("fuzz-session");
    context.data_dir = data;
    profile.id = "p";
    profile.name = "Party";
    profile.mc_version = "1.21.1";
    // Two shared mods in the cache, by their SHA-1.
    for (const char* jar : {"shared mod A", "shared mod B"}) {
      dori_fuzz::put_file(data / "cache" / "party-mods" / (mod_sync::sha1_hex(jar) + ".jar"), jar);
    }
  }
};

// The outside folder as the profile's links reach it, put back each run.
constexpr std::string_view kKept = "the player's own file";

void lay_out(World& world, std::string_view record, std::string_view layout) {
  std::error_code ignored;
  fs::remove_all(world.data / "instances", ignored);
  fs::remove_all(world.outside, ignored);
  dori_fuzz::put_file(world.outside / "keep.jar", kKept);
  dori_fuzz::require(static_cast<bool>(dori_core::instance::Instance::save(world.data, world.profile)), "cannot save the profile");
  const fs::path folder = dori_core::instance::dir(world.data, "p");
  const auto link_or = [&](char letter, const fs::path& at, const std::function<void()>& make) {
    if (layout.find(letter) != std::string_view::npos) {
      fs::create_symlink(world.outside, at, ignored);
    } else {
      make();
    }
  };
  link_or('m', folder / "mods", [&] {
    dori_fuzz::put_file(folder / "mods" / "own-mod.jar", "own");
    dori_fuzz::put_file(folder / "mods" / "dado-divovu-client.jar", "the launcher's own");
  });
  link_or('b', folder / "party-backup", [&] { dori_fuzz::put_file(folder / "party-backup" / "mods" / "old.jar", "old"); });
  link_or('a', folder / "party-aside", [] {});
  if (layout.find('s') != std::string_view::npos) {
    fs::create_symlink(world.outside / "keep.jar", folder / "party-sync.json", ignored);
  } else if (!record.empty()) {
    dori_fuzz::put_file(folder / "party-sync.json", record);
  }
}

void outside_untouched(const World& world) {
  std::error_code ec;
  std::size_t entries = 0;
  for (auto it = fs::directory_iterator(world.outside, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    ++entries;
  }
  dori_fuzz::require(!ec && entries == 1 && fs::file_size(world.outside / "keep.jar", ec) == kKept.size(),
                     "the party sync changed a folder outside the profile");
}

// One poll event, by its type, as the presence loop reads it.
void take_event(social::Social& client, const Json& event) {
  if (!event.is_object() || !event.contains("type") || !event["type"].is_string()) return;
  const std::string type = event["type"].get<std::string>();
  const Json data = event.contains("data") ? event["data"] : Json(nullptr);
  if (type == "message") {
    if (data.is_object() && data.contains("message")) (void)social::Message::from_json(data["message"]);
  } else if (type == "presence" || type == "friend_added" || type == "friend_online") {
    (void)social::friend_from_json(data);
  } else if (type == "friend_request") {
    (void)social::request_from_json(data);
  } else if (type.starts_with("party")) {
    social::party::apply_event(client, type, data.is_object() ? data : Json::object());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static World world;
  const auto part = dori_fuzz::parts(dori_fuzz::text_of(bytes, size), kParts);
  lay_out(world, part[kSyncRecord], part[kLayout]);

  auto store = std::make_shared<social::store::StoreState>(world.core, dori_net::http::Agent());
  auto client = social::Social::create(world.core, store, dori_net::http::Agent());
  if (auto state = social::decode_state(part[kState])) client->load_demo(std::move(*state), {});
  if (auto reply = dori_core::parse_json(part[kPoll]); reply && reply->is_object() && reply->contains("events") &&
                                                       (*reply)["events"].is_array()) {
    for (const Json& event : (*reply)["events"]) take_event(*client, event);
  }
  (void)social::party::party_record(*client);
  (void)social::party::is_leader(*client);
  (void)social::party::invites(*client);
  (void)social::party::member_ids(*client);

  mod_sync::Tracker tracker{client, world.data, {}, {}};
  std::vector<mod_sync::Action> actions;
  mod_sync::apply(tracker, world.profile, actions);
  for (const mod_sync::Action& action : actions) {
    if (const auto* offer = std::get_if<mod_sync::Offer>(&action)) {
      (void)mod_sync::sync_profile(world.context, offer->profile, offer->list, offer->leader_name, {});
    } else if (const auto* restore = std::get_if<mod_sync::Restore>(&action)) {
      std::lock_guard lock(world.context.lock);
      (void)mod_sync::restore(world.context, restore->profile, {});
    }
  }
  // A synced profile is restored whatever the decision was, as leaving does.
  {
    std::lock_guard lock(world.context.lock);
    (void)mod_sync::restore(world.context, world.profile, {});
  }
  outside_untouched(world);
  world.hooks->run_all();
  return 0;
}
