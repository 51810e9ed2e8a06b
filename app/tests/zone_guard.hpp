#pragma once
// Local time in a chosen zone for the length of a test.

#include <cstdlib>
#include <ctime>
#include <string>

namespace dori_launcher::testing {

// Sets TZ for its lifetime and restores the old value after.
struct ZoneGuard {
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (saved.empty()) unsetenv("TZ"); else setenv("TZ", saved.c_str(), 1);
    tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;
  std::string saved;
};

}  // namespace dori_launcher::testing
