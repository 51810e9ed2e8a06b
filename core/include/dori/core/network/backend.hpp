#pragma once
// The few facts and actions of the online service the core reaches: a table
// of operations the service client implements and installs at start-up.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dori_core::network {

class Backend {
 public:
  virtual ~Backend() = default;

  // The current service session token; none while no session exists.
  virtual std::optional<std::string> session_token() const = 0;
  virtual bool is_owned(const std::string& item_id) const = 0;
  virtual std::vector<std::string> owned_ids() const = 0;
  // The coin balance once it is known.
  virtual std::optional<std::uint32_t> coin_balance() const = 0;
  // True once the wallet has been loaded from the service.
  virtual bool wallet_known() const = 0;
  virtual bool is_owner() const = 0;
  // Claims or buys the item; none on success, else the user message.
  virtual std::optional<std::string> buy(const std::string& item_id) = 0;
  // Ends the waiting instant-play game of the profile, if any.
  virtual void release_waiting_game(const std::string& profile_id) = 0;
  // The player's skin changed; the player's head is rebuilt from it.
  virtual void skin_changed(const std::string& uuid, const std::string& png) = 0;
};

// What the core is told before the service client installs its backend: no
// session, an empty wallet, no balance, and buying fails. Test doubles
// derive from it and answer what they are about.
class NoBackend : public Backend {
 public:
  static constexpr const char* kNotConnected = "Not connected to the Dori server yet - try again in a moment";

  std::optional<std::string> session_token() const override { return std::nullopt; }
  bool is_owned(const std::string&) const override { return false; }
  std::vector<std::string> owned_ids() const override { return {}; }
  std::optional<std::uint32_t> coin_balance() const override { return std::nullopt; }
  bool wallet_known() const override { return false; }
  bool is_owner() const override { return false; }
  std::optional<std::string> buy(const std::string&) override { return std::string(kNotConnected); }
  void release_waiting_game(const std::string&) override {}
  void skin_changed(const std::string&, const std::string&) override {}
};

// Replaces the installed backend.
void install(std::shared_ptr<Backend> backend);
// The installed backend, or a NoBackend while none is.
std::shared_ptr<Backend> backend();

}  // namespace dori_core::network
