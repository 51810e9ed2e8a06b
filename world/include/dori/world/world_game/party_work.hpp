#pragma once
// What party play keeps between ticks besides the link: the connection
// attempt running on its worker, the cool-down before the next one, the
// periodic state's timer, and the skins fetched by worker threads. The
// slots are the only things the workers share with the UI thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

struct SkinSlot {
  std::mutex lock;
  std::vector<FetchedSkin> arrived;
};

struct PartyWork {
  std::shared_ptr<ConnectSlot> connect_result;  // while an attempt runs
  bool connecting = false;
  double connect_cooldown = 0;
  double sync_timer = 0;
  std::shared_ptr<SkinSlot> skins = std::make_shared<SkinSlot>();
};

}  // namespace dori_world::world_game
