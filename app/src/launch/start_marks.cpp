/*
 * Remembers when each id began starting and, through a weak reference to the caller's token,
 * whether that start is still held.
 */
#include "dori/launcher/launch/start_marks.hpp"

#include <chrono>

namespace dori_launcher::launch {

StartMarks::Check StartMarks::check(const std::string& id, dori::clock::SteadyTime now) {
  const auto it = marks_.find(id);
  if (it == marks_.end()) return {};
  Check out{Found::Starting, 0};
  // A mark in the future cannot be timed: it is not stale.
  if (now < it->second.at) return out;
  out.elapsed_seconds = std::chrono::duration_cast<std::chrono::seconds>(now - it->second.at).count();
  // Age alone is not enough: a live token keeps even an old mark.
  if (it->second.token.expired() && out.elapsed_seconds >= kStaleSeconds) {
    marks_.erase(it);
    out.found = Found::Stale;
  }
  return out;
}

StartToken StartMarks::mark(const std::string& id, dori::clock::SteadyTime now) {
  auto token = std::make_shared<const int>(0);
  // Replaces an earlier mark, time and token both.
  marks_[id] = Mark{now, token};
  return token;
}

StartToken StartMarks::hold(const std::string& id, dori::clock::SteadyTime now) {
  const auto it = marks_.find(id);
  if (it == marks_.end()) return mark(id, now);
  if (StartToken live = it->second.token.lock()) return live;
  auto token = std::make_shared<const int>(0);
  // Only the token is renewed. The mark keeps its first time.
  it->second.token = token;
  return token;
}

}  // namespace dori_launcher::launch
