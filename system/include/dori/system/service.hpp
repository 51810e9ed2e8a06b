#pragma once
// The system layer's view of the launcher's online service. The service
// client implements it once; the system side keeps shared references to that
// one object. Every operation but `game_ended` blocks; any thread may call.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_system {

class Service {
 public:
  virtual ~Service() = default;

  // The service's base address; nothing when the service is switched off.
  virtual std::optional<std::string> server_url() const { return std::nullopt; }
  // One JSON value per tester build the service offers.
  virtual dori::Result<std::vector<dori_core::Json>> tester_builds() const { return unavailable(); }
  // Downloads a file of a tester build to `destination`; `expected_size` is
  // 0 or less when unknown, `progress` gets a fraction from 0 to 1.
  virtual dori::Status tester_file(const std::string& version, const std::string& name, std::int64_t expected_size,
                                   const std::filesystem::path& destination,
                                   const std::function<void(double)>& progress) const {
    (void)version, (void)name, (void)expected_size, (void)destination, (void)progress;
    return unavailable();
  }
  // Files a report; gives the new report's id.
  virtual dori::Result<std::string> reports(const dori_core::Json& body) const {
    (void)body;
    return unavailable();
  }
  // Tells the service that the player's game has ended. Returns at once; the
  // request runs on a thread of its own.
  virtual void game_ended() {}

 protected:
  static dori::Error unavailable() { return dori::Error("The Dori service isn't available in this build"); }
};

}  // namespace dori_system
