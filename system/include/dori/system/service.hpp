#pragma once
// The system layer's view of the launcher's online service.

namespace dori_system {

class Service {
 public:
  virtual ~Service() = default;
  // Tells the service that the player's game has ended. Returns at once; the
  // request runs on a thread of its own.
  virtual void game_ended() = 0;
};

}  // namespace dori_system
