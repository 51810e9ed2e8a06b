#pragma once
// The profiles whose start is under way, each with the instant it was
// marked and a liveness token: the step that carries the start on (the
// checks task, an open dialog, the start thread) holds the token. A mark
// whose token is gone counts as stale after 61 whole seconds; a live token
// keeps it however old it is. UI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dori/clock.hpp"

namespace dori_launcher::launch {

// Held by whatever carries a start on; the mark lives while one copy does.
using StartToken = std::shared_ptr<const int>;

class StartMarks {
 public:
  enum class Found { Free, Starting, Stale };
  struct Check {
    Found found = Found::Free;
    std::int64_t elapsed_seconds = 0;  // whole seconds since the mark (0 when in the future)
  };

  // What a Play of `id` finds at `now`. A stale mark is removed.
  Check check(const std::string& id, dori::clock::SteadyTime now);
  // Marks the start at `now` (replacing an older mark); the token keeps it.
  StartToken mark(const std::string& id, dori::clock::SteadyTime now);
  // A token for the mark of `id`: its live one, a new one when its holders
  // are gone, or a new mark at `now` when there is none.
  StartToken hold(const std::string& id, dori::clock::SteadyTime now);
  bool contains(const std::string& id) const { return marks_.count(id) > 0; }
  void clear(const std::string& id) { marks_.erase(id); }

  static constexpr std::int64_t kStaleSeconds = 61;

 private:
  struct Mark {
    dori::clock::SteadyTime at;
    std::weak_ptr<const int> token;
  };
  std::map<std::string, Mark> marks_;
};

}  // namespace dori_launcher::launch
