#pragma once
// Home's moon note comes with the hour (03:00 to 03:59 local time): a world
// that pictures Home holds it to one answer, so its pictures and trees are
// the same at whatever hour the tests run.

#include <optional>
#include <string>

#include "dori/system/properties.hpp"

namespace dori_launcher::testing {

// Sets "dori.gateLateNight" for its lifetime ("false": never shown, "":
// the clock decides) and puts the value before back after.
class LateNightNote {
 public:
  explicit LateNightNote(const char* value = "false") : before_(dori_system::properties::get(kName)) {
    dori_system::properties::set(kName, value);
  }
  ~LateNightNote() { dori_system::properties::set(kName, before_.value_or("")); }
  LateNightNote(const LateNightNote&) = delete;
  LateNightNote& operator=(const LateNightNote&) = delete;

 private:
  static constexpr const char* kName = "dori.gateLateNight";
  std::optional<std::string> before_;
};

}  // namespace dori_launcher::testing
