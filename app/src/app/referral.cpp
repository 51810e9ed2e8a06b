// The friend's code saved while signed out, redeemed after a sign-in.

#include "dori/launcher/app/referral.hpp"

#include <chrono>
#include <system_error>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/network/network.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::app {
namespace {

constexpr int kSessionRounds = 15;
constexpr std::chrono::seconds kRoundWait{2};

bool service_ready(const dori_net::core::ServiceContext& net, const std::filesystem::path& data_dir) {
  return net.core->token->get().has_value() && dori_core::network::server_url(data_dir).has_value();
}

// Codes the service may take later stay saved: no answer, unauthorised or a
// server error.
bool worth_retrying(std::uint16_t status) { return status == 0 || status == 401 || (status >= 500 && status <= 599); }

}  // namespace

std::filesystem::path pending_code_path(const std::filesystem::path& data_dir) {
  return data_dir / "config" / "pending-referral.txt";
}

std::optional<std::string> redeem_pending_code(const dori_net::core::ServiceContext& net,
                                               const std::filesystem::path& data_dir) {
  const bool testing = net.social && net.social->flag();
  for (int round = 0; round < kSessionRounds; ++round) {
    if (testing || service_ready(net, data_dir)) break;
    dori::clock::sleep(kRoundWait);
  }
  const std::filesystem::path file = pending_code_path(data_dir);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::nullopt;
  if (!testing && !service_ready(net, data_dir)) return std::nullopt;
  const dori::Result<std::string> text = dori_core::files::read_file(file);
  if (!text || !dori::utf8::valid(text.value())) return std::nullopt;
  const std::string code(dori_core::files::trim_java(text.value()));
  if (code.empty()) {
    std::filesystem::remove(file, error);
    return std::nullopt;
  }
  const dori_net::social::StoreResult<dori_core::Json> redeemed = dori_net::social::store::redeem_referral(*net.store, code);
  if (redeemed) {
    std::filesystem::remove(file, error);
    return std::nullopt;
  }
  if (!worth_retrying(redeemed.error().status)) std::filesystem::remove(file, error);
  return redeemed.error().message;
}

}  // namespace dori_launcher::app
