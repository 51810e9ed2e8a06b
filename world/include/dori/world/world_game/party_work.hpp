#pragma once
// What party play keeps between ticks besides the link: the connection
// attempt running on its worker, the cool-down before the next one, the
// periodic state's timer, the party's members, the skins fetched by the
// skin worker, and the host's welcome text. The slots are the only things
// the workers share with the UI thread.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace dori_canvas::image {
struct SkinParts;
}

namespace dori_world::coop {
class Link;
}

namespace dori_world::world_game {

// One connection attempt's outcome, filled once by its worker.
struct ConnectSlot {
  std::mutex lock;
  bool arrived = false;
  bool leader = false;
  std::shared_ptr<coop::Link> link;  // none: the attempt failed
};

struct FetchedSkin {
  std::string key;
  std::vector<std::uint8_t> png;
  bool slim = false;
};

// The skins asked for, fetched one after another by one worker thread
// that ends when none is left, and what it fetched.
struct SkinSlot {
  std::mutex lock;
  std::deque<std::string> waiting;  // keys, in the order asked
  bool working = false;             // the worker runs
  std::vector<FetchedSkin> arrived;
};

// The host's "welcome" without its last members (where the host stands),
// as compact text, and what it was made from: it is made again only when
// the world it tells of changed.
struct WelcomeText {
  std::string head;  // the text up to the members of the host's place, without the closing brace
  std::vector<std::uint64_t> made_from;  // empty before it is first made
  std::int64_t made_at = 0;  // process nanoseconds
};

// The most characters the edits of the host's welcome take, as last
// counted for the world of that seed when its areas held that many
// edited cells. A tile id counts as three digits, so a cell changed again
// never makes more of it.
struct EditsCount {
  std::int64_t seed = 0;
  std::size_t cells = 0;
  std::size_t chars = 0;
};

struct PartyWork {
  std::shared_ptr<ConnectSlot> connect_result;  // while an attempt runs
  bool connecting = false;
  double connect_cooldown = 0;
  double sync_timer = 0;
  std::shared_ptr<SkinSlot> skins = std::make_shared<SkinSlot>();
  // The party's member ids (without dashes, lower-cased) as the last poll
  // read them: only they make entries from a host's player list, and only
  // their skins are fetched.
  std::unordered_set<std::string> members;
  // Member ids whose skin was asked for during this session, and the skins
  // that came: a member's skin is fetched once.
  std::unordered_set<std::string> skins_asked;
  std::map<std::string, std::shared_ptr<const dori_canvas::image::SkinParts>> skins_had;
  WelcomeText welcome;
  EditsCount edits_count;
};

}  // namespace dori_world::world_game
