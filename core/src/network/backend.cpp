#include "dori/core/network/backend.hpp"

#include <mutex>
#include <shared_mutex>

namespace dori_core::network {

namespace {

// Before start-up installs the service client: no session, an empty wallet.
class NoService final : public Backend {
 public:
  std::optional<std::string> session_token() const override { return std::nullopt; }
  bool is_owned(const std::string&) const override { return false; }
  std::vector<std::string> owned_ids() const override { return {}; }
  std::optional<std::uint32_t> coin_balance() const override { return std::nullopt; }
  bool wallet_known() const override { return false; }
  bool is_owner() const override { return false; }
  std::optional<std::string> buy(const std::string&) override {
    return std::string("The launcher's online service isn't connected.");
  }
  void release_waiting_game(const std::string&) override {}
  void skin_changed(const std::string&, const std::string&) override {}
};

struct Slot {
  std::shared_mutex mutex;
  std::shared_ptr<Backend> installed;
};

Slot& slot() {
  static Slot s;
  return s;
}

}  // namespace

void install(std::shared_ptr<Backend> backend) {
  std::unique_lock lock(slot().mutex);
  slot().installed = std::move(backend);
}

std::shared_ptr<Backend> backend() {
  {
    std::shared_lock lock(slot().mutex);
    if (slot().installed) return slot().installed;
  }
  static const std::shared_ptr<Backend> none = std::make_shared<NoService>();
  return none;
}

}  // namespace dori_core::network
